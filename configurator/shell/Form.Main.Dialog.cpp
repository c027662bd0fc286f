/*
 * Runs one in-window dialog panel that serves notices, questions, text entry, lists and progress
 * by showing and hiding a fixed set of controls. A request clears what the previous one stored,
 * sets texts and parts, then sizes the panel with AdjustDialog and shows it with OpenDialog.
 * Questions and entries do not wait: the answer comes later from a button click, which closes the
 * panel and then runs the stored callback. Progress works the other way round: the operation keeps
 * running, and each update processes events and hands back the flag that the close button sets.
 */
#include "Form.Main.Dialog.h"

#include <QValidator>

#include "Common.Conversions.h"
#include "Form.Main.Busy.h"
#include "SVGImages.SVGTexts.h"

#include <QAccessible>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>

// These texts are mutable and are read again whenever a dialog is set up, so a changed value shows
// from the next dialog on, while one already open keeps the old wording.
QString rstrInformation = QStringLiteral("INFORMACJA");
QString rstrWarning = QStringLiteral("UWAGA!");
QString rstrError = QStringLiteral("BŁĄD!");
QString rstrQuestion = QStringLiteral("POTWIERDŹ");
QString rstrDialogButtonYesCaption = QStringLiteral("TAK");
QString rstrDialogButtonNoCaption = QStringLiteral("NIE");
QString rstrDialogButtonOKCaption = QStringLiteral("OK");
QString rstrDialogButtonCancelCaption = QStringLiteral("ANULUJ");
QString rstrInterruptedByUser = QStringLiteral("Operacja została przerwana przez użytkownika.");
QString rstrDialogRevealCaption = QStringLiteral("POKAŻ");
QString rstrDialogConcealCaption = QStringLiteral("UKRYJ");
QString rstrDialogIconInformation = QStringLiteral("Informacja");
QString rstrDialogIconWarning = QStringLiteral("Ostrzeżenie");
QString rstrDialogIconError = QStringLiteral("Błąd");
QString rstrDialogIconQuestion = QStringLiteral("Pytanie");

// The icons live in a static library; without this call the linker may drop them.
static void InitShellResources()
{
    // Q_INIT_RESOURCE does not work inside a namespace, so this helper has to stay outside the
    // anonymous one below.
    Q_INIT_RESOURCE(ShellIcons);
}

namespace {

constexpr int PanelWidth = 560;
constexpr int CaptionHeight = 40;
constexpr int Margin = 20; // left of the kind icon; every gap of the layout equals it
constexpr int IconSize = 34;
constexpr int EditHeight = 40;
constexpr int RevealWidth = 90;
constexpr int ProgressHeight = 36;
constexpr int ListRowHeight = 31;
constexpr int ButtonWidth = 130;
constexpr int ButtonHeight = 30;
constexpr int ButtonGap = 10;

QString ShellIcon(const QString &name)
{
    // The static initialiser registers the resources once, before the first file below is opened.
    static const bool initialised = (InitShellResources(), true);
    Q_UNUSED(initialised);
    // The pictures are built into the program and never change: each is read once (the dialog sets its
    // icon again for every message and every refresh's progress).
    static QHash<QString, QString> read;
    if (const auto known = read.constFind(name); known != read.constEnd())
        return *known;
    QFile file(QStringLiteral(":/shell/") + name + QStringLiteral(".svg"));
    // A picture that cannot be opened gives an empty text and is not stored, so the next request
    // tries the file again.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return *read.insert(name, QString::fromUtf8(file.readAll()));
}

TQLMButton *MakeButton(QWidget *parent, const QString &name)
{
    auto *button = new TQLMButton(parent);
    button->setObjectName(name);
    button->resize(ButtonWidth, ButtonHeight);
    return button;
}

} // namespace

QString DialogIconInfo()
{
    return ShellIcon(QStringLiteral("dialog-info"));
}

QString DialogIconWarning()
{
    return ShellIcon(QStringLiteral("dialog-warning"));
}

QString DialogIconError()
{
    return ShellIcon(QStringLiteral("dialog-error"));
}

QString DialogIconQuestion()
{
    return ShellIcon(QStringLiteral("dialog-question"));
}

QString DialogIconClose()
{
    return QLMIconSVGText(QString::fromLatin1(QLMIcon::SysClose));
}

// Creates every control once. Left edges and widths are final here, while the parts placed at y 0
// get their real position from AdjustDialog before each showing. Fog may be null; the panel then
// neither covers its surroundings nor centres itself.
TDialogPanel::TDialogPanel(QWidget *parent, TRectangle *Fog) : TQLMPanel(parent), FFog(Fog)
{
    setObjectName(QStringLiteral("QLMPanelDialog"));
    SetColorType(QLMBackgroundColors);
    // An outline keeps the panel apart from the fog in the dark theme, where both are navy.
    SetStrokeColor({QLMGrayBlue, QLMGray});
    SetCornerRadius({5, 5});
    resize(PanelWidth, 300);
    // A dialog for screen readers, named by its caption.
    SetAccessibleRole(this, QAccessible::Dialog);

    QLMPanelCaption = new TQLMPanel(this);
    QLMPanelCaption->setObjectName(QStringLiteral("QLMPanelCaption"));
    // The caption bar keeps one look in both themes: it opts out of theme changes, and both
    // entries of its colour pairs are equal.
    QLMPanelCaption->SetCanChangeTheme(false);
    QLMPanelCaption->SetFillColor({QLMGrayBlue, QLMGrayBlue});
    QLMPanelCaption->SetStrokeColor({QLMGrayBlue, QLMGrayBlue});
    QLMPanelCaption->SetCornerRadius({0, 0});
    QLMPanelCaption->setGeometry(0, 0, PanelWidth, CaptionHeight);

    QLMLabelDialogCaption = new TQLMLabel(QLMPanelCaption);
    QLMLabelDialogCaption->setObjectName(QStringLiteral("QLMLabelDialogCaption"));
    QLMLabelDialogCaption->SetCanChangeTheme(false);
    QLMLabelDialogCaption->SetTextColor(QLMWhiteOrWhiteTextColor);
    QLMLabelDialogCaption->setFont(QLMFont(15, true));
    // Leaves room for the close button: the label is 560 - 40 - 30 = 490 wide and ends at x 510,
    // while the button starts at 525.
    QLMLabelDialogCaption->setGeometry(Margin, 0, PanelWidth - 2 * Margin - 30, CaptionHeight);

    QLMButtonCloseDialog = new TQLMButton(QLMPanelCaption);
    QLMButtonCloseDialog->setObjectName(QStringLiteral("QLMButtonCloseDialog"));
    QLMButtonCloseDialog->SetCanChangeTheme(false);
    QLMButtonCloseDialog->SetIsFilled(false);
    QLMButtonCloseDialog->SetShadowEffect(false);
    QLMButtonCloseDialog->SetOutlineColor({QLMGrayBlue, QLMGrayBlue});
    // White like its cross: the focus ring of an outline button takes this colour.
    QLMButtonCloseDialog->SetColor({QLMWhite, QLMWhite});
    // The button shows only a picture, so a screen reader has no other text to read for it.
    QLMButtonCloseDialog->setAccessibleName(rstrSysButtonClose);
    QLMButtonCloseDialog->setGeometry(PanelWidth - 35, 5, 30, 30);
    QLMImageCloseDialog = new TQLMImage(QLMButtonCloseDialog);
    QLMImageCloseDialog->setObjectName(QStringLiteral("QLMImageCloseDialog"));
    QLMImageCloseDialog->SetCanChangeColor(false);
    QLMImageCloseDialog->SetHitTest(false);
    QLMImageCloseDialog->setGeometry(8, 8, 14, 14);
    QLMImageCloseDialog->SetSVGText(DialogIconClose());

    QLMImageDialogType = new TQLMImage(this);
    QLMImageDialogType->setObjectName(QStringLiteral("QLMImageDialogType"));
    QLMImageDialogType->setGeometry(Margin, CaptionHeight + Margin, IconSize, IconSize);

    QLMLabelDialogText = new TQLMLabel(this);
    QLMLabelDialogText->setObjectName(QStringLiteral("QLMLabelDialogText"));
    QLMLabelDialogText->SetColorType(QLMWhiteOrBlack);
    QLMLabelDialogText->setFont(QLMFont(15, true));
    QLMLabelDialogText->move(Margin, 0);

    QLMLabelDialogDetails = new TQLMLabel(this);
    QLMLabelDialogDetails->setObjectName(QStringLiteral("QLMLabelDialogDetails"));
    QLMLabelDialogDetails->SetColorType(QLMWhiteOrBlack);
    QLMLabelDialogDetails->setFont(QLMFont(13));
    QLMLabelDialogDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QLMLabelDialogDetails->move(Margin, 0);

    QLMPanelDialogEditBackground = new TQLMEditBackground(this);
    QLMPanelDialogEditBackground->setObjectName(QStringLiteral("QLMPanelDialogEditBackground"));
    QLMPanelDialogEditBackground->setGeometry(Margin, 0, PanelWidth - 2 * Margin, EditHeight);
    QLMPanelDialogEdit = new QLineEdit(QLMPanelDialogEditBackground);
    QLMPanelDialogEdit->setObjectName(QStringLiteral("QLMPanelDialogEdit"));
    QLMPanelDialogEdit->setGeometry(QLMPanelDialogEditBackground->rect().adjusted(2, 2, -2, -2));
    QLMPanelDialogEditBackground->SetEdit(QLMPanelDialogEdit);
    QLMButtonDialogReveal = new TQLMButton(QLMPanelDialogEditBackground);
    QLMButtonDialogReveal->setObjectName(QStringLiteral("QLMButtonDialogReveal"));
    QLMButtonDialogReveal->SetShadowEffect(false);
    QLMButtonDialogReveal->hide();
    // A toggle: a field in normal echo mode becomes masked, a masked one becomes readable. The
    // mode of the field is the only state, so button and field cannot disagree.
    connect(QLMButtonDialogReveal, &QAbstractButton::clicked, this,
            [this] { SetEntryMasked(QLMPanelDialogEdit->echoMode() == QLineEdit::Normal); });

    QLMDialogProgressBar = new TQLMProgressBar(this);
    QLMDialogProgressBar->setObjectName(QStringLiteral("QLMDialogProgressBar"));
    QLMDialogProgressBar->setGeometry(Margin, 0, PanelWidth - 2 * Margin, ProgressHeight);

    QLMPanelDialogListBackground = new TQLMListBoxBackground(this);
    QLMPanelDialogListBackground->setObjectName(QStringLiteral("QLMPanelDialogListBackground"));
    QLMPanelDialogListBackground->setGeometry(Margin, 0, PanelWidth - 2 * Margin, 100);
    QLMPanelDialogList = new TListBox(QLMPanelDialogListBackground);
    QLMPanelDialogList->setObjectName(QStringLiteral("QLMPanelDialogList"));
    QLMPanelDialogList->SetItemHeight(ListRowHeight);
    QLMPanelDialogList->setUniformItemSizes(true);
    QLMPanelDialogListBackground->SetListBox(QLMPanelDialogList);
    // The handler stays connected for every kind of list; the flag lets a row reach the entry
    // field only while SelectOrReadString's request is open.
    QLMPanelDialogListBackground->SetListBoxChange([this](QObject *) {
        if (FListToEdit)
            QLMPanelDialogListToEdit();
    });

    QLMButtonDialogYes = MakeButton(this, QStringLiteral("QLMButtonDialogYes"));
    QLMButtonDialogNo = MakeButton(this, QStringLiteral("QLMButtonDialogNo"));
    QLMButtonDialogOK = MakeButton(this, QStringLiteral("QLMButtonDialogOK"));
    QLMButtonDialogOK->SetText(rstrDialogButtonOKCaption);

    // Tab goes from the entry field and the list to the answers; the close button comes last.
    QWidget::setTabOrder(QLMPanelDialogEdit, QLMPanelDialogList);
    QWidget::setTabOrder(QLMPanelDialogList, QLMButtonDialogYes);
    QWidget::setTabOrder(QLMButtonDialogYes, QLMButtonDialogNo);
    QWidget::setTabOrder(QLMButtonDialogNo, QLMButtonDialogOK);
    QWidget::setTabOrder(QLMButtonDialogOK, QLMButtonCloseDialog);

    // The cross and OK share one handler. Closing a question by the cross therefore answers
    // neither Yes nor No: the stored callbacks are dropped without being called.
    connect(QLMButtonCloseDialog, &QAbstractButton::clicked, this, [this] { QLMButtonCloseDialogClick(); });
    connect(QLMButtonDialogOK, &QAbstractButton::clicked, this, [this] { QLMButtonCloseDialogClick(); });
    connect(QLMButtonDialogYes, &QAbstractButton::clicked, this, [this] { QLMButtonDialogYesClick(); });
    connect(QLMButtonDialogNo, &QAbstractButton::clicked, this, [this] { QLMButtonDialogNoClick(); });

    hide();
}

void TDialogPanel::SetIcon(TKind Kind)
{
    FIconKind = Kind;
    QString svg;
    QString name;
    switch (Kind) {
    case KindInfo:
        svg = DialogIconInfo();
        name = rstrDialogIconInformation;
        break;
    case KindWarning:
        svg = DialogIconWarning();
        name = rstrDialogIconWarning;
        break;
    case KindError:
        svg = DialogIconError();
        name = rstrDialogIconError;
        break;
    case KindQuestion:
        svg = DialogIconQuestion();
        name = rstrDialogIconQuestion;
        break;
    }
    // The picture is adapted to the theme in force now, because a later theme change only
    // recolours what the image already holds.
    QLMImageDialogType->SetSVGText(Recolored(svg, Theme()));
    QLMImageDialogType->setAccessibleName(name);
}

void TDialogPanel::SetCaption(const QString &Caption)
{
    QLMLabelDialogCaption->SetText(Caption);
    setAccessibleName(Caption.trimmed());
}

void TDialogPanel::SetMainText(const QString &Text)
{
    QLMLabelDialogText->SetText(Text);
    setAccessibleDescription(Text.trimmed());
}

void TDialogPanel::SetPromptName(const QString &Prompt)
{
    // A prompt may hold line breaks; a name is one line without blanks at its ends.
    const QString name = Prompt.simplified();
    QLMPanelDialogEdit->setAccessibleName(name);
    QLMPanelDialogList->setAccessibleName(name);
}

void TDialogPanel::ClearCallbacks()
{
    // All callbacks go together, since one request sets only its own and Yes would run any left
    // from an earlier one. The list flag belongs to the same request: left on, a plain list would
    // write its rows into the entry field.
    FOnDialogYes = nullptr;
    FOnDialogNo = nullptr;
    FOnDialogRead = nullptr;
    FOnDialogSelect = nullptr;
    FOnDialogSelectString = nullptr;
    FOnGetIndexesMethod = nullptr;
    FListToEdit = false;
}

void TDialogPanel::PrepareDialog(const QString &Caption, const QString &Info, const QString &Details,
                                 bool HideButtons)
{
    // A new request replaces the one shown, with everything it stored.
    ClearCallbacks();
    SetCaption(Caption);
    SetMainText(Info);
    // The label's left edge is taken four times: 560 - 4 * 20 = 480 pixels for the details. The
    // breaks are put into the text itself because AdjustDialog keeps the label's own word wrap
    // off.
    const double wrapWidth = width() - 4 * QLMLabelDialogDetails->x();
    QLMLabelDialogDetails->SetText(
        TConverter::StrSplitted(Details, QFontMetricsF(QLMLabelDialogDetails->font()), wrapWidth));
    QLMPanelDialogEditBackground->hide();
    QLMPanelDialogListBackground->hide();
    QLMDialogProgressBar->hide();
    QLMButtonCloseDialog->show();
    QLMButtonDialogYes->hide();
    QLMButtonDialogNo->hide();
    QLMButtonDialogOK->SetText(rstrDialogButtonOKCaption);
    QLMButtonDialogOK->setVisible(!HideButtons);
    AdjustDialog();
}

void TDialogPanel::ShowInfo(const QString &Info, const QString &Details, bool HideButtons)
{
    SetIcon(KindInfo);
    PrepareDialog(rstrInformation, Info, Details, HideButtons);
    OpenDialog();
}

void TDialogPanel::ShowWarning(const QString &Warning, const QString &Details, bool HideButtons)
{
    SetIcon(KindWarning);
    PrepareDialog(rstrWarning, Warning, Details, HideButtons);
    OpenDialog();
}

void TDialogPanel::ShowWarning(const QString &Message)
{
    ShowWarning(Message, QString(), false);
}

void TDialogPanel::ShowError(const QString &Error, const QString &Details, bool HideButtons)
{
    SetIcon(KindError);
    PrepareDialog(rstrError, Error, Details, HideButtons);
    OpenDialog();
}

void TDialogPanel::HideInfo()
{
    // Stored callbacks stay in place here; the next request clears them before it stores its own.
    CloseDialog();
}

void TDialogPanel::ShowQuestion(const QString &Question, const QString &Details, TDialogMethod OnYesMethod,
                                TDialogMethod OnNoMethod)
{
    SetIcon(KindQuestion);
    // Passing true hides OK, so that Yes and No are the only answers. The callbacks have to be
    // stored after this call, which clears them.
    PrepareDialog(rstrQuestion, Question, Details, true);
    QLMButtonDialogYes->SetText(rstrDialogButtonYesCaption);
    QLMButtonDialogYes->show();
    QLMButtonDialogNo->SetText(rstrDialogButtonNoCaption);
    QLMButtonDialogNo->show();
    FOnDialogYes = std::move(OnYesMethod);
    FOnDialogNo = std::move(OnNoMethod);
    // PrepareDialog sized the panel with no button showing. This second pass adds the answer row,
    // 30 for the buttons and 20 for the gap below them.
    AdjustDialog();
    OpenDialog();
}

void TDialogPanel::PrepareInput(const QString &Caption, const QString &Text, const QString &Details)
{
    ClearCallbacks();
    // An entry takes any text unless its caller restricts it again (ReadString's caller may).
    if (const QValidator *validator = QLMPanelDialogEdit->validator()) {
        // Detached first, then deleted only if the field is its parent; a validator that belongs
        // to another object is left to that owner.
        QLMPanelDialogEdit->setValidator(nullptr);
        if (validator->parent() == QLMPanelDialogEdit)
            delete validator;
    }
    SetIcon(KindQuestion);
    SetCaption(Caption);
    // Prompts are not wrapped; they break only where they hold line breaks.
    SetMainText(Text);
    QLMLabelDialogDetails->SetText(Details);
    // The field and the list have no caption of their own, so they are named by whichever of the
    // two prompt texts the caller filled.
    SetPromptName(Text.isEmpty() ? Details : Text);
    // Undoes the masking of an earlier secret entry, which would otherwise carry over to the next
    // plain one.
    SetEntryMasked(false);
    QLMButtonDialogReveal->hide();
    QLMPanelDialogEditBackground->hide();
    QLMPanelDialogListBackground->hide();
    QLMDialogProgressBar->hide();
    QLMButtonCloseDialog->show();
    QLMButtonDialogYes->SetText(rstrDialogButtonOKCaption);
    QLMButtonDialogYes->show();
    QLMButtonDialogNo->SetText(rstrDialogButtonCancelCaption);
    QLMButtonDialogNo->show();
    QLMButtonDialogOK->hide();
}

void TDialogPanel::FillList(const QStringList &Items, bool CheckBoxes, int VisibleItemsCount)
{
    // Clearing and refilling moves the current row; with signals blocked, listeners do not take
    // that for a choice by the user.
    QLMPanelDialogList->blockSignals(true);
    QLMPanelDialogList->clear();
    QLMPanelDialogList->addItems(Items);
    if (CheckBoxes)
        for (int i = 0; i < QLMPanelDialogList->count(); ++i) {
            QListWidgetItem *item = QLMPanelDialogList->item(i);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    QLMPanelDialogList->SetShowCheckboxes(CheckBoxes);
    QLMPanelDialogListBackground->AdjustListBoxItems();
    // Through the view, so that taking the focus later does not select the first line by itself.
    QLMPanelDialogList->setCurrentIndex(QModelIndex());
    QLMPanelDialogList->blockSignals(false);
    // A screen reader gets the new rows, not the rows of the list shown before: Qt's list interface keeps
    // its row interfaces over a refill (their names read empty), so it is made anew.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(QLMPanelDialogList))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    QAccessibleEvent reorder(QLMPanelDialogList, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    // The list is as high as its rows up to the limit: 3 items with a limit of 5 give 3 * 31 + 8 =
    // 101 pixels, 20 items give 163. A negative limit counts as 0 and hides the list.
    const int rows = qMax(0, qMin(VisibleItemsCount, int(Items.size())));
    QLMPanelDialogListBackground->resize(QLMPanelDialogListBackground->width(), rows * ListRowHeight + 8);
    // An empty list is not shown: it would take the focus and the typed text with no line to show them.
    QLMPanelDialogListBackground->setVisible(rows > 0);
}

void TDialogPanel::SetEntryMasked(bool Masked)
{
    QLMPanelDialogEdit->setEchoMode(Masked ? QLineEdit::Password : QLineEdit::Normal);
    QLMButtonDialogReveal->SetText(Masked ? rstrDialogRevealCaption : rstrDialogConcealCaption);
}

void TDialogPanel::ReadString(const QString &Caption, const QString &Prompt, const QString &Default,
                              TOnDialogReadStr OnReadMethod, bool Secret)
{
    // The prompt goes in as details, so it appears in the smaller regular font; the empty main
    // text is hidden by AdjustDialog and the field takes its accessible name from the prompt.
    PrepareInput(Caption, QString(), Prompt);
    SetEntryMasked(Secret);
    QLMButtonDialogReveal->setVisible(Secret);
    QLMPanelDialogEdit->setText(Default);
    QLMPanelDialogEdit->setCursorPosition(Default.size());
    QLMPanelDialogEditBackground->show();
    FOnDialogRead = std::move(OnReadMethod);
    AdjustDialog();
    OpenDialog();
}

void TDialogPanel::SelectIndex(const QString &Caption, const QString &Prompt, const QStringList &Items,
                               int DefaultIndex, int VisibleItemsCount, TOnDialogGetInt OnSelectMethod)
{
    PrepareInput(Caption, Prompt, QString());
    FillList(Items, false, VisibleItemsCount);
    // A default outside the list, such as -1, leaves no row current. If the user then confirms
    // without choosing, the callback receives -1, so it must accept that value.
    if (DefaultIndex >= 0 && DefaultIndex < Items.size())
        QLMPanelDialogList->setCurrentRow(DefaultIndex);
    FOnDialogSelect = std::move(OnSelectMethod);
    AdjustDialog();
    OpenDialog();
}

void TDialogPanel::SelectOrReadString(const QString &Caption, const QString &Prompt, const QStringList &Items,
                                      const QString &DefaultString, int VisibleItemsCount,
                                      TOnDialogGetStr OnSelectMethod)
{
    PrepareInput(Caption, Prompt, QString());
    QLMPanelDialogEdit->setText(DefaultString);
    QLMPanelDialogEdit->setCursorPosition(DefaultString.size());
    QLMPanelDialogEditBackground->show();
    FillList(Items, false, VisibleItemsCount);
    const int defaultRow = Items.indexOf(DefaultString);
    if (defaultRow >= 0)
        QLMPanelDialogList->setCurrentRow(defaultRow);
    FOnDialogSelectString = std::move(OnSelectMethod);
    // Switched on only after the list is filled and the default row chosen, so this set-up does
    // not rewrite the entry text. From here on a chosen row replaces what was typed.
    FListToEdit = true;
    AdjustDialog();
    OpenDialog();
}

void TDialogPanel::GetCheckedIndexes(const QString &Caption, const QString &Prompt, const QStringList &Items,
                                     const QList<int> &CheckedIndexes, int VisibleItemsCount,
                                     TDialogGetIndexesMethod OnGetIndexesMethod)
{
    PrepareInput(Caption, Prompt, QString());
    FillList(Items, true, VisibleItemsCount);
    // An index outside the list finds no item and is skipped, and a repeated one just checks the
    // same row again.
    for (int index : CheckedIndexes)
        if (QListWidgetItem *item = QLMPanelDialogList->item(index))
            item->setCheckState(Qt::Checked);
    // Gives the keyboard a starting row. It does not affect the answer, which is built from the
    // check marks alone.
    if (!Items.isEmpty())
        QLMPanelDialogList->setCurrentRow(0);
    FOnGetIndexesMethod = std::move(OnGetIndexesMethod);
    AdjustDialog();
    OpenDialog();
}

void TDialogPanel::ShowProgressInfo(const QString &Caption, const QString &Info, int Min, int Max, int Pos)
{
    ClearCallbacks();
    SetIcon(KindInfo);
    SetCaption(Caption);
    SetMainText(Info);
    QLMLabelDialogDetails->SetText(QString());
    QLMButtonCloseDialog->show();
    QLMPanelDialogEditBackground->hide();
    QLMPanelDialogListBackground->hide();
    QLMDialogProgressBar->show();
    QLMButtonDialogYes->hide();
    QLMButtonDialogNo->hide();
    QLMButtonDialogOK->hide();
    // Cleared before the panel opens: a stop asked for during an earlier operation must not end
    // this one, while a click from now on has to count.
    FProgressInterrupted = false;
    AdjustDialog();
    OpenDialog();
    // This first update already processes events, so the user may click the cross during it. The
    // local copy is discarded, but the member keeps the request and the operation's next
    // UpdateProgressInfo call reports it.
    bool interrupted = false;
    UpdateProgressInfo(Info, Min, Max, Pos, interrupted);
}

void TDialogPanel::UpdateProgressInfo(const QString &Info, int Min, int Max, int Pos, bool &Interrupted)
{
    QLMDialogProgressBar->SetMin(Min);
    QLMDialogProgressBar->SetMax(Max);
    QLMDialogProgressBar->SetPos(Pos);
    // Only a changed text costs a new layout; a report that merely moves the bar skips measuring.
    // The panel is centred again only when the new text altered its height.
    if (QLMLabelDialogText->Text() != Info) {
        SetMainText(Info);
        const int oldHeight = height();
        AdjustDialog();
        if (height() != oldHeight && isVisible() && FFog)
            move((FFog->width() - width()) / 2, (FFog->height() - height()) / 2);
    }
    // Repaints the panel and lets a click on the cross arrive. A handler run from here that tries
    // to start a device operation is refused while the caller holds the busy guard.
    TBusyGuard::ProcessEvents();
    // Read after the events, so a click made just now is seen at once. The flag stays set until
    // the next ShowProgressInfo, so later calls report it too.
    Interrupted = FProgressInterrupted;
}

void TDialogPanel::HideProgressInfo()
{
    QLMDialogProgressBar->SetStepDelta(0);
    CloseDialog();
}

void TDialogPanel::InterruptProgress()
{
    // The panel goes first because the throw leaves this method for good: the caller's code after
    // the call does not run, and its cleanup must rest on destructors.
    HideProgressInfo();
    throw EInterruptedByUser(rstrInterruptedByUser);
}

bool TDialogPanel::ShowsProgress() const
{
    // Both tests are needed: closing hides the panel but not the bar inside it, so the bar alone
    // would still look shown after the operation ended.
    return isVisible() && !QLMDialogProgressBar->isHidden();
}

// Stacks the shown parts from top to bottom and fits the panel's height to them. Callers must set
// texts and visibility first and call this before OpenDialog, which centres by the resulting size.
// The first part starts at 60 + 34 + 20 = 114; a single text 20 high then puts the buttons at 154
// and makes the panel 204 high.
void TDialogPanel::AdjustDialog()
{
    const int gap = QLMImageDialogType->x();
    int y = QLMImageDialogType->y() + QLMImageDialogType->height() + gap;
    for (TQLMLabel *label : {QLMLabelDialogText, QLMLabelDialogDetails}) {
        // An empty text takes no room, not even its gap.
        if (label->Text().isEmpty()) {
            label->hide();
            continue;
        }
        // Switching the wrap off when it is off already would drop the label's measured size, and every
        // progress dialog would measure its texts anew.
        if (label->wordWrap())
            label->setWordWrap(false);
        label->adjustSize();
        label->move(label->x(), y);
        label->show();
        y += label->height() + gap;
    }
    // Uses isHidden, not isVisible: the panel itself is often still hidden at this point, and then
    // isVisible is false for all its children, even those meant to be shown.
    for (QWidget *part : std::initializer_list<QWidget *>{
             QLMPanelDialogEditBackground, QLMPanelDialogListBackground, QLMDialogProgressBar}) {
        if (part->isHidden())
            continue;
        part->move(part->x(), y);
        y += part->height() + gap;
    }
    // With the reveal button shown, the 520 wide background gives the field 2 to 426 and the
    // button 428 to 518; without it the field takes the full width less 2 on each side.
    QLMPanelDialogEdit->setGeometry(QLMPanelDialogEditBackground->rect().adjusted(
        2, 2, QLMButtonDialogReveal->isHidden() ? -2 : -RevealWidth - 4, -2));
    QLMButtonDialogReveal->setGeometry(QLMPanelDialogEditBackground->width() - RevealWidth - 2, 2,
                                       RevealWidth, QLMPanelDialogEditBackground->height() - 4);

    const bool anyButton =
        !QLMButtonDialogYes->isHidden() || !QLMButtonDialogNo->isHidden() || !QLMButtonDialogOK->isHidden();
    if (anyButton) {
        // Right-aligned on one line, in the order Yes, No, OK.
        int x = width() - gap;
        // Placed from the right edge inwards, hence the reversed list. For a question x starts at
        // 540: No lands at 410, then 10 is left free and Yes lands at 270. A hidden button uses no
        // width.
        for (TQLMButton *button : {QLMButtonDialogOK, QLMButtonDialogNo, QLMButtonDialogYes}) {
            button->move(button->x(), y);
            if (button->isHidden())
                continue;
            x -= button->width();
            button->move(x, y);
            x -= ButtonGap;
        }
        resize(width(), y + ButtonHeight + gap);
    } else {
        resize(width(), y + gap);
    }
}

void TDialogPanel::OpenDialog()
{
    // The fog is stretched over its parent at every opening, since the window may have been
    // resized meanwhile. It is raised before the panel is; in the other order it would cover the
    // dialog.
    if (FFog) {
        FFog->setGeometry(FFog->parentWidget() ? FFog->parentWidget()->rect() : FFog->geometry());
        FFog->show();
        FFog->raise();
        // The position is computed in the fog's coordinates, so it fits only while panel and fog
        // share a parent and the fog starts at its origin. A fog of 1000 by 700 puts a panel of
        // 560 by 204 at 220, 248.
        move((FFog->width() - width()) / 2, (FFog->height() - height()) / 2);
    }
    show();
    raise();
    // The focus goes into the panel, so nothing behind the fog takes keys: to the entry field, then the list
    // (with both, the list ends up with it), else to the default answer (Yes or OK), so that Enter means the
    // focused button; a panel without answers (progress, a notice) holds the focus itself.
    if (!QLMPanelDialogEditBackground->isHidden())
        QLMPanelDialogEdit->setFocus();
    if (!QLMPanelDialogListBackground->isHidden())
        QLMPanelDialogList->setFocus();
    if (QLMPanelDialogEditBackground->isHidden() && QLMPanelDialogListBackground->isHidden()) {
        if (!QLMButtonDialogYes->isHidden())
            QLMButtonDialogYes->setFocus();
        else if (!QLMButtonDialogOK->isHidden())
            QLMButtonDialogOK->setFocus();
        else
            setFocus();
    }
}

void TDialogPanel::CloseDialog()
{
    // Only hides: texts, rows and callbacks survive, so handlers that end a request clear the
    // callbacks themselves.
    hide();
    if (FFog)
        FFog->hide();
}

void TDialogPanel::QLMButtonCloseDialogClick()
{
    // During progress the cross only leaves a request; the panel stays open until the operation
    // closes it.
    if (!QLMDialogProgressBar->isHidden() && isVisible()) {
        // The running operation decides at its next progress report whether to stop.
        FProgressInterrupted = true;
        return;
    }
    CloseDialog();
    ClearCallbacks();
}

void TDialogPanel::QLMButtonDialogYesClick()
{
    // The answer is read before the panel closes; the callbacks are taken out before any of them runs, so a
    // dialog opened from a callback keeps the callback it stores.
    const QString editText = QLMPanelDialogEdit->text();
    // The field and the list keep their contents from earlier requests even while hidden, so what
    // they hold counts as an answer only if the part was shown. This must be noted before the
    // callbacks open another dialog.
    const bool editShown = !QLMPanelDialogEditBackground->isHidden();
    const bool listShown = !QLMPanelDialogListBackground->isHidden();
    const int listIndex = QLMPanelDialogList->currentRow();
    const QString listText = listIndex >= 0 ? QLMPanelDialogList->item(listIndex)->text() : QString();
    QList<int> checked;
    // Rows without check boxes report unchecked, so for a plain list this stays empty.
    for (int i = 0; i < QLMPanelDialogList->count(); ++i)
        if (QLMPanelDialogList->item(i)->checkState() == Qt::Checked)
            checked.append(i);

    TDialogMethod onYes = std::move(FOnDialogYes);
    TOnDialogReadStr onRead = std::move(FOnDialogRead);
    TOnDialogGetInt onSelect = std::move(FOnDialogSelect);
    TOnDialogGetStr onSelectString = std::move(FOnDialogSelectString);
    TDialogGetIndexesMethod onIndexes = std::move(FOnGetIndexesMethod);
    CloseDialog();
    // Must come before the calls below: run afterwards, it would wipe out what a callback stored
    // for a dialog of its own. It also empties the members just moved from, whose content is
    // otherwise unspecified.
    ClearCallbacks();

    if (onYes)
        onYes();
    if (onRead)
        onRead(editText);
    // An empty list was never shown, so confirming it closes the dialog without calling back.
    if (onSelect && listShown)
        onSelect(listIndex);
    if (onSelectString) {
        // The typed text wins over the chosen row, as the user may have edited it after choosing.
        if (editShown)
            onSelectString(editText);
        else if (listShown)
            onSelectString(listText);
    }
    if (onIndexes)
        onIndexes(checked);
}

void TDialogPanel::QLMButtonDialogNoClick()
{
    // Taken out before clearing, as for Yes, so the callback may open a new dialog. Entries and
    // lists store nothing here, so cancelling them reports nothing.
    TDialogMethod onNo = std::move(FOnDialogNo);
    CloseDialog();
    ClearCallbacks();
    if (onNo)
        onNo();
}

void TDialogPanel::QLMPanelDialogListToEdit()
{
    const int row = QLMPanelDialogList->currentRow();
    // With no current row the typed text stays as it is.
    if (row >= 0) {
        QLMPanelDialogEdit->setText(QLMPanelDialogList->item(row)->text());
        QLMPanelDialogEdit->setCursorPosition(QLMPanelDialogEdit->text().size());
    }
}

void TDialogPanel::SetTheme(TQLMColorTheme theme)
{
    // The base class goes first, because the recolouring below asks Theme() and needs the new
    // value.
    TQLMPanel::SetTheme(theme);
    QLMPanelDialogThemeChange();
}

void TDialogPanel::QLMPanelDialogThemeChange()
{
    // Each branch looks for the other theme's icon colour, so applying the same theme twice finds
    // nothing more to replace.
    if (Theme() == QLMBright)
        RecolorQLMImages(this, QLM_ICON_WHITE, QLM_ICON_BLUE);
    else
        RecolorQLMImages(this, QLM_ICON_BLUE, QLM_ICON_WHITE);
}
