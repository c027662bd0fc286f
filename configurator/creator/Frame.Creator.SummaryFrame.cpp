/*
 * Builds the creator's page that shows the taxpayer, collects the fiscalization choices and starts
 * the action of the current mode. SetSteps names the pages TransferData later copies the taxpayer
 * from, so it has to come first. The choices live in the radio buttons themselves, grouped in
 * FGroups; the getters, the defaults and the data file work through that list. The start button
 * calls a handler picked by FCreatorMode, and the outcome comes back through SetFiscalizationDone.
 * That sets FFiscalizationStarted, from which CheckData derives the completed flag.
 */
#include "Frame.Creator.SummaryFrame.h"

#include "Creator.Controls.h"
#include "Form.Main.Busy.h"
#include "Form.Main.h"
#include "Frame.Main.h"
#include "Frame.Parameters.h"
#include "QLM.Consts.h"
#include "SVGImages.SVGTexts.h"
#include "Translation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <algorithm>

// These texts are variables, not constants: AfterTranslation reads them again, so a changed text
// reaches the title and the start button.
QString rstrSummaryTitle = QStringLiteral("Parametry fiskalizacji");
// The line break splits the caption in two on the button; ShowStartButton turns it into a plain \n
// for the label and into a space for the accessible name.
QString rstrStartTraining = QStringLiteral("AKTYWUJ TRYB\r\nSZKOLENIOWY");
QString rstrStartSaveData = QStringLiteral("ZAPISZ DANE");
QString rstrStartFiscalization = QStringLiteral("FISKALIZUJ");

namespace {

TQLMLabel *RowLabel(QWidget *Parent, const QString &Name, const QString &Text)
{
    TQLMLabel *label = CreatorLabel(Parent, Name, Text, 10, true);
    label->setMinimumHeight(24);
    return label;
}

// Name is more than a label for the widget: LoadData uses the object name as the button's key in
// the data file, so renaming a button loses its saved state.
TQLMRadioButton *Radio(QWidget *Parent, const QString &Name, const QString &Text)
{
    auto *radio = new TQLMRadioButton(Parent);
    radio->setObjectName(Name);
    radio->SetText(Text);
    // The step keeps one choice per group itself, so a file may also leave a group without one.
    radio->setAutoExclusive(false);
    // Wide enough for the circle and the whole text.
    radio->setFixedSize(radio->height() + 12 + radio->Label()->fontMetrics().horizontalAdvance(Text),
                        radio->height());
    return radio;
}

// The choices of a row side by side, PerLine of them a line (long choices take lines of their own, so an
// 800x600 window shows every one whole).
QGridLayout *Choices(const QList<QWidget *> &Widgets, int PerLine = 5)
{
    auto *row = new QGridLayout;
    row->setHorizontalSpacing(14);
    row->setVerticalSpacing(2);
    for (int i = 0; i < Widgets.size(); ++i)
        row->addWidget(Widgets[i], i / PerLine, i % PerLine);
    // The stretch goes to the first column after the used ones, so that empty column takes the
    // spare width and the buttons stay together on the left. Two buttons with PerLine 5 use
    // columns 0 and 1 and the stretch is on column 2; five buttons with PerLine 3 put it on column
    // 3.
    row->setColumnStretch(std::min<int>(PerLine, Widgets.size()), 1);
    return row;
}

// A button drawn as an icon with a caption beside it; the two pass clicks through to the button.
TQLMButton *IconButton(QWidget *Parent, const QString &Name, const QString &ImageName,
                       const QString &LabelName, TQLMImage *&Image, TQLMLabel *&Label)
{
    TQLMButton *button = CreatorButton(Parent, Name, QString(), 250);
    button->setFixedSize(250, 56);
    // An outline button: the icon and the caption take the theme's colour (blue on bright, white on dark).
    button->SetIsFilled(false);
    // Image and Label are references to the caller's pointers, filled here so that the icon and
    // the caption can be changed later. Both are placed by fixed coordinates in the 250x56 button:
    // the icon spans x 12 to 52 with 8 above and below, the caption x 60 to 244 with 4 above and
    // below.
    Image = new TQLMImage(button);
    Image->setObjectName(ImageName);
    Image->setGeometry(12, 8, 40, 40);
    Image->SetHitTest(false);
    Label = CreatorLabel(button, LabelName, QString(), 10, true);
    Label->setGeometry(60, 4, 184, 48);
    Label->setWordWrap(true);
    Label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

// The choice of a group as its enumerations count: 1 for the first button, 0 (no choice) when none is
// checked.
int CheckedChoice(const QList<TQLMRadioButton *> &Group)
{
    // The first checked button wins, so during the short moment in which a group has two checked
    // buttons the result is the lower number.
    for (int i = 0; i < Group.size(); ++i)
        if (Group[i]->isChecked())
            return i + 1;
    return 0;
}

} // namespace

// The order matters towards the end: the widgets are made first, then FGroups is filled from them,
// then the group handlers are connected, and only then are the defaults checked, because
// CheckDefaults reads FGroups.
TFiscalizationSummaryFrame::TFiscalizationSummaryFrame(QWidget *AOwner) : TFiscalizationStepBasicFrame(AOwner)
{
    StepTitle->SetText(rstrSummaryTitle);

    PanelScroll = new QScrollArea(StepBackground);
    PanelScroll->setObjectName(QStringLiteral("PanelScroll"));
    PanelScroll->setFrameShape(QFrame::NoFrame);
    // Tab moves through the panel's controls, and the area scrolls to the one that takes the focus.
    PanelScroll->setFocusPolicy(Qt::NoFocus);
    // The panel follows the width of the area, and the horizontal bar is off, so a row wider than
    // the window would be cut and could not be scrolled to. Rows with long choices are therefore
    // split by PerLine.
    PanelScroll->setWidgetResizable(true);
    PanelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PanelScroll->viewport()->setAutoFillBackground(false);
    QLMPanel1 = new TQLMPanel(PanelScroll);
    QLMPanel1->setObjectName(QStringLiteral("QLMPanel1"));
    PanelScroll->setWidget(QLMPanel1);
    // The scroll bar's style depends on the theme and has to be built again on a change. The
    // handler also calls StepBackgroundThemeChange, so the page's own reaction to the theme runs
    // before the area is restyled.
    StepBackground->SetOnThemeChange([this](QObject *) {
        StepBackgroundThemeChange();
        PanelScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }") +
                                   QLMScrollBarStyleSheet(StepBackground->Theme()));
    });
    auto *grid = new QGridLayout(QLMPanel1);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);

    QLMLabel4 = RowLabel(QLMPanel1, QStringLiteral("QLMLabel4"), QStringLiteral("PODATNIK:"));
    MerchantName = CreatorLabel(QLMPanel1, QStringLiteral("MerchantName"), QString(), 10);
    QLMLabel16 = RowLabel(QLMPanel1, QStringLiteral("QLMLabel16"), QStringLiteral("NIP:"));
    MerchantNIP = CreatorLabel(QLMPanel1, QStringLiteral("MerchantNIP"), QString(), 10);
    // The taxpayer's data, not program texts.
    SetHoldsUserData(MerchantName);
    SetHoldsUserData(MerchantNIP);
    grid->addWidget(QLMLabel4, 0, 0);
    grid->addWidget(MerchantName, 0, 1);
    grid->addWidget(QLMLabel16, 1, 0);
    grid->addWidget(MerchantNIP, 1, 1);

    QLMLabel2 = RowLabel(QLMPanel1, QStringLiteral("QLMLabel2"), QStringLiteral("Typ fiskalizacji:"));
    QLMRadioButtonFirstFiscalization =
        Radio(QLMPanel1, QStringLiteral("QLMRadioButtonFirstFiscalization"), QStringLiteral("Fiskalizacja"));
    QLMRadioButtonNextFiscalization =
        Radio(QLMPanel1, QStringLiteral("QLMRadioButtonNextFiscalization"),
              QStringLiteral("Fiskalizacja ponowna (po wymianie pamięci fiskalnej)"));
    grid->addWidget(QLMLabel2, 2, 0);
    grid->addLayout(Choices({QLMRadioButtonFirstFiscalization, QLMRadioButtonNextFiscalization}), 2, 1);
    QLMEditFileNumberBackground = qlmpage::MakeEdit(QLMPanel1, QStringLiteral("QLMEditFileNumber"),
                                                    QStringLiteral("Numer ewidencyjny"), QLMEditFileNumber);
    // The pattern lets digits and slashes be typed and accepts an empty text. A validator limits
    // typing, not setText, so a text set by the program is not filtered by it. The edit is the
    // validator's parent and deletes it.
    QLMEditFileNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/]*")), QLMEditFileNumber));
    QLMEditFileNumberBackground->setFixedWidth(260);
    grid->addWidget(QLMEditFileNumberBackground, 3, 1);

    QLMLabel12 = RowLabel(QLMPanel1, QStringLiteral("QLMLabel12"), QStringLiteral("Numeracja paragonów:"));
    QLMRadioButtonContinuousNumbering = Radio(QLMPanel1, QStringLiteral("QLMRadioButtonContinuousNumbering"),
                                              QStringLiteral("Globalna (ciągła)"));
    QLMRadioButtonDailyNumbering =
        Radio(QLMPanel1, QStringLiteral("QLMRadioButtonDailyNumbering"),
              QStringLiteral("Dobowa (licznik jest zerowany po raporcie dobowym)"));
    grid->addWidget(QLMLabel12, 4, 0);
    // One choice a line, because the text of the second is long.
    grid->addLayout(Choices({QLMRadioButtonContinuousNumbering, QLMRadioButtonDailyNumbering}, 1), 4, 1);
    QLMLabel15 = CreatorLabel(
        QLMPanel1, QStringLiteral("QLMLabel15"),
        QStringLiteral("WAŻNE! Wybór sposobu numeracji paragonów jest operacją nieodwracalną. Nieprawidłowa "
                       "konfiguracja może powodować błędy podczas współpracy drukarki fiskalnej z programem "
                       "sprzedażowym."),
        9);
    QLMLabel15->setWordWrap(true);
    grid->addWidget(QLMLabel15, 5, 0, 1, 2);

    QLMLabel1 = RowLabel(QLMPanel1, QStringLiteral("QLMLabel1"), QStringLiteral("Sposób użytkowania kasy:"));
    QLMRadioButtonInstalledDevice =
        Radio(QLMPanel1, QStringLiteral("QLMRadioButtonInstalledDevice"), QStringLiteral("Stała"));
    QLMRadioButtonReservedDevice =
        Radio(QLMPanel1, QStringLiteral("QLMRadioButtonReservedDevice"), QStringLiteral("Rezerwowa"));
    QLMRadioButtonMobileDevice =
        Radio(QLMPanel1, QStringLiteral("QLMRadioButtonMobileDevice"), QStringLiteral("Mobilna"));
    QLMRadioButtonOtherDevice =
        Radio(QLMPanel1, QStringLiteral("QLMRadioButtonOtherDevice"), QStringLiteral("Inna"));
    grid->addWidget(QLMLabel1, 6, 0);
    grid->addLayout(Choices({QLMRadioButtonInstalledDevice, QLMRadioButtonReservedDevice,
                             QLMRadioButtonMobileDevice, QLMRadioButtonOtherDevice}),
                    6, 1);

    QLMLabel3 = RowLabel(QLMPanel1, QStringLiteral("QLMLabel3"), QStringLiteral("Typ własności kasy:"));
    QLMRadioButtonOwn = Radio(QLMPanel1, QStringLiteral("QLMRadioButtonOwn"), QStringLiteral("Własna"));
    QLMRadioButtonLeaseholded =
        Radio(QLMPanel1, QStringLiteral("QLMRadioButtonLeaseholded"), QStringLiteral("Dzierżawiona"));
    QLMRadioButtonLeased =
        Radio(QLMPanel1, QStringLiteral("QLMRadioButtonLeased"), QStringLiteral("Leasing"));
    QLMRadioButtonRented =
        Radio(QLMPanel1, QStringLiteral("QLMRadioButtonRented"), QStringLiteral("Wynajem"));
    QLMRadioButtonOther = Radio(QLMPanel1, QStringLiteral("QLMRadioButtonOther"), QStringLiteral("Inna"));
    // The two "Inna" are heard with their rows.
    QLMRadioButtonOtherDevice->setAccessibleName(QStringLiteral("Inny sposób użytkowania kasy"));
    QLMRadioButtonOther->setAccessibleName(QStringLiteral("Inny typ własności kasy"));
    grid->addWidget(QLMLabel3, 7, 0);
    grid->addLayout(Choices({QLMRadioButtonOwn, QLMRadioButtonLeaseholded, QLMRadioButtonLeased,
                             QLMRadioButtonRented, QLMRadioButtonOther},
                            3),
                    7, 1);

    QLMButtonSetInspectionDate = IconButton(
        QLMPanel1, QStringLiteral("QLMButtonSetInspectionDate"), QStringLiteral("QLMImageSetInspectionDate"),
        QStringLiteral("QLMLabelSetInspectionDate"), QLMImageSetInspectionDate, QLMLabelSetInspectionDate);
    QLMLabelSetInspectionDate->SetText(QStringLiteral("USTAW POWIADOMIENIE O\u00A0PRZEGLĄDZIE"));
    // The big buttons are heard by the captions they show.
    QLMButtonSetInspectionDate->setAccessibleName(QLMLabelSetInspectionDate->Text().simplified());
    QLMImageSetInspectionDate->SetSVGText(
        CreatorResourceText(QStringLiteral(":/creator/SummaryInspection.svg")));
    QLMButtonStartFiscalization =
        IconButton(QLMPanel1, QStringLiteral("QLMButtonStartFiscalization"), QStringLiteral("QLMImage1"),
                   QStringLiteral("QLMLabelStartFiscalization"), QLMImage1, QLMLabelStartFiscalization);
    auto *buttons = new QHBoxLayout;
    // The gap goes with the inspection button: hidden, the start button alone is centred.
    buttons->setSpacing(20);
    buttons->addStretch();
    buttons->addWidget(QLMButtonSetInspectionDate);
    buttons->addWidget(QLMButtonStartFiscalization);
    buttons->addStretch();
    // Row 8 is an empty gap of at least 12 pixels, and row 9 takes the spare height, which keeps
    // the two big buttons at the bottom of the panel when it is taller than its rows.
    grid->setRowMinimumHeight(8, 12);
    grid->addLayout(buttons, 10, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(9, 1);
    // Tab goes as the page reads: the rows from the top, the two big buttons, then the step's own buttons
    // (made by the base before these rows).
    const QList<QWidget *> reading = {QLMRadioButtonFirstFiscalization,
                                      QLMRadioButtonNextFiscalization,
                                      QLMEditFileNumber,
                                      QLMRadioButtonContinuousNumbering,
                                      QLMRadioButtonDailyNumbering,
                                      QLMRadioButtonInstalledDevice,
                                      QLMRadioButtonReservedDevice,
                                      QLMRadioButtonMobileDevice,
                                      QLMRadioButtonOtherDevice,
                                      QLMRadioButtonOwn,
                                      QLMRadioButtonLeaseholded,
                                      QLMRadioButtonLeased,
                                      QLMRadioButtonRented,
                                      QLMRadioButtonOther,
                                      QLMButtonSetInspectionDate,
                                      QLMButtonStartFiscalization,
                                      QLMButtonBack,
                                      QLMButtonSend,
                                      QLMButtonNext};
    // Each call puts one widget right after its predecessor, so the 19 widgets need 18 calls, made
    // from the top down. A new control has to be added to the list at its place on the page.
    for (qsizetype i = 0; i + 1 < reading.size(); ++i)
        setTabOrder(reading[i], reading[i + 1]);
    connect(QLMButtonSetInspectionDate, &QAbstractButton::clicked, this,
            [this] { QLMButtonSetInspectionDateClick(); });
    connect(QLMButtonStartFiscalization, &QAbstractButton::clicked, this,
            [this] { QLMButtonStartFiscalizationClick(); });

    // The positions are fixed: the first group is the fiscalization type, and the getters read
    // indexes 1, 2 and 3 for numbering, use and ownership. The order inside a group counts too,
    // since CheckedChoice turns a button's place into the enumeration's number. Inserting or
    // moving an entry changes what the getters return.
    FGroups = {{QLMRadioButtonFirstFiscalization, QLMRadioButtonNextFiscalization},
               {QLMRadioButtonContinuousNumbering, QLMRadioButtonDailyNumbering},
               {QLMRadioButtonInstalledDevice, QLMRadioButtonReservedDevice, QLMRadioButtonMobileDevice,
                QLMRadioButtonOtherDevice},
               {QLMRadioButtonOwn, QLMRadioButtonLeaseholded, QLMRadioButtonLeased, QLMRadioButtonRented,
                QLMRadioButtonOther}};
    for (const QList<TQLMRadioButton *> &group : std::as_const(FGroups))
        MakeGroup(group);
    // Both buttons of the type are watched, so the number's edit also follows changes made by the
    // program, such as those of TransferData and LoadData.
    for (TQLMRadioButton *radio : FGroups.first())
        connect(radio, &QAbstractButton::toggled, this, [this] { FiscalizationTypeChange(); });
    // textEdited comes from the user's typing, not from setText or clear, so filling the edit by
    // the program does not mark the step as modified.
    connect(QLMEditFileNumber, &QLineEdit::textEdited, this, [this] { FModified = true; });

    CheckDefaults();
    // Called directly so that the edit's state is right from the start and does not depend on a
    // toggled signal having come.
    FiscalizationTypeChange();
}

// Replaces Qt's automatic exclusivity, which is switched off in Radio. A group can thus be emptied
// by the program, while a user's click still leaves exactly one button checked.
void TFiscalizationSummaryFrame::MakeGroup(const QList<TQLMRadioButton *> &Group)
{
    for (TQLMRadioButton *radio : Group) {
        // Unchecking the others makes them emit toggled(false), which returns at once, so the
        // handlers do not call each other in a circle. The handler works for a click and for
        // setChecked alike.
        connect(radio, &QAbstractButton::toggled, this, [Group, radio](bool on) {
            if (!on)
                return;
            for (TQLMRadioButton *other : Group)
                if (other != radio)
                    other->setChecked(false);
        });
        // A click on the checked button keeps it checked, as a radio button does.
        connect(radio, &QAbstractButton::clicked, this, [this, radio] {
            // Without automatic exclusivity a click on a checked button first unchecks it; clicked
            // comes after that and checks it again. setChecked does not emit clicked, so FModified
            // is set here by clicks and not by defaults or loaded data.
            radio->setChecked(true);
            FModified = true;
        });
    }
}

QList<TQLMRadioButton *> TFiscalizationSummaryFrame::RadioButtons() const
{
    QList<TQLMRadioButton *> all;
    for (const QList<TQLMRadioButton *> &group : FGroups)
        all += group;
    return all;
}

// The groups are emptied first and one button of each is checked after that. The getters then
// return 1 for numbering, use and ownership.
void TFiscalizationSummaryFrame::CheckDefaults()
{
    for (TQLMRadioButton *radio : RadioButtons())
        radio->setChecked(false);
    for (TQLMRadioButton *radio : {QLMRadioButtonFirstFiscalization, QLMRadioButtonContinuousNumbering,
                                   QLMRadioButtonInstalledDevice, QLMRadioButtonOwn})
        radio->setChecked(true);
}

// The base handles the event first, because the height below is measured from the position of the
// Back button.
void TFiscalizationSummaryFrame::resizeEvent(QResizeEvent *Event)
{
    TFiscalizationStepBasicFrame::resizeEvent(Event);
    // The area starts at y 86 and ends 8 pixels above the Back button. With the button at y 500 it
    // is 406 high and ends at 492; with the button above y 94 the difference is negative and the
    // height becomes 0. The width leaves 20 pixels on both sides, so 800 gives 760.
    PanelScroll->setGeometry(20, 86, width() - 40, std::max(0, QLMButtonBack->y() - 86 - 8));
}

// The pages are just remembered here; TransferData reads the texts at the time it is called, so
// later typing in those pages is still picked up.
void TFiscalizationSummaryFrame::SetSteps(QWidget *HeaderTextFrame, QWidget *HeaderContentsFrame,
                                          TFiscalizationServiceFrame *ServiceFrame)
{
    FHeaderTextFrame = HeaderTextFrame;
    FHeaderContentsFrame = HeaderContentsFrame;
    FServiceFrame = ServiceFrame;
}

// Brings the taxpayer's data over from the earlier pages and starts the fiscalization type afresh.
// The numbering, use and ownership choices are left as they are.
void TFiscalizationSummaryFrame::TransferData()
{
    // The tax id's edit is found by its object name, so it must stay "NIP" in that page. When the
    // page or the edit is missing, the label keeps its previous text.
    if (FHeaderTextFrame)
        if (auto *nip = FHeaderTextFrame->findChild<QLineEdit *>(QStringLiteral("NIP")))
            MerchantNIP->SetText(nip->text());
    // The name comes from a callback, not from the page's widgets; without the callback the label
    // is left unchanged.
    if (FHeaderContentsFrame && FMerchantNameSource)
        MerchantName->SetText(FMerchantNameSource());
    // If the repeated fiscalization was chosen, this unchecks it through the group's handler, and
    // the toggled signal disables the number's edit, which is then emptied.
    QLMRadioButtonFirstFiscalization->setChecked(true);
    QLMEditFileNumber->clear();
}

// The number belongs to a repeated fiscalization, so its edit is enabled for that choice alone.
// Switching the type does not erase a number already typed; TransferData and ClearData do that.
void TFiscalizationSummaryFrame::FiscalizationTypeChange()
{
    QLMEditFileNumberBackground->setEnabled(QLMRadioButtonNextFiscalization->isChecked());
}

void TFiscalizationSummaryFrame::SetCreatorMode(TCreatorMode Value)
{
    // The base call has to stay first: ShowStartButton takes the mode from FCreatorMode, which
    // this override does not set itself.
    TFiscalizationStepBasicFrame::SetCreatorMode(Value);
    ShowStartButton();
}

// Gives the start button the caption and icon of the mode. It is called on a change of mode and
// after a translation, so it must set everything anew and not rely on what the button showed
// before.
void TFiscalizationSummaryFrame::ShowStartButton()
{
    QString caption;
    QString icon;
    switch (FCreatorMode) {
    case TCreatorMode::Training:
        caption = rstrStartTraining;
        icon = QStringLiteral(":/creator/SummaryTraining.svg");
        break;
    case TCreatorMode::Offline:
        caption = rstrStartSaveData;
        icon = QStringLiteral(":/creator/SummarySave.svg");
        break;
    case TCreatorMode::Fiscalization:
        caption = rstrStartFiscalization;
        icon = QStringLiteral(":/creator/SummaryFiscalize.svg");
        break;
    // For any other mode the buttons keep their present look, including the visibility of the
    // inspection button.
    default:
        return;
    }
    // Offline there is no inspection to set; the start button alone stands in the middle of the panel.
    QLMButtonSetInspectionDate->setVisible(FCreatorMode != TCreatorMode::Offline);
    QLMLabelStartFiscalization->SetText(
        QString(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // simplified() joins the caption's two lines with a single space, so a screen reader gets
    // "AKTYWUJ TRYB SZKOLENIOWY" as one phrase.
    QLMButtonStartFiscalization->setAccessibleName(QLMLabelStartFiscalization->Text().simplified());
    QLMImage1->SetSVGText(Recolored(CreatorResourceText(icon), StepBackground->Theme()));
}

// The title and the start caption are put back from their variables. The caption depends on the
// mode, so it goes through ShowStartButton.
void TFiscalizationSummaryFrame::AfterTranslation()
{
    TFiscalizationStepBasicFrame::AfterTranslation();
    StepTitle->SetText(rstrSummaryTitle);
    ShowStartButton();
}

void TFiscalizationSummaryFrame::QLMButtonSetInspectionDateClick()
{
    if (FOnSetInspectionDateClick)
        FOnSetInspectionDateClick(QLMButtonSetInspectionDate);
}

// Offline the button saves the data and nothing is asked of the device. In the other modes the
// device's status is read first and the start handler is called after it. The step is not marked
// as completed here; that waits for SetFiscalizationDone.
void TFiscalizationSummaryFrame::QLMButtonStartFiscalizationClick()
{
    // The save handler gets the frame as its sender, the start handler below gets the button; code
    // that casts the sender has to know the difference.
    if (FCreatorMode == TCreatorMode::Offline) {
        if (FOnSaveDataClick)
            FOnSaveDataClick(this);
        return;
    }
    if (!FOnStartFiscalization)
        return;
    // The guard is a local object, so it lasts through both the status read and the start handler.
    // When it cannot be obtained, the click is dropped without a message.
    TBusyGuard busy;
    if (!busy)
        return;
    // The main window's status line shows the device as it is now; a failure is not shown.
    if (MainForm && MainForm->MainFrame)
        MainForm->MainFrame->ReadSUBStatus(nullptr, false, true);
    // Called whatever the status read gave, since its result is not used.
    FOnStartFiscalization(QLMButtonStartFiscalization);
}

// Gives 1 for continuous and 2 for daily numbering. After loading a file that leaves the group
// without a choice it gives 0, so callers must be ready for that value; the same holds for the two
// getters below.
TFiscalizationNumberingType TFiscalizationSummaryFrame::GetNumberingType() const
{
    return static_cast<TFiscalizationNumberingType>(CheckedChoice(FGroups[1]));
}

TFiscalizationUseType TFiscalizationSummaryFrame::GetUseType() const
{
    return static_cast<TFiscalizationUseType>(CheckedChoice(FGroups[2]));
}

// For example, with the fourth button of the group, QLMRadioButtonRented, checked, the value is 4.
TFiscalizationOwnershipType TFiscalizationSummaryFrame::GetOwnershipType() const
{
    return static_cast<TFiscalizationOwnershipType>(CheckedChoice(FGroups[3]));
}

// Takes the outcome of the start. The flag is stored before CheckData, which reads it, and the
// handler is called last, so it finds the step's state already updated. The handler is also called
// when Done is false.
void TFiscalizationSummaryFrame::SetFiscalizationDone(bool Done)
{
    FFiscalizationStarted = Done;
    CheckData();
    if (FOnIsCompletedChange)
        FOnIsCompletedChange(this);
}

void TFiscalizationSummaryFrame::Uncomplete()
{
    TFiscalizationStepBasicFrame::Uncomplete();
    // Without this the next CheckData would mark the step as completed again.
    FFiscalizationStarted = false;
}

// The step counts as prepared whatever is chosen or typed, because no field is examined here.
// Completion depends on the started flag alone.
void TFiscalizationSummaryFrame::CheckData()
{
    SetIsPrepared(true);
    SetIsCompleted(FFiscalizationStarted);
}

void TFiscalizationSummaryFrame::ClearData()
{
    // The prepared and completed flags and the started flag keep their values.
    MerchantName->SetText(QString());
    MerchantNIP->SetText(QString());
    CheckDefaults();
    QLMEditFileNumber->clear();
    // The defaults and the emptied edit are the program's work, so the step counts as unmodified
    // again.
    FModified = false;
}

void TFiscalizationSummaryFrame::SaveData(TIniFile &IniFile, const QString &Section)
{
    SaveLabel(IniFile, Section, MerchantName);
    SaveLabel(IniFile, Section, MerchantNIP);
    // Every button is saved on its own, not the number of the choice, so a group without a choice
    // can be stored as well.
    for (TQLMRadioButton *radio : RadioButtons())
        SaveRadioButton(IniFile, Section, radio);
    SaveEdit(IniFile, Section, QLMEditFileNumber);
    TFiscalizationStepBasicFrame::SaveData(IniFile, Section);
}

void TFiscalizationSummaryFrame::LoadData(TIniFile &IniFile, const QString &Section)
{
    TFiscalizationStepBasicFrame::LoadData(IniFile, Section);
    LoadLabel(IniFile, Section, MerchantName);
    LoadLabel(IniFile, Section, MerchantNIP);
    // Read before any is set: checking one button of a group unchecks the others, so a later read of one of
    // those must not take the state a previous read left.
    const QList<TQLMRadioButton *> radios = RadioButtons();
    QList<bool> states;
    // A key that is missing from the file takes the button's present state, so an incomplete file
    // leaves such a button as it was before loading.
    for (TQLMRadioButton *radio : radios)
        states << IniFile.ReadBool(Section, radio->objectName(), radio->isChecked());
    // Unchecking goes first and touches no other button. A group whose buttons are all stored as
    // unchecked therefore ends up without a choice, and its getter gives 0.
    for (int i = 0; i < radios.size(); ++i)
        if (!states[i])
            radios[i]->setChecked(false);
    // Checking a button unchecks its neighbours, so if two of a group are marked, the later one
    // stays. With Own and Rented both true, Own is checked first and Rented then replaces it.
    for (int i = 0; i < radios.size(); ++i)
        if (states[i])
            radios[i]->setChecked(true);
    LoadEdit(IniFile, Section, QLMEditFileNumber);
    // Comes last so that the step's flags are set again once its fields are loaded, with
    // completion taken from FFiscalizationStarted.
    CheckData();
}
