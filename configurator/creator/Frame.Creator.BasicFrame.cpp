/*
 * Builds the frame shared by the creator's steps: a header with icon, category, title and mode,
 * and three buttons to go back, send and go on. A step finds the stacked widget it sits in by
 * walking up its parents, and moves by sliding that widget one page. Going on first runs
 * CheckData, whose result is kept in the prepared flag; sending ends in the completed flag, and
 * both flags can report changes to a handler. Steps in one stacked widget share a single relay for
 * its page change, held by the step that searched last. The routines at the end save and load
 * controls in an INI section, keyed by object name.
 */
#include "Frame.Creator.BasicFrame.h"

#include "Creator.Controls.h"

#include <QAbstractAnimation>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <algorithm>

// The texts are plain variables, and CreatorModeToStr and DeviceCategoryToStr read them at each
// call, so a text replaced at run time is returned from the next call on.
QString rstrCreatorModeUnknown = QStringLiteral("NIEZNANY");
QString rstrCreatorModeEdit = QStringLiteral("EDYCJA ZAPROGRAMOWANYCH DANYCH");
QString rstrCreatorModeTraining = QStringLiteral("TRYB SZKOLENIOWY");
QString rstrCreatorModeOffline = QStringLiteral("KREATOR OFFLINE");
QString rstrCreatorModeFiscalization = QStringLiteral("FISKALIZACJA");
QString rstrDeviceCategoryUnknown = QStringLiteral("NIEZNANA");
QString rstrDeviceCategoryGeneral = QStringLiteral("OGÓLNA");
QString rstrDeviceCategoryVending = QStringLiteral("DO AUTOMATÓW");
QString rstrDeviceCategoryTaxi = QStringLiteral("TAKSÓWKOWA");
QString rstrDeviceCategoryPharmacy = QStringLiteral("APTECZNA");
QString rstrDeviceCategoryTicket = QStringLiteral("BILETOWA");
QString rstrDeviceCategoryTaxFree = QStringLiteral("WOLNOCŁOWA");
QString rstrDeviceCategoryOther = QStringLiteral("INNA");
QString rstrDeviceCategoryGastro = QStringLiteral("DO GASTRONOMII");
QString rstrStepCategoryLabel = QStringLiteral("Kategoria kasy:");
QString rstrStepBack = QStringLiteral("WSTECZ");
QString rstrStepSend = QStringLiteral("WYŚLIJ DO DRUKARKI");
QString rstrStepNext = QStringLiteral("DALEJ");

// The numbers must match the order of TCreatorMode, since the overload below only casts to int. A
// number outside 0 to 4 gives an empty string.
QString CreatorModeToStr(int Value)
{
    switch (Value) {
    case 0:
        return rstrCreatorModeUnknown;
    case 1:
        return rstrCreatorModeEdit;
    case 2:
        return rstrCreatorModeTraining;
    case 3:
        return rstrCreatorModeOffline;
    case 4:
        return rstrCreatorModeFiscalization;
    default:
        return {};
    }
}

QString CreatorModeToStr(TCreatorMode Value)
{
    return CreatorModeToStr(static_cast<int>(Value));
}

QString DeviceCategoryToStr(int Value)
{
    // The table holds addresses, not copies, so the texts are read at the time of the call. The
    // position is the category's number: 3 gives "TAKSÓWKOWA", and a new category needs its entry
    // at its own value.
    const QString *texts[] = {
        &rstrDeviceCategoryUnknown, &rstrDeviceCategoryGeneral,  &rstrDeviceCategoryVending,
        &rstrDeviceCategoryTaxi,    &rstrDeviceCategoryPharmacy, &rstrDeviceCategoryTicket,
        &rstrDeviceCategoryTaxFree, &rstrDeviceCategoryOther,    &rstrDeviceCategoryGastro};
    // The range is checked before the table is indexed: with nine entries 8 is the last valid
    // number, and -1 or 9 gives an empty string.
    if (Value < 0 || Value >= int(std::size(texts)))
        return {};
    return *texts[Value];
}

QString DeviceCategoryToStr(TDeviceCategory Value)
{
    return DeviceCategoryToStr(static_cast<int>(Value));
}

// The colour to be replaced is the one of the opposite theme, so images have to carry one of the
// two creator colours to follow a theme change.
void RecolorCreatorImages(QObject *Root, TQLMColorTheme Theme)
{
    if (Theme == TQLMColorTheme::QLMBright)
        RecolorQLMImages(Root, CREATOR_DARK_IMAGE_COLOR, CREATOR_BRIGHT_IMAGE_COLOR);
    else
        RecolorQLMImages(Root, CREATOR_BRIGHT_IMAGE_COLOR, CREATOR_DARK_IMAGE_COLOR);
}

namespace {

constexpr int FrameWidth = 600;
constexpr int FrameHeight = 480;
constexpr int StepButtonWidth = 180;

// The one relay per tab control through which its page change reaches the step that found it last.
class TStepChangeRelay : public QObject {
public:
    // The tab control is the parent, so the relay is deleted with it. The object name is what the
    // lookups go by: without Q_OBJECT the class has no meta-object of its own, and findChild would
    // accept any direct child with this name.
    explicit TStepChangeRelay(QStackedWidget *tabControl) : QObject(tabControl)
    {
        setObjectName(QStringLiteral("StepChangeRelay"));
        connect(tabControl, &QStackedWidget::currentChanged, this, [this] {
            // Empty once the step that owned the relay is destroyed; the page change then goes
            // nowhere.
            if (Handler)
                Handler();
        });
    }
    std::function<void()> Handler;
};

} // namespace

// The category, title and mode labels start with placeholder texts. The setters skip a value equal
// to the current one, so the placeholders stay until a different mode or category is set. The
// buttons get their positions in resizeEvent.
TFiscalizationStepBasicFrame::TFiscalizationStepBasicFrame(QWidget *parent) : QWidget(parent)
{
    resize(FrameWidth, FrameHeight);
    StepBackground = new TQLMBackground(this);
    StepBackground->setObjectName(QStringLiteral("StepBackground"));
    StepBackground->SetAlign(TAlignLayout::Client);
    StepBackground->SetOnThemeChange([this](QObject *) { StepBackgroundThemeChange(); });

    StepIconImage = new TQLMImage(StepBackground);
    StepIconImage->setObjectName(QStringLiteral("StepIconImage"));
    // The icon ends at x = 84, and the texts beside it start at 100 and end at 580, which leaves a
    // margin of 20 on both sides of the 600 wide frame.
    StepIconImage->setGeometry(20, 16, 64, 64);

    CategoryLabelBackground = CreatorLabel(StepBackground, QStringLiteral("CategoryLabelBackground"), {}, 10);
    CategoryLabelBackground->setGeometry(100, 16, 480, 20);
    CategoryLabel =
        CreatorLabel(CategoryLabelBackground, QStringLiteral("CategoryLabel"), rstrStepCategoryLabel, 10);
    CategoryLabel->setGeometry(0, 0, 110, 20);
    Category = CreatorLabel(CategoryLabelBackground, QStringLiteral("Category"),
                            QStringLiteral("NAZWA KATEGORII"), 10, true);
    Category->setGeometry(112, 0, 360, 20);
    StepTitle = CreatorLabel(StepBackground, QStringLiteral("StepTitle"),
                             QStringLiteral("CZYNNOŚĆ WYKONYWANA W TYM KROKU"), 14, true);
    StepTitle->setGeometry(100, 38, 480, 24);
    Mode = CreatorLabel(StepBackground, QStringLiteral("Mode"), QStringLiteral("TRYB PRACY KREATORA"), 10);
    Mode->setGeometry(100, 62, 480, 20);

    QLMButtonBack =
        CreatorButton(StepBackground, QStringLiteral("QLMButtonBack"), rstrStepBack, StepButtonWidth);
    QLMButtonSend =
        CreatorButton(StepBackground, QStringLiteral("QLMButtonSend"), rstrStepSend, StepButtonWidth);
    QLMButtonNext =
        CreatorButton(StepBackground, QStringLiteral("QLMButtonNext"), rstrStepNext, StepButtonWidth);
    connect(QLMButtonBack, &QAbstractButton::clicked, this, [this] { QLMButtonBackClick(); });
    connect(QLMButtonSend, &QAbstractButton::clicked, this, [this] { QLMButtonSendClick(); });
    connect(QLMButtonNext, &QAbstractButton::clicked, this, [this] { QLMButtonNextClick(); });
}

TFiscalizationStepBasicFrame::~TFiscalizationStepBasicFrame()
{
    // A relay must not call into a destroyed step. The tab control may be half destroyed already (a step goes
    // with the tab control's children), so it is reached through the parents as a plain QObject: a cast to
    // its own class is undefined then.
    for (QObject *o = parent(); o; o = o->parent()) {
        // Only a relay still owned by this step is silenced. If another step has taken it over
        // since, its handler must stay in place.
        if (auto *relay = o->findChild<TStepChangeRelay *>(QStringLiteral("StepChangeRelay"),
                                                           Qt::FindDirectChildrenOnly);
            relay && relay->property("owner").value<QObject *>() == this)
            relay->Handler = nullptr;
    }
}

void TFiscalizationStepBasicFrame::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // At width 600 the buttons stand at 20, 210 and 400, each 180 wide, with gaps of 10. At 580
    // they touch, and a narrower frame makes them overlap.
    const int buttonsTop = height() - 20 - QLMButtonBack->height();
    QLMButtonBack->move(20, buttonsTop);
    QLMButtonSend->move((width() - StepButtonWidth) / 2, buttonsTop);
    QLMButtonNext->move(width() - 20 - StepButtonWidth, buttonsTop);
}

void TFiscalizationStepBasicFrame::SetCreatorMode(TCreatorMode Value)
{
    if (Value == FCreatorMode)
        return;
    FCreatorMode = Value;
    Mode->SetText(CreatorModeToStr(Value));
    // Offline is the only mode that hides the send button; the other modes, the unknown one
    // included, show it.
    QLMButtonSend->setVisible(Value != TCreatorMode::Offline);
    // Called last, so the handler finds the new mode, its text and the button's visibility already
    // in place.
    if (FOnCreatorModeChange)
        FOnCreatorModeChange(this);
}

void TFiscalizationStepBasicFrame::SetDeviceCategory(TDeviceCategory Value)
{
    if (Value == FDeviceCategory)
        return;
    FDeviceCategory = Value;
    Category->SetText(DeviceCategoryToStr(Value));
}

void TFiscalizationStepBasicFrame::SetDeviceCategoryQLMImage(TQLMImage *Value)
{
    if (Value == FDeviceCategoryQLMImage)
        return;
    if (!Value) {
        StepIconImage->SetSVGText({});
        return;
    }
    FDeviceCategoryQLMImage = Value;
    // The icon keeps its centre and takes the image's size and drawing.
    const QRect old = StepIconImage->geometry();
    // With the first geometry (20, 16, 64, 64) the centre is (52, 48), so a 48 by 48 image lands
    // at (28, 24).
    StepIconImage->setGeometry(old.x() + old.width() / 2 - Value->width() / 2,
                               old.y() + old.height() / 2 - Value->height() / 2, Value->width(),
                               Value->height());
    StepIconImage->SetSVGText(Value->SVGText());
}

// Goes back without checking the data. The handler runs before the slide, while this page is still
// current, and it also runs on the first page, where SlideTab then does nothing. Outside a tab
// control neither happens.
void TFiscalizationStepBasicFrame::PrevStep()
{
    if (QStackedWidget *tabs = TabControl()) {
        if (FOnPrevStep)
            FOnPrevStep(this);
        SlideTab(tabs, -1);
    }
}

void TFiscalizationStepBasicFrame::NextStep()
{
    // The check comes first so that the prepared flag reflects the present input and not an
    // earlier check. An unprepared step stays where it is unless FCanBeUnprepared lets it pass;
    // FOnNextStep is not called when it stays.
    CheckData();
    if (!GetIsPrepared() && !FCanBeUnprepared)
        return;
    if (QStackedWidget *tabs = TabControl()) {
        if (FOnNextStep)
            FOnNextStep(this);
        SlideTab(tabs, 1);
    }
}

bool TFiscalizationStepBasicFrame::GetIsPrepared() const
{
    return FPrepared;
}

// The handler is called on every set, even when the value stays the same, so it must bear repeated
// calls.
void TFiscalizationStepBasicFrame::SetIsPrepared(bool Value)
{
    FPrepared = Value;
    if (FOnIsPreparedChange)
        FOnIsPreparedChange(this);
}

bool TFiscalizationStepBasicFrame::GetIsCompleted() const
{
    return FCompleted;
}

void TFiscalizationStepBasicFrame::SetIsCompleted(bool Value)
{
    FCompleted = Value;
    if (FOnIsCompletedChange)
        FOnIsCompletedChange(this);
}

// Clears the flag directly and not through SetIsPrepared, so the handler is not told. Uncomplete
// and ClearData are silent in the same way.
void TFiscalizationStepBasicFrame::Unprepare()
{
    FPrepared = false;
}

void TFiscalizationStepBasicFrame::Uncomplete()
{
    FCompleted = false;
}

void TFiscalizationStepBasicFrame::ClearData()
{
    FModified = false;
    FPrepared = false;
    FCompleted = false;
}

void TFiscalizationStepBasicFrame::CheckData()
{
    SetIsPrepared(true);
}

// Nothing is transmitted at this level; the step is only marked as completed and the handler told.
void TFiscalizationStepBasicFrame::SendData()
{
    SetIsCompleted(true);
}

void TFiscalizationStepBasicFrame::SaveData(TIniFile &, const QString &)
{
    FModified = false;
}

// The flags are reset silently, then CheckData sets the prepared one again and notifies. Completed
// stays false, as loading sends nothing. A CheckData that looks at the step's fields needs them
// filled before this call.
void TFiscalizationStepBasicFrame::LoadData(TIniFile &, const QString &)
{
    FModified = false;
    FPrepared = false;
    FCompleted = false;
    CheckData();
}

void TFiscalizationStepBasicFrame::AfterTranslation() {}

// Gives -1 while the step is not inside a tab control. The first successful call also has a side
// effect: through TabControl it takes over the page-change relay.
int TFiscalizationStepBasicFrame::GetStepIndex()
{
    QStackedWidget *tabs = TabControl();
    QWidget *item = TabItem();
    if (!tabs || !item)
        return -1;
    return tabs->indexOf(item);
}

// The new handler is called at once, so it starts from the current state without waiting for a
// change. An empty handler just removes the old one.
void TFiscalizationStepBasicFrame::SetOnIsPreparedChange(TNotifyEvent Handler)
{
    FOnIsPreparedChange = std::move(Handler);
    if (FOnIsPreparedChange)
        FOnIsPreparedChange(this);
}

void TFiscalizationStepBasicFrame::SetOnIsCompletedChange(TNotifyEvent Handler)
{
    FOnIsCompletedChange = std::move(Handler);
    if (FOnIsCompletedChange)
        FOnIsCompletedChange(this);
}

void TFiscalizationStepBasicFrame::QLMButtonBackClick()
{
    PrevStep();
}

void TFiscalizationStepBasicFrame::QLMButtonNextClick()
{
    NextStep();
}

void TFiscalizationStepBasicFrame::QLMButtonSendClick()
{
    SendData();
}

void TFiscalizationStepBasicFrame::StepBackgroundThemeChange()
{
    RecolorCreatorImages(this, StepBackground->Theme());
}

// Finds the nearest stacked widget above the step and remembers it. The relay is claimed only when
// the search succeeds, not on later calls answered from FTabControl, so the order of first
// searches decides which step receives the page changes.
QStackedWidget *TFiscalizationStepBasicFrame::TabControl()
{
    if (FTabControl)
        return FTabControl;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QStackedWidget *>(w)) {
            FTabControl = tabs;
            auto *relay = tabs->findChild<TStepChangeRelay *>(QStringLiteral("StepChangeRelay"),
                                                              Qt::FindDirectChildrenOnly);
            if (!relay)
                relay = new TStepChangeRelay(tabs);
            // The tab control has one change event: the step that found it last is its sender.
            relay->setProperty("owner", QVariant::fromValue<QObject *>(this));
            // The handler captures this step; the destructor has to clear it, or a later page
            // change would call into freed memory.
            relay->Handler = [this] { FireStepChange(); };
            return tabs;
        }
    }
    return nullptr;
}

// The page is the step itself or the ancestor whose direct parent is a stacked widget. A step
// placed in a container page yields the container, which is what indexOf needs in GetStepIndex.
QWidget *TFiscalizationStepBasicFrame::TabItem()
{
    if (FTabItem)
        return FTabItem;
    for (QWidget *w = this; w && w->parentWidget(); w = w->parentWidget()) {
        if (qobject_cast<QStackedWidget *>(w->parentWidget())) {
            FTabItem = w;
            return w;
        }
    }
    return nullptr;
}

void TFiscalizationStepBasicFrame::FireStepChange()
{
    if (FOnStepChange)
        FOnStepChange(this);
}

// Moves by Delta pages without wrapping: from the first page -1 does nothing, nor does 1 from the
// last. The page changes immediately, and the animation only moves the new page into place.
void SlideTab(QStackedWidget *TabControl, int Delta)
{
    const int index = TabControl->currentIndex() + Delta;
    if (index < 0 || index >= TabControl->count())
        return;
    TabControl->setCurrentIndex(index);
    // Read again after the change, because handlers of the page change run inside setCurrentIndex
    // and may have switched the page once more.
    QWidget *page = TabControl->currentWidget();
    if (!page || !TabControl->isVisible())
        return;
    auto *slide = new QPropertyAnimation(page, "pos", page);
    slide->setDuration(150);
    // The page starts a quarter of the width away on the side it comes from: at width 600, x is
    // 150 for Delta 1 and -150 for Delta -1.
    slide->setStartValue(QPoint(Delta * TabControl->width() / 4, 0));
    slide->setEndValue(QPoint(0, 0));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- INI routines ----

void SaveEdit(TIniFile &IniFile, const QString &Section, const QLineEdit *Edit)
{
    // The object name is the key, here and in the routines below. It must be unique within the
    // section, and renaming a control cuts it off from values saved before.
    IniFile.WriteString(Section, Edit->objectName(), Edit->text());
}

void LoadEdit(TIniFile &IniFile, const QString &Section, QLineEdit *Edit)
{
    // The present text is the default, so a missing key leaves the edit unchanged.
    Edit->setText(IniFile.ReadString(Section, Edit->objectName(), Edit->text()));
}

void SaveMemo(TIniFile &IniFile, const QString &Section, const QPlainTextEdit *Memo)
{
    const QString name = Memo->objectName();
    const QString text = Memo->toPlainText();
    // Splitting an empty text would give one empty line, so it is stored as a count of 0. A text
    // of "a" and "b" on two lines gives the count 2 and the entries Line0 and Line1.
    const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    IniFile.WriteInteger(Section, name + QStringLiteral("LinesCount"), int(lines.size()));
    for (int i = 0; i < lines.size(); ++i)
        IniFile.WriteString(Section, name + QStringLiteral("Line") + QString::number(i), lines[i]);
}

// The number of entries a list's count key announces. Each entry has a key of its own in the section, so a
// count above the section's keys is false and is not followed into millions of empty entries.
static int ListCount(const TIniFile &IniFile, const QString &Section, const QString &Key)
{
    // The count key is itself one of the section's keys, so a true count is never cut: two lines
    // make at least three keys. A missing count gives 0, and a negative one passes through and
    // makes the callers' loops run zero times.
    return std::min(IniFile.ReadInteger(Section, Key, 0), int(IniFile.ReadSection(Section).size()));
}

void LoadMemo(TIniFile &IniFile, const QString &Section, QPlainTextEdit *Memo)
{
    const QString name = Memo->objectName();
    // Cleared before reading, so a section without this memo leaves it empty, unlike LoadEdit,
    // which keeps the old text.
    Memo->clear();
    const int count = ListCount(IniFile, Section, name + QStringLiteral("LinesCount"));
    for (int i = 0; i < count; ++i)
        Memo->appendPlainText(
            IniFile.ReadString(Section, name + QStringLiteral("Line") + QString::number(i), {}));
}

void SaveComboBox(TIniFile &IniFile, const QString &Section, const QComboBox *ComboBox)
{
    const QString name = ComboBox->objectName();
    IniFile.WriteInteger(Section, name + QStringLiteral("ItemsCount"), ComboBox->count());
    for (int i = 0; i < ComboBox->count(); ++i)
        IniFile.WriteString(Section, name + QStringLiteral("Item") + QString::number(i),
                            ComboBox->itemText(i));
    // The index is -1 when nothing is selected. Only the item texts are stored, not any data
    // attached to the items.
    IniFile.WriteInteger(Section, name + QStringLiteral("ItemIndex"), ComboBox->currentIndex());
}

void LoadComboBox(TIniFile &IniFile, const QString &Section, QComboBox *ComboBox)
{
    const QString name = ComboBox->objectName();
    ComboBox->clear();
    const int count = ListCount(IniFile, Section, name + QStringLiteral("ItemsCount"));
    for (int i = 0; i < count; ++i)
        ComboBox->addItem(
            IniFile.ReadString(Section, name + QStringLiteral("Item") + QString::number(i), {}));
    const int index = IniFile.ReadInteger(Section, name + QStringLiteral("ItemIndex"), -1);
    // An index that does not fit the restored items, such as 5 with three items, becomes no
    // selection. The call is needed for -1 too, because adding the first item to an empty combo
    // box selects it.
    ComboBox->setCurrentIndex(index >= 0 && index < ComboBox->count() ? index : -1);
}

void SaveLabel(TIniFile &IniFile, const QString &Section, const TQLMLabel *Label)
{
    IniFile.WriteString(Section, Label->objectName(), Label->Text());
}

void LoadLabel(TIniFile &IniFile, const QString &Section, TQLMLabel *Label)
{
    Label->SetText(IniFile.ReadString(Section, Label->objectName(), Label->Text()));
}

void SaveParameter(TIniFile &IniFile, const QString &Section, const TQLMParameter *Parameter)
{
    IniFile.WriteString(Section, Parameter->objectName(), Parameter->GetValueText());
}

void LoadParameter(TIniFile &IniFile, const QString &Section, TQLMParameter *Parameter)
{
    Parameter->SetValueText(IniFile.ReadString(Section, Parameter->objectName(), Parameter->GetValueText()));
}

void SaveRadioButton(TIniFile &IniFile, const QString &Section, const TQLMRadioButton *RadioButton)
{
    IniFile.WriteBool(Section, RadioButton->objectName(), RadioButton->isChecked());
}

void LoadRadioButton(TIniFile &IniFile, const QString &Section, TQLMRadioButton *RadioButton)
{
    // As with the other single-value controls, the current state is the default and survives a
    // missing key.
    RadioButton->setChecked(IniFile.ReadBool(Section, RadioButton->objectName(), RadioButton->isChecked()));
}

void SaveCheckBox(TIniFile &IniFile, const QString &Section, const TQLMCheckBox *CheckBox)
{
    IniFile.WriteBool(Section, CheckBox->objectName(), CheckBox->isChecked());
}

void LoadCheckBox(TIniFile &IniFile, const QString &Section, TQLMCheckBox *CheckBox)
{
    CheckBox->setChecked(IniFile.ReadBool(Section, CheckBox->objectName(), CheckBox->isChecked()));
}
