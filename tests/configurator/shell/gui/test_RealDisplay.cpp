// Halvor2 on a real X display (Xvfb with the openbox window manager, started by scripts/test.sh): keys come
// through the X server from xdotool, the window manager places, focuses and closes the windows, pop-ups are
// real windows, and the screenshots are of the whole screen.
//
//   shell_gui_RealDisplay --screen=small   (the display in HALVOR_GUI_DISPLAY_SMALL, 800x600)
//   shell_gui_RealDisplay --screen=large   (the display in HALVOR_GUI_DISPLAY_LARGE, 1920x1080)
//
// Without a display that answers, the program runs offscreen and skips what needs the real one, saying so.
// Screenshots go to $HALVOR_TEST_OUTPUT/gui.
#include "../test_MainFormFixture.h"

#include "QLM.Controls.Frames.h"
#include "RealDisplaySupport.h"
#include "Splash.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <functional>

namespace {

using namespace realdisplay;

QString ThemeName(TQLMColorTheme theme)
{
    return theme == QLMBright ? QStringLiteral("bright") : QStringLiteral("dark");
}

class RealDisplay : public MainFormTest {
protected:
    // The window shown, active and holding the keyboard, as the window manager hands it over.
    TMainForm &StartForm(TQLMColorTheme theme)
    {
        TMainForm &form = MakeForm(theme);
        EXPECT_TRUE(WaitFor([&] {
            return QApplication::activeWindow() == &form && form.windowHandle()->isExposed();
        })) << "the window manager never activated the window";
        QTest::qWait(50);
        return form;
    }

    // Tab (or Shift+Tab) through the X server; the focus must reach the expected control.
    void TabTo(QWidget *expected, bool backwards = false)
    {
        Key(backwards ? QStringLiteral("shift+Tab") : QStringLiteral("Tab"));
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == expected; }, 5000))
            << "expected the focus on " << NameOf(expected).toStdString() << ", it is on "
            << NameOf(QApplication::focusWidget()).toStdString();
    }
};

} // namespace

// ---- The closing question and the window manager's close, by keyboard ----

TEST_F(RealDisplay, TheClosingQuestionByKeyboardTabToNieAndReturnKeepsTheProgram)
{
    REQUIRE_REAL_DISPLAY();
    REQUIRE_SCREEN("small");
    TMainForm &form = StartForm(QLMBright);
    Key("Escape");
    ASSERT_TRUE(WaitFor([&] { return Dialog().isVisible(); })) << "Esc did not ask the closing question";
    EXPECT_EQ(Dialog().QLMLabelDialogText->Text(), rstrReallyQuit);
    EXPECT_EQ(QApplication::focusWidget(), Dialog().QLMButtonDialogYes);
    TabTo(Dialog().QLMButtonDialogNo);
    Shot("closing-question-on-NIE-" + ScreenSize());
    Key("Return");
    ASSERT_TRUE(WaitFor([&] { return !Dialog().isVisible(); }));
    EXPECT_TRUE(form.isVisible()) << "Return on NIE closed the program";

    // Alt+F4: the window manager's close takes the same path: the question, then TAK stores the state.
    Key("alt+F4");
    ASSERT_TRUE(WaitFor([&] { return Dialog().isVisible(); })) << "Alt+F4 closed without asking";
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogText->Text(), rstrReallyQuit);
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(Settings->WindowState(), wsNormal);
}

// ---- Tab never leaves a pop-up ----

TEST_F(RealDisplay, TabCyclesInsideEveryPopupAndTheFocusComesBack)
{
    REQUIRE_REAL_DISPLAY();
    REQUIRE_SCREEN("small");
    TMainForm &form = StartForm(QLMDark);
    const struct {
        const char *Name;
        std::function<void()> Open;
        QString CloseKey;
    } popups[] = {
        {"about", [&] { form.QLMButtonAboutClick(); }, "Escape"},
        {"licence",
         [&] {
             form.QLMButtonAboutClick();
             form.ShowLicenseLabelClick();
         },
         "Escape"},
        {"question", [] { ShowQuestion("Wysłać do urządzenia?", "", nullptr, nullptr); }, "Escape"},
        {"error", [] { ShowError("", "Nie można otworzyć portu /dev/ttyUSB0"); }, "Return"},
        {"read string", [] { ReadString("NAZWA", "Podaj nazwę:", "abc", nullptr); }, "Escape"},
        {"select index",
         [] {
             SelectIndex("WYBÓR", "Pozycja:", {"a", "b", "c"}, 0, 3, nullptr);
         },
         "Escape"},
        {"select or read",
         [] {
             SelectOrReadString("WYBÓR", "Pozycja:", {"a", "b"}, "a", 3, nullptr);
         },
         "Escape"},
        {"checked indexes",
         [] {
             GetCheckedIndexes("ZNACZNIKI", "Pozycje:", {"a", "b"}, {0}, 3, nullptr);
         },
         "Escape"},
        {"progress", [] { ShowProgressInfo("ODCZYT", "Trwa odczyt...", 0, 10, 3); }, ""},
    };
    for (const auto &p : popups) {
        SCOPED_TRACE(p.Name);
        form.QLMButtonAdvancedSettings->setFocus(Qt::TabFocusReason);
        p.Open();
        QWidget *popup = form.TopPopup();
        ASSERT_NE(popup, nullptr);
        const QList<QWidget *> cycle = form.TabCycle();
        ASSERT_FALSE(cycle.isEmpty());
        for (QWidget *w : cycle)
            EXPECT_TRUE(popup->isAncestorOf(w)) << NameOf(w).toStdString() << " lies behind the fog";
        // Round once forwards and once backwards, one more than the count, through the X server.
        qsizetype index = cycle.indexOf(QApplication::focusWidget());
        for (qsizetype i = 0; i <= cycle.size(); ++i) {
            index = (index + 1) % cycle.size();
            TabTo(cycle[index]);
        }
        for (qsizetype i = 0; i <= cycle.size(); ++i) {
            index = (index + cycle.size() - 1) % cycle.size();
            TabTo(cycle[index], true);
        }
        if (p.CloseKey.isEmpty())
            HideProgressInfo();
        else
            Key(p.CloseKey);
        ASSERT_TRUE(WaitFor([&] { return form.TopPopup() == nullptr; })) << "the pop-up did not close";
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == form.QLMButtonAdvancedSettings; }))
            << "the focus came back to " << NameOf(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(form.MainTabControl->currentWidget(), form.TabItemMain) << "nothing behind the fog acted";
    }
}

// ---- Screenshots of the main window, the focus look, the dark about box, a list ticked by Space ----

TEST_F(RealDisplay, TheMainWindowOnThisScreenInBothThemes)
{
    REQUIRE_REAL_DISPLAY();
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        SCOPED_TRACE(ThemeName(theme).toStdString());
        TMainForm &form = StartForm(theme);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE(form.frameGeometry().width(), area.width());
        EXPECT_LE(form.frameGeometry().height(), area.height());
        // Nothing in the caption overlaps (narrow screens let the description give way).
        TQLMCaptionBar *bar = form.CaptionBar;
        EXPECT_LE(bar->ApplicationNameLabel()->geometry().right() + QLM_CAPTION_BUTTON_GAP,
                  form.QLMButtonApplicationSettings->x());
        const QString name = "main-" + ScreenSize() + "-" + ThemeName(theme);
        const QImage shot = Shot(name);
        // The window is on the screen as painted: the page's background in its margin, half-way down.
        const QPoint middle = form.TabItemMain->mapToGlobal(QPoint(4, form.TabItemMain->height() / 2));
        EXPECT_EQ(QColor(shot.pixel(middle)), ToQColor(QLMBackgroundColor[theme]));
        if (GScreen == QLatin1String("large")) {
            form.showMaximized();
            ASSERT_TRUE(WaitFor([&] { return form.width() > 1024; }));
            QTest::qWait(100);
            Shot(name + "-maximized");
            EXPECT_EQ(bar->DescriptionLabel()->ShownText(), bar->Description());
        }
        Form.reset();
    }
}

TEST_F(RealDisplay, FocusLookDarkAboutBoxAndAListTickedBySpace)
{
    REQUIRE_REAL_DISPLAY();
    REQUIRE_SCREEN("small");
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        SCOPED_TRACE(ThemeName(theme).toStdString());
        TMainForm &form = StartForm(theme);
        const QString t = ThemeName(theme);
        // The first Tab starts on the page, never on the caption bar's buttons.
        Key(QStringLiteral("Tab"));
        EXPECT_TRUE(WaitFor([&] {
            QWidget *focused = QApplication::focusWidget();
            return focused && form.MainTabControl->currentWidget()->isAncestorOf(focused);
        })) << "the first Tab went to "
            << NameOf(QApplication::focusWidget()).toStdString();
        // The focus look on the caption bar's buttons.
        form.QLMButtonApplicationSettings->setFocus(Qt::TabFocusReason);
        TabTo(form.QLMButtonAbout);
        QImage shot = Shot("focus-caption-button-" + t);
        const QPoint ring = form.QLMButtonAbout->mapToGlobal(QPoint(4, 15));
        EXPECT_EQ(QColor(shot.pixel(ring)), ToQColor(QLMFocusOnFillColor[QLMBright]))
            << "the caption's buttons keep the bright look: a white ring";

        // The about box by keyboard (Return on the focused "?"), its edge visible over the fog.
        Key("Return");
        ASSERT_TRUE(WaitFor([&] { return form.QLMPanelAbout->isVisible(); }));
        EXPECT_EQ(QApplication::focusWidget(), form.QLMButtonCloseAbout);
        QTest::qWait(50);
        shot = Shot("about-" + t);
        const QPoint edge = form.QLMPanelAbout->mapToGlobal(QPoint(form.QLMPanelAbout->width() / 2, 0));
        EXPECT_EQ(QColor(shot.pixel(edge)), ToQColor(form.QLMPanelAbout->Stroke().Color));
        // Shift+Tab to the link, Return opens the licence sheet.
        TabTo(form.ShowLicenseLabel, true);
        Shot("about-link-focus-" + t);
        Key("Return");
        ASSERT_TRUE(WaitFor([&] { return form.QLMPanelLicense->isVisible(); }));
        QTest::qWait(50);
        Shot("licence-" + t);
        Key("Escape");
        ASSERT_TRUE(WaitFor([&] { return !form.QLMPanelAbout->isVisible(); }));

        // A multi-tick list ticked by Space.
        QList<int> answer{-1};
        GetCheckedIndexes("RODZAJE DOKUMENTÓW",
                          "Drukuj dokumenty:", {"Paragon", "Faktura", "Nota korygująca"}, {0}, 3,
                          [&](const QList<int> &v) { answer = v; });
        TListBox *list = Dialog().QLMPanelDialogList;
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == list; }));
        Key("Down");
        ASSERT_TRUE(WaitFor([&] { return list->currentRow() == 1; }));
        Key("space");
        ASSERT_TRUE(WaitFor([&] { return list->item(1)->checkState() == Qt::Checked; }))
            << "Space did not tick the current item";
        // The mouse rests over the third row: its hover band shows beside the ticked current row.
        const QRect third = list->visualItemRect(list->item(2));
        const QPoint over = list->viewport()->mapToGlobal(third.center());
        Xdotool({"mousemove", QString::number(over.x()), QString::number(over.y())});
        WaitFor([&] { return list->viewport()->underMouse(); }, 2000);
        QTest::qWait(100);
        Shot("checked-list-space-" + t);
        Key("Return");
        ASSERT_TRUE(WaitFor([&] { return !Dialog().isVisible(); }));
        EXPECT_EQ(answer, (QList<int>{0, 1}));

        // Hover and press on a bottom-bar button, by the mouse through the X server.
        TQLMButton *button = form.QLMButtonOpenFiscalizationCreator;
        const QPoint centre = button->mapToGlobal(QPoint(button->width() / 2, button->height() / 2));
        Xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
        ASSERT_TRUE(WaitFor([&] { return button->underMouse(); }));
        QTest::qWait(50);
        shot = Shot("hover-" + t);
        const QPoint fillPoint = button->mapToGlobal(QPoint(10, 5));
        const TAlphaColor hover =
            QLMBlend(QLMButtonColor[QLMBright], QLMHoverTintColor[QLMBright], QLM_HOVER_TINT_OPACITY);
        EXPECT_NEAR(QColor(shot.pixel(fillPoint)).red(), qRed(hover), 3) << "bottom-bar buttons: bright look";
        Xdotool({"mousemove", "0", "300"});
        Form.reset();
    }
}

// ---- Controls on a real display: focus, the drop-down and its place ----

namespace {

struct ControlsWindow {
    explicit ControlsWindow(TQLMColorTheme theme)
    {
        window.setWindowTitle("Halvor2 controls");
        window.resize(640, 420);
        auto *title = new TQLMLabel(&window);
        title->SetColorType(QLMWhiteOrBlack);
        title->setFont(QLMFont(16, true));
        title->SetText("Kontrolki: fokus, najechanie, lista rozwijana");
        title->setGeometry(20, 10, 600, 24);
        button = new TQLMButton(&window);
        button->SetText("ZAPISZ");
        button->setGeometry(20, 50, 130, 30);
        check = new TQLMCheckBox(&window);
        check->SetText("Drukuj nagłówek");
        check->setGeometry(170, 54, 180, 22);
        radio = new TQLMRadioButton(&window);
        radio->SetText("57 mm");
        radio->setGeometry(370, 53, 120, 24);
        editFrame = new TQLMEditBackground(&window);
        editFrame->setGeometry(20, 100, 250, 30);
        editFrame->SetTextPrompt("Adres IP");
        edit = new QLineEdit(editFrame);
        editFrame->SetEdit(edit);
        comboFrame = new TQLMComboBoxBackground(&window);
        comboFrame->setGeometry(290, 100, 220, 30);
        combo = new QComboBox(comboFrame);
        for (const char *speed : {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})
            combo->addItem(speed);
        combo->setCurrentIndex(3);
        // Fewer rows than items: the drop-down shows its (themed) scroll bar.
        combo->setMaxVisibleItems(6);
        combo->setItemData(3, Qt::Checked, Qt::CheckStateRole);
        comboFrame->SetComboBox(combo);
        comboFrame->SetShowCheckMarks(true);
        memoFrame = new TQLMMemoBackground(&window);
        memoFrame->setGeometry(20, 150, 250, 90);
        memoFrame->SetTextPrompt("Uwagi");
        memo = new QPlainTextEdit(memoFrame);
        memoFrame->SetMemo(memo);
        memo->setPlainText("Serwis 1\nSerwis 2\nSerwis 3\nSerwis 4\nSerwis 5\nSerwis 6");
        link = new TQLMLinkLabel(&window);
        link->SetColorType(QLMOrangeOrOrange);
        link->setFont(QLMFont(13, true));
        link->SetText("Warunki użytkowania");
        link->setGeometry(290, 150, 220, 26);
        ChangeTheme(&window, theme);
        window.show();
        window.activateWindow();
    }

    TQLMBackground window;
    TQLMButton *button;
    TQLMCheckBox *check;
    TQLMRadioButton *radio;
    TQLMEditBackground *editFrame;
    QLineEdit *edit;
    TQLMComboBoxBackground *comboFrame;
    QComboBox *combo;
    TQLMMemoBackground *memoFrame;
    QPlainTextEdit *memo;
    TQLMLinkLabel *link;
};

} // namespace

TEST(RealDisplayControls, FocusLooksAndTheDropDownBelowOrAboveTheCombo)
{
    REQUIRE_REAL_DISPLAY();
    REQUIRE_SCREEN("small");
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        SCOPED_TRACE(ThemeName(theme).toStdString());
        const QString t = ThemeName(theme);
        ControlsWindow c(theme);
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &c.window; }));
        // Tab to the check box: its box shows the focus ring.
        c.button->setFocus(Qt::TabFocusReason);
        Key("Tab");
        ASSERT_TRUE(WaitFor([&] { return c.check->hasFocus(); }));
        EXPECT_EQ(c.check->Background()->Stroke().Color, QLMFocusColor[theme]);
        Key("space");
        ASSERT_TRUE(WaitFor([&] { return c.check->isChecked(); }));
        QTest::qWait(50);
        Shot("focus-check-box-" + t);

        // The combo: focus, then Alt+Down opens the drop-down below it.
        c.combo->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([&] { return c.comboFrame->InputFocused(); }));
        Key("alt+Down");
        QWidget *popup = c.combo->view()->window();
        ASSERT_TRUE(WaitFor([&] {
            return c.combo->view()->isVisible() && popup->windowHandle() &&
                   popup->windowHandle()->isExposed();
        })) << "the drop-down did not open";
        QTest::qWait(100);
        const QRect comboOnScreen(c.combo->mapToGlobal(QPoint(0, 0)), c.combo->size());
        EXPECT_GE(popup->geometry().top(), comboOnScreen.bottom()) << "the drop-down opens below the combo";
        const QRect row = c.combo->view()->visualRect(c.combo->model()->index(3, 0));
        EXPECT_GE(row.height(), c.comboFrame->height()) << "rows at least as high as the combo's box";
        EXPECT_TRUE(c.combo->view()->verticalScrollBar()->isVisible())
            << "the long drop-down has a scroll bar";
        EXPECT_TRUE(c.memo->verticalScrollBar()->isVisible());
        const QImage shot = Shot("combo-open-" + t);
        // The current row is marked (the grey-blue band) and the checked item carries its check mark.
        const QPoint band = c.combo->view()->viewport()->mapToGlobal(QPoint(row.center().x(), row.top() + 3));
        const TAlphaColor fill = QLMEditBackgroundColor[theme];
        EXPECT_NE(QColor(shot.pixel(band)), ToQColor(fill)) << "the current row is not marked";
        const QRect markBox = QRect(row.right() - row.height() - 4, row.top(), row.height() + 4, row.height())
                                  .adjusted(8, 8, -8, -8);
        int markPixels = 0;
        const QColor text = ToQColor(QLMEditTextColor[theme]);
        for (int x = markBox.left(); x <= markBox.right(); ++x)
            for (int y = markBox.top(); y <= markBox.bottom(); ++y) {
                const QColor p = shot.pixel(c.combo->view()->viewport()->mapToGlobal(QPoint(x, y)));
                if (qAbs(p.red() - text.red()) < 40 && qAbs(p.green() - text.green()) < 40)
                    ++markPixels;
            }
        EXPECT_GT(markPixels, 10) << "no check mark on the checked item";
        Key("Down");
        ASSERT_TRUE(WaitFor([&] { return c.combo->view()->currentIndex().row() == 4; }));
        Key("Return");
        ASSERT_TRUE(WaitFor([&] { return !c.combo->view()->isVisible(); }));
        EXPECT_EQ(c.combo->currentIndex(), 4);

        // Near the bottom of the screen the drop-down opens above the combo: the window goes down until the
        // combo stands 40 pixels above the screen's bottom edge.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const int comboBottom = c.comboFrame->mapTo(&c.window, QPoint(0, c.comboFrame->height())).y();
        const int frameTop = c.window.geometry().top() - c.window.frameGeometry().top();
        c.window.move(c.window.frameGeometry().x(), area.bottom() - 40 - comboBottom - frameTop);
        ASSERT_TRUE(
            WaitFor([&] { return c.combo->mapToGlobal(QPoint(0, 0)).y() > area.bottom() - 120; }, 3000))
            << "the window manager kept the window up";
        QTest::qWait(100);
        Key("alt+Down");
        ASSERT_TRUE(WaitFor([&] { return c.combo->view()->isVisible(); }));
        QTest::qWait(100);
        const QRect lowCombo(c.combo->mapToGlobal(QPoint(0, 0)), c.combo->size());
        EXPECT_LE(popup->geometry().bottom(), lowCombo.top()) << "no room below: the drop-down opens above";
        Shot("combo-open-above-" + t);
        Key("Escape");
        ASSERT_TRUE(WaitFor([&] { return !c.combo->view()->isVisible(); }));
    }
}

// ---- The splash window is painted before the main window is built ----

TEST_F(RealDisplay, TheSplashIsPaintedBeforeTheMainWindowIsBuilt)
{
    REQUIRE_REAL_DISPLAY();
    REQUIRE_SCREEN("small");
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        SCOPED_TRACE(ThemeName(theme).toStdString());
        Settings->SetTheme(theme);
        auto *splash = new TSplashForm;
        ShowSplashPainted(splash);
        // No further event processing: what is on the screen now is what a person sees while the main window
        // is being built.
        const QRect r = splash->geometry();
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(r);
        shot.save(testsupport::outputDir(QStringLiteral("gui")) + "/splash-" + ThemeName(theme) + ".png");
        const QColor page = shot.pixel(r.width() / 2, r.height() * 3 / 4 - 30);
        EXPECT_EQ(page, QColor(theme == QLMBright ? QLMWhite : QLMNavy)) << "the splash is not painted";
        const QColor band = shot.pixel(r.width() / 2, 10);
        EXPECT_EQ(band, ToQColor(QLMBlue));
        delete splash;
    }
}

int main(int argc, char **argv)
{
    return realdisplay::Main(argc, argv);
}
