// Gallery: one window with every control in its states, grabbed in both themes to PNG files for a person to
// look at, and colour samples taken inside the shapes (away from anti-aliased edges) against the colour
// model.
#include "QLM.Controls.CaptionBar.h"
#include "QLM.Controls.Frames.h"
#include "QLM.Controls.ProgressBar.h"
#include "SVGImages.SVGTexts.h"
#include "TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// Builds one window holding the controls in their various states, then checks rendered pixels
// against expected colours. The Gallery constructor creates the widgets, switches the window to
// one theme and only then fills a table of Samples, each tying a point in a widget to a colour per
// theme. The test builds a fresh Gallery for each theme, grabs the form into an image, saves it as
// PNG and runs each sample through At, which finds the pixel, and Close, which compares it.
// CountNear covers text, where single pixels are too unpredictable. The samples hold plain
// pointers into the form, so they are valid only while their Gallery lives.
struct Sample {
    const char *what;
    // Not owned: it belongs to the form's widget tree, and At reads its size and position when the
    // sample is evaluated.
    QWidget *widget;
    QPoint at; // in the widget; negative coordinates count from the right or bottom edge
    // Expected colours are written as 0xAARRGGBB. The alpha byte is FF throughout the table and
    // Close does not compare it.
    TAlphaColor bright;
    TAlphaColor dark;
    // Largest difference allowed in each of red, green and blue. The default 0 demands an exact
    // match, which suits flat fills; blended colours need some room for rounding.
    int tolerance = 0;
};

// Widgets that a sample or the test reads later are kept in members. Those held only in local
// variables of the Build methods are there to be looked at in the PNG, so breaking their look
// fails no check here.
class Gallery {
public:
    explicit Gallery(TQLMColorTheme theme)
    {
        // The test asserts this very size on the grabbed image, so both places have to change
        // together.
        form.resize(1024, 720);
        form.setWindowTitle("HALVOR 2");
        auto *caption = new TQLMCaptionBar(&form);
        caption->SetDescription("Aplikacja serwisowa drukarek fiskalnych");
        background = new TQLMBackground(&form);
        auto *bottom = new TQLMBottomBar(&form);
        // The button below is placed by hand for this height: 15 above it, 30 of button and 15
        // under it make 60.
        bottom->resize(1024, 60);
        auto *bottomButton = new TQLMButton(bottom);
        bottomButton->setGeometry(20, 15, 200, 30);
        bottomButton->SetText("KREATOR FISKALIZACJI");

        // These calls assign the widget pointers which the tile selection and the sample table
        // below read, so they must all run before either of them.
        BuildPanels();
        BuildButtons();
        BuildChoices();
        BuildParameters();
        BuildInputs();
        BuildImagesAndProgress();

        form.show();
        // Runs once the whole tree exists, so that the one call on the form can reach the controls
        // built above.
        ChangeTheme(&form, theme);
        // What the pages do when their background changes theme: recolour their icons.
        if (theme == QLMDark)
            RecolorQLMImages(background, QLM_ICON_BLUE, QLM_ICON_WHITE);
        // Tiles keep their own look in both themes: the owner selects them again after a recolouring.
        SetIsSelected(selectedTile, true);
        // Repeated for both tiles although BuildImagesAndProgress has already done it, because the
        // recolouring above also covers the icons inside the tiles.
        SetIsSelected(unselectedTile, false);
        // Lets events queued by showing and recolouring be handled before anything is grabbed.
        QApplication::processEvents();

        // Filled last because each entry copies a pointer at this moment. The points avoid text
        // and child widgets: {6, 15} in a button is at its left end at mid height, and y = 0 hits
        // the top stroke. For the fog in the bright theme, red is 0.75 * 0x0F + 0.25 * 0xE8 = 69,
        // that is 0x45; in the dark theme panel and fog share one colour, so blending changes
        // nothing. The marked edit frame keeps the ordinary frame colour in the dark theme, where
        // only the fill shows the mark.
        samples = {
            {"background", background, {500, 3}, 0xFFFFFFFF, 0xFF051C34},
            {"caption bar", caption, {400, 4}, 0xFF0F4681, 0xFF0F4681},
            {"logo", caption->Logo(), {3, 3}, 0xFFF39200, 0xFFF39200},
            {"system button", caption->SysButtonClose(), {2, 15}, 0xFF4B74A1, 0xFF4B74A1},
            {"bottom bar", bottom, {600, 30}, 0xFF0F4681, 0xFF0F4681},
            {"panel fill", panel, {60, 40}, 0xFFE8E8E8, 0xFF0F4681},
            {"panel stroke", panel, {60, 0}, 0xFFE8E8E8, 0xFF0F4681},
            {"marked panel stroke", markedPanel, {60, 0}, 0xFFF39200, 0xFFE8E8E8},
            {"marked panel fill", markedPanel, {60, 40}, 0xFFE8E8E8, 0xFF0F4681},
            // The fog: blue at 0.75 over the panel.
            {"fog over panel", foggedPanel, {100, 10}, 0xFF456E9B, 0xFF0F4681, 2},
            {"rect panel stroke", rectPanel, {60, 0}, 0xFFCFCFCF, 0xFFE8E8E8},
            {"group fill", group, {60, 60}, 0xFFE8E8E8, 0xFF0F4681},
            {"button", filledButton, {6, 15}, 0xFF4B74A1, 0xFFF39200},
            {"disabled button", disabledButton, {6, 15}, 0xFF7996B4, 0xFF7996B4},
            {"outline button stroke", outlineButton, {60, 0}, 0xFF4B74A1, 0xFFF39200},
            {"outline button inside", outlineButton, {6, 15}, 0xFFFFFFFF, 0xFF051C34},
            {"check box", uncheckedBox->Background(), {11, 11}, 0xFFFFFFFF, 0xFF232323},
            {"check box point", checkedBox->Background(), {11, 11}, 0xFF000000, 0xFFFFFFFF},
            {"radio point", checkedRadio->Background(), {12, 12}, 0xFF000000, 0xFFFFFFFF},
            {"parameter fill", parameter, {-5, 16}, 0xFFE8E8E8, 0xFF0F4681},
            {"parameter stroke", parameter, {200, 0}, 0xFFCFCFCF, 0xFF7996B4},
            {"edit box", edit, {-10, 15}, 0xFFFFFFFF, 0xFF232323},
            {"edit frame", edit, {100, 0}, 0xFFCFCFCF, 0xFF41678F},
            {"marked edit box", markedEdit, {-10, 15}, 0xFFFFE4E1, 0xFFB22222},
            {"marked edit frame", markedEdit, {100, 0}, 0xFFE30613, 0xFF41678F},
            {"marked combo box", markedCombo, {-40, 15}, 0xFFFFE4E1, 0xFFB22222},
            {"list box", listFrame, {-5, 2}, 0xFFFFFFFF, 0xFF232323},
            {"selected tile", selectedTile, {3, 3}, 0xFF0F4681, 0xFF0F4681},
            {"unselected tile", unselectedTile, {3, 3}, 0xFFFFFFFF, 0xFFFFFFFF},
            {"progress filled", progress, {3, 3}, 0xFF0F4681, 0xFFFFFFFF},
            {"progress track", progress, {-5, 3}, 0xFFE8E8E8, 0xFF0F4681},
        };
    }

    // Held by value and the root of the widget tree: destroying the Gallery destroys the form, and
    // Qt then deletes the children created with new.
    QWidget form;
    TQLMBackground *background;
    std::vector<Sample> samples;
    // This and the widget pointers below have no initial values. They are set in the Build
    // methods, so a new member must be assigned there before the sample table uses it.
    TQLMPanel *panel, *markedPanel, *foggedPanel;
    TQLMRectPanel *rectPanel;
    TQLMGroup *group;
    TQLMButton *filledButton, *disabledButton, *outlineButton;
    TQLMCheckBox *uncheckedBox, *checkedBox;
    TQLMRadioButton *checkedRadio;
    TQLMParameter *parameter;
    TQLMEditBackground *edit, *markedEdit;
    TQLMComboBoxBackground *markedCombo;
    TQLMListBoxBackground *listFrame;
    TRectangle *selectedTile, *unselectedTile;
    TQLMProgressBar *progress;

private:
    // Coordinates are relative to the parent given to the widget's constructor. Returning T rather
    // than QWidget lets a call create, place and store a control in one expression without a cast.
    template <typename T> T *Place(T *widget, int x, int y, int w, int h)
    {
        widget->setGeometry(x, y, w, h);
        return widget;
    }

    void BuildPanels()
    {
        // The panels are 120 wide with a gap of 20, hence x = 20, 160, 300 and so on. A wider
        // panel would run into its neighbour and could cover a sampled point.
        panel = Place(new TQLMPanel(background), 20, 20, 120, 80);
        markedPanel = Place(new TQLMPanel(background), 160, 20, 120, 80);
        markedPanel->SetIsMarked(true);
        foggedPanel = Place(new TQLMPanel(background), 300, 20, 120, 80);
        // Sits under the fog so that the picture shows a covered control. It starts at y = 40,
        // which leaves the fog sample at {100, 10} over bare panel.
        auto *underFog = Place(new TQLMButton(foggedPanel), 10, 40, 100, 30);
        underFog->SetText("POD MGŁĄ");
        // The fog needs both this option and the disabled state set on the next line; the sample
        // then expects the blended colour instead of the plain panel fill.
        foggedPanel->SetShowFogIfDisabled(true);
        foggedPanel->SetEnabled(false);
        rectPanel = Place(new TQLMRectPanel(background), 440, 20, 120, 30);
        Place(new TQLMRoundRectPanel(background), 440, 70, 120, 30);
        auto *navy = Place(new TQLMRectPanel(background), 580, 20, 120, 80);
        navy->SetColorType(QLMRectPanelNavyOrBlue);
        group = Place(new TQLMGroup(background), 720, 20, 280, 80);
        group->SetCaptionText("DANE SERWISU:");
    }

    void BuildButtons()
    {
        const int y = 120;
        filledButton = Place(new TQLMButton(background), 20, y, 130, 30);
        filledButton->SetText("ODŚWIEŻ");
        disabledButton = Place(new TQLMButton(background), 170, y, 130, 30);
        disabledButton->SetText("ZAPISZ");
        // The disabled sample expects the same colour in both themes, unlike the enabled button,
        // which turns from blue to orange.
        disabledButton->setEnabled(false);
        outlineButton = Place(new TQLMButton(background), 320, y, 130, 30);
        outlineButton->SetText("ANULUJ");
        // Unfilled, the button lets the page show through: its inside sample expects the same two
        // colours as the background sample, and only the stroke has the button's colour.
        outlineButton->SetIsFilled(false);
        auto *outlineDisabled = Place(new TQLMButton(background), 470, y, 130, 30);
        outlineDisabled->SetText("WYŁĄCZONY");
        outlineDisabled->SetIsFilled(false);
        outlineDisabled->setEnabled(false);
        auto *rounded = Place(new TQLMButton(background), 620, y, 130, 30);
        rounded->SetRounded(true);
        rounded->SetText("ZAOKRĄGLONY");
    }

    void BuildChoices()
    {
        const int y = 170;
        uncheckedBox = Place(new TQLMCheckBox(background), 20, y, 160, 22);
        uncheckedBox->SetText("Drukuj nagłówek");
        checkedBox = Place(new TQLMCheckBox(background), 190, y, 160, 22);
        checkedBox->SetText("Zaznaczone");
        // Sampled at the same point {11, 11} as the unchecked box, so the two samples together
        // tell the check mark from the empty box.
        checkedBox->setChecked(true);
        auto *left = Place(new TQLMCheckBox(background), 360, y, 160, 22);
        left->SetText("Tekst z lewej");
        left->SetTextOnTheLeft(true);
        // The radio buttons get a parent of their own because Qt makes radio buttons with the same
        // parent exclusive. Others added straight to the background would form a separate group.
        auto *radioGroup = Place(new QWidget(background), 540, y - 2, 400, 26);
        auto *radio = Place(new TQLMRadioButton(radioGroup), 0, 0, 150, 24);
        radio->SetText("RS232");
        checkedRadio = Place(new TQLMRadioButton(radioGroup), 170, 0, 150, 24);
        checkedRadio->SetText("TCP/IP");
        checkedRadio->setChecked(true);

        int x = 20;
        // One label for each listed colour type, captioned with the type's name so that a wrong
        // colour can be identified in the picture. The step of 195 leaves 5 between labels 190
        // wide, and the fifth ends at 20 + 4 * 195 + 190 = 990, inside the 1024 wide form.
        for (TQLMColorType type :
             {QLMWhiteOrBlue, QLMGreenOrGreen, QLMRedOrRed, QLMOrangeOrRed, QLMGrayBlueOrGrayBlue}) {
            auto *label = Place(new TQLMLabel(background), x, 205, 190, 20);
            label->SetColorType(type);
            label->SetText(QLMColorTypeName(type));
            x += 195;
        }
    }

    void BuildParameters()
    {
        // The rows are 32 high and 32 apart (240, 272, 304), so they touch and read as one table.
        // The fill sample at x = -5 lies at 384 - 5 = 379, right of the texts.
        parameter = Place(new TQLMParameter(background), 20, 240, 384, 32);
        parameter->SetLabelText("Nazwa:");
        parameter->SetValueText("QUELMAR FP-1");
        auto *alerted = Place(new TQLMParameter(background), 20, 272, 384, 32);
        alerted->SetLabelText("Przegląd:");
        alerted->SetValueText("Po terminie");
        alerted->SetAlerted(true);
        auto *progressLabel = Place(new TQLMParameter(background), 20, 304, 384, 32);
        progressLabel->SetLabelText("Wersja:");
        progressLabel->SetValueText("2.0.0.0");
    }

    void BuildInputs()
    {
        const int y = 380;
        edit = Place(new TQLMEditBackground(background), 20, y, 200, 30);
        edit->SetTextPrompt("Adres IP");
        // The line edit stays empty here, so the sampled box near the right end shows the unmarked
        // state.
        edit->SetEdit(new QLineEdit(edit));

        markedEdit = Place(new TQLMEditBackground(background), 240, y, 200, 30);
        markedEdit->SetTextPrompt("NIP");
        markedEdit->SetTextPromptAboveEdit(true);
        markedEdit->SetMarkIfEditIsNotValid(true);
        // The text "ab" set below has 2 characters, one fewer than this minimum, which makes the
        // edit invalid and so marked. A longer text would break the marked edit samples.
        markedEdit->SetEditTextMinLength(3);
        // The test also counts this text's pixels, so it must stay short enough to be invalid yet
        // not empty.
        auto *shortText = new QLineEdit("ab", markedEdit);
        markedEdit->SetEdit(shortText);

        auto *filled = Place(new TQLMEditBackground(background), 460, y, 200, 30);
        filled->SetTextPrompt("Port");
        filled->SetTextPromptAboveEdit(true);
        filled->SetEdit(new QLineEdit("6001", filled));

        auto *memo = Place(new TQLMMemoBackground(background), 20, y + 50, 200, 90);
        memo->SetTextPrompt("Uwagi serwisowe");
        memo->SetMemo(new QPlainTextEdit(memo));

        markedCombo = Place(new TQLMComboBoxBackground(background), 240, y + 50, 200, 30);
        auto *combo = new QComboBox(markedCombo);
        combo->addItems({"9600", "19200", "115200"});
        // QComboBox selects the first entry by itself when items are added to an empty box.
        // Without this reset an entry would be chosen and the box would not be marked.
        combo->setCurrentIndex(-1);
        markedCombo->SetMarkIfNoneSelected(true);
        markedCombo->SetComboBox(combo);

        auto *chosen = Place(new TQLMComboBoxBackground(background), 240, y + 100, 200, 30);
        auto *chosenCombo = new QComboBox(chosen);
        chosenCombo->addItems({"COM1", "/dev/ttyUSB0"});
        chosen->SetComboBox(chosenCombo);
        // Selected after the combo box has been handed over, so the frame has to cope with a
        // change made later, not just with the state it found.
        chosenCombo->setCurrentIndex(1);

        listFrame = Place(new TQLMListBoxBackground(background), 460, y + 50, 240, 150);
        auto *list = new TListBox(listFrame);
        list->SetShowCheckboxes(true);
        // Four items of 31 take 124, which fits the 150 high frame without scrolling.
        list->SetItemHeight(31);
        list->addItems({"Paragon", "Faktura", "Raport dobowy", "Kopia"});
        // Checked and unchecked items alternate, and row 2, selected below, is a checked one, so
        // the picture shows a check mark on a selected row as well.
        list->item(0)->setCheckState(Qt::Checked);
        list->item(1)->setCheckState(Qt::Unchecked);
        list->item(2)->setCheckState(Qt::Checked);
        list->item(3)->setCheckState(Qt::Unchecked);
        listFrame->SetListBox(list);
        list->setCurrentRow(2);
    }

    void BuildImagesAndProgress()
    {
        const int y = 380;
        auto *device = Place(new TQLMImage(background), 730, y, 48, 48);
        device->SetSVGText(QLMIconSVGText(QLMIcon::Device));
        auto *logo = Place(new TQLMImage(background), 790, y, 48, 48);
        logo->SetSVGText(QLMIconSVGText(QLMIcon::Logo));

        selectedTile = Place(new TRectangle(background), 730, y + 60, 60, 60);
        unselectedTile = Place(new TRectangle(background), 800, y + 60, 60, 60);
        // The icon is centred: 13 + 34 + 13 = 60. The tile samples at {3, 3} fall between the edge
        // and the icon, and inside the corner rounded with radius 4.
        for (TRectangle *tile : {selectedTile, unselectedTile}) {
            tile->SetRadii(4, 4);
            auto *icon = Place(new TQLMImage(tile), 13, 13, 34, 34);
            icon->SetSVGText(QLMIconSVGText(QLMIcon::Logo));
        }
        SetIsSelected(selectedTile, true);
        SetIsSelected(unselectedTile, false);
        // The unselected tile is white in both themes, so on the bright page, white as well, only
        // this grey stroke shows its outline.
        unselectedTile->SetStroke({TBrushKind::Solid, QLMGray});

        progress = new TQLMProgressBar(background);
        // The height is left as the control chose it; only place and width are set.
        progress->setGeometry(730, y + 140, 260, progress->height());
        progress->SetPosText("Postęp konfiguracji");
        progress->SetMinText("0%");
        progress->SetMaxText("100%");
        // At 40 of 0..100 the filled part is 260 * 40 / 100 = 104 wide. The sample at x = 3 is
        // therefore in it, and the one at 260 - 5 = 255 is on the track.
        progress->UpdateProgress(0, 100, 40);
        auto *busy = new TQLMProgressBar(background);
        busy->setGeometry(730, y + 190, 260, busy->height());
        busy->SetPosText("Trwa odczyt...");
        // Each call moves the busy segment by one step, so the picture catches it thirty steps
        // into its run.
        for (int i = 0; i < 30; ++i)
            busy->StepIt();
    }
};

// Returns the grabbed pixel for a sample. The image must be a grab of the same form at one image
// pixel per widget unit, which the test ensures by asserting the image size first.
QRgb At(const QImage &image, const QWidget &form, const Sample &s)
{
    QPoint p = s.at;
    // Negative values count back from the size, so -1 is the last column: -10 in a 200 wide edit
    // becomes 190. Zero is not negative and stays the left or top edge.
    if (p.x() < 0)
        p.setX(s.widget->width() + p.x());
    if (p.y() < 0)
        p.setY(s.widget->height() + p.y());
    // Widgets are nested to different depths, for instance the box inside a check box, so the
    // point is mapped through all parents up to the form.
    const QPoint inForm = s.widget->mapTo(&form, p);
    // Forces the alpha byte to FF so that the value prints in the same form as the expected
    // constants.
    return image.pixel(inForm) | 0xFF000000u;
}

bool Close(QRgb actual, TAlphaColor expected, int tolerance)
{
    // qRed and its companions return int, so the differences are signed and abs works in both
    // directions. All three channels must be within the tolerance.
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// Pixels of a widget's area drawn in (nearly) the given colour: text shows up as a good number of them.
int CountNear(const QImage &image, const QWidget &form, const QWidget *widget, TAlphaColor color)
{
    int count = 0;
    // The widget must lie wholly inside the grabbed form, as the loops below do not clip the area
    // to the image.
    const QRect area(widget->mapTo(&form, QPoint(0, 0)), widget->size());
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=
    // rather than <.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Close(image.pixel(x, y), color, 24))
                ++count;
    return count;
}

} // namespace

TEST(QLMGallery, BothThemesGrabbedAndSampled)
{
    // Both pictures and the text report go to this folder, and a new run writes to the same file
    // names.
    const QString folder = testsupport::outputDir("gallery");
    QString report;
    // A new Gallery for each theme means the second picture cannot inherit state from the first.
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        const char *name = theme == QLMBright ? "bright" : "dark";
        SCOPED_TRACE(name);
        Gallery gallery(theme);
        // RGB32 gives a fixed pixel layout whatever format the grab had.
        const QImage image = gallery.form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // On a scaled display the grab would be larger than the form and every sample would read
        // the wrong place, so the test stops here rather than report a long list of false colours.
        ASSERT_EQ(image.size(), QSize(1024, 720));
        const QString file = QDir(folder).filePath(QStringLiteral("gallery-%1.png").arg(name));
        ASSERT_TRUE(image.save(file)) << file.toStdString();

        // EXPECT rather than ASSERT inside this loop lets one run report all deviating colours of
        // a theme.
        for (const Sample &s : gallery.samples) {
            const TAlphaColor expected = theme == QLMBright ? s.bright : s.dark;
            const QRgb actual = At(image, gallery.form, s);
            // The line is added before the check, so the report holds matching colours as well as
            // failing ones. Colours are padded to eight hexadecimal digits.
            report += QStringLiteral("%1 %2: %3 (expected %4)\n")
                          .arg(name, s.what)
                          .arg(actual, 8, 16, QChar('0'))
                          .arg(expected, 8, 16, QChar('0'));
            EXPECT_TRUE(Close(actual, expected, s.tolerance))
                << s.what << ": " << std::hex << actual << " expected " << expected;
        }
        // Texts in the theme's colours: the check box label and the edit's text.
        const TAlphaColor labelColor = QLMWhiteOrBlueTextColor[theme];
        // Anti-aliasing blends most glyph edges with the background, so pixels within 24 of the
        // text colour are counted instead of sampling one point.
        const int labelPixels = CountNear(image, gallery.form, gallery.uncheckedBox->Label(), labelColor);
        const int editPixels =
            CountNear(image, gallery.form, gallery.markedEdit->Edit(), QLMEditTextColor[theme]);
        report += QStringLiteral("%1 check box label: %2 pixels in %3; marked edit text: %4 pixels in %5\n")
                      .arg(name)
                      .arg(labelPixels)
                      .arg(labelColor, 8, 16, QChar('0'))
                      .arg(editPixels)
                      .arg(QLMEditTextColor[theme], 8, 16, QChar('0'));
        // More than 20 matching pixels means that text was really drawn in this colour; the exact
        // number depends on the font and is only reported.
        EXPECT_GT(labelPixels, 20) << "check box label";
        EXPECT_GT(editPixels, 20) << "edit text";
    }
    // Written after both themes are done. A failed ASSERT above leaves the test before this point,
    // so no new report is written then.
    testsupport::writeFile(QDir(folder).filePath("samples.txt"), report.toUtf8());
    std::fputs(report.toUtf8().constData(), stdout);
}
