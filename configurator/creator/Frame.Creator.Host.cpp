#include "Frame.Creator.Host.h"

#include "Creator.Steps.h"

#include "Creator.Controls.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTemporaryFile>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr int ButtonColumnWidth = 200;
constexpr int StepButtonHeight = 40;
constexpr int TickSize = 18;

QHash<const TIniFile *, TCreatorSaveBatch *> &Batches()
{
    static QHash<const TIniFile *, TCreatorSaveBatch *> batches;
    return batches;
}

// Whether Tab may stop at the widget now: it takes the focus by Tab, is shown and enabled, and no panel
// between it and Root is fogged as disabled.
bool TakesTabFocus(const QWidget *Widget, const QWidget *Root)
{
    if (!(Widget->focusPolicy() & Qt::TabFocus) || !Widget->isVisible() || !Widget->isEnabled())
        return false;
    for (const QWidget *w = Widget; w && w != Root; w = w->parentWidget())
        if (auto *panel = qobject_cast<const TQLMPanel *>(w); panel && !panel->Enabled())
            return false;
    return true;
}

// Whether the widget takes the technician's data: an edit or memo that is not read-only, a list, a spin
// box, a check box, a radio button or a grid. Buttons and the expandable panels are not inputs.
bool IsInput(const QWidget *Widget)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(Widget))
        return !edit->isReadOnly();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(Widget))
        return !memo->isReadOnly();
    if (auto *memo = qobject_cast<const QTextEdit *>(Widget))
        return !memo->isReadOnly();
    return qobject_cast<const QComboBox *>(Widget) || qobject_cast<const QAbstractSpinBox *>(Widget) ||
           qobject_cast<const QCheckBox *>(Widget) || qobject_cast<const QRadioButton *>(Widget) ||
           qobject_cast<const QAbstractItemView *>(Widget);
}

// The control itself for a part of it that holds the focus for it (a combo box's edit).
QWidget *OwnerOfFocus(QWidget *Widget)
{
    while (Widget && Widget->parentWidget() && Widget->parentWidget()->focusProxy() == Widget)
        Widget = Widget->parentWidget();
    return Widget;
}

// The controls under Root that Tab stops at now, in focus-chain (reading) order.
QList<QWidget *> TabStopsUnder(QWidget *Root)
{
    QList<QWidget *> out;
    for (QWidget *w = Root->nextInFocusChain(); w && w != Root; w = w->nextInFocusChain())
        if (Root->isAncestorOf(w) && !w->focusProxy() && TakesTabFocus(w, Root))
            out << w;
    return out;
}

} // namespace

TFiscalizationStepBasicFrame *MakeStandInStep(int, const TCreatorStepRow &Row, QWidget *Parent)
{
    auto *step = new TFiscalizationStepBasicFrame(Parent);
    step->setObjectName(Row.FrameName);
    return step;
}

// ---- Save batch ----

TCreatorSaveBatch::TCreatorSaveBatch(const TIniFile &IniFile) : FIniFile(IniFile)
{
    Batches().insert(&FIniFile, this);
}

TCreatorSaveBatch::~TCreatorSaveBatch()
{
    Rollback();
    Batches().remove(&FIniFile);
}

TCreatorSaveBatch *TCreatorSaveBatch::Of(const TIniFile &IniFile)
{
    return Batches().value(&IniFile, nullptr);
}

void TCreatorSaveBatch::AddFile(const QString &FileName, const QByteArray &Data)
{
    const QFileInfo info(FileName);
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open() || file.write(Data) != Data.size() || !file.flush()) {
        file.remove();
        throw EIniFileException(QString(rstrIniFileWriteError).replace(QStringLiteral("%s"), FileName));
    }
    file.close();
    FFiles.append({file.fileName(), FileName});
}

void TCreatorSaveBatch::Commit()
{
    // rename() replaces the old file in one step, so a reader sees the old picture or the new one. A file
    // that cannot take its name fails the save; the temporary files left are removed.
    QString failed;
    for (const auto &[temporary, real] : std::as_const(FFiles))
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(real).constData()) != 0 &&
            failed.isEmpty())
            failed = real;
    if (failed.isEmpty()) {
        FFiles.clear();
        return;
    }
    Rollback();
    throw EIniFileException(QString(rstrIniFileWriteError).replace(QStringLiteral("%s"), failed));
}

void TCreatorSaveBatch::Rollback()
{
    for (const auto &[temporary, real] : std::as_const(FFiles))
        QFile::remove(temporary);
    FFiles.clear();
}

// ---- Host ----

TCreatorHostFrame::TCreatorHostFrame(QList<TCreatorStepRow> Rows, const TCreatorStepFactory &Factory,
                                     QWidget *parent)
    : QWidget(parent), FRows(std::move(Rows))
{
    resize(800, 480);
    Background = new TQLMBackground(this);
    Background->setObjectName(QStringLiteral("Background"));
    Background->SetAlign(TAlignLayout::Client);
    Background->SetOnThemeChange([this](QObject *) { RecolorCreatorImages(this, Background->Theme()); });

    StepButtonsPanel = new TQLMPanel(Background);
    StepButtonsPanel->setObjectName(QStringLiteral("StepButtonsPanel"));
    StepButtonsPanel->SetAlign(TAlignLayout::Left);
    StepButtonsPanel->resize(ButtonColumnWidth, height());

    TabControl = new QStackedWidget(Background);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->setGeometry(ButtonColumnWidth, 0, width() - ButtonColumnWidth, height());

    const TCreatorStepFactory make = Factory ? Factory : TCreatorStepFactory(MakeCreatorStep);
    for (int i = 0; i < FRows.size(); ++i) {
        const TCreatorStepRow &row = FRows[i];
        auto *tab = new QWidget(TabControl);
        tab->setObjectName(row.TabName);
        TabControl->addWidget(tab);
        TFiscalizationStepBasicFrame *step = make(i, row, tab);
        step->setObjectName(row.FrameName);
        step->setGeometry(0, 0, TabControl->width(), TabControl->height());
        FSteps.append(step);

        TQLMButton *button =
            CreatorButton(StepButtonsPanel, row.ButtonName, *row.Caption, ButtonColumnWidth - 20);
        button->setGeometry(10, 20 + i * (StepButtonHeight + 8), ButtonColumnWidth - 20, StepButtonHeight);
        auto *tick = new TQLMImage(button);
        tick->setObjectName(row.ButtonName + QStringLiteral("Checked"));
        tick->setGeometry(button->width() - TickSize - 8, (StepButtonHeight - TickSize) / 2, TickSize,
                          TickSize);
        tick->SetSVGText(CreatorResourceText(QStringLiteral(":/creator/StepChecked.svg")));
        tick->SetHitTest(false);
        tick->hide();
        connect(button, &QAbstractButton::clicked, this, [this, i] { SetStepIndex(i); });
        FButtons.append(button);
    }

    PopupFog = new TRectangle(Background);
    PopupFog->setObjectName(QStringLiteral("PopupFog"));
    PopupFog->SetFill(TBrush{TBrushKind::Solid, 0x96000000});
    PopupFog->SetAlign(TAlignLayout::Client);
    PopupFog->hide();

    SaveDataPopup_Hidden = new TQLMPanel(Background);
    SaveDataPopup_Hidden->setObjectName(QStringLiteral("SaveDataPopup_Hidden"));
    SaveDataFolderLabel = CreatorLabel(SaveDataPopup_Hidden, QStringLiteral("SaveDataFolderLabel"), {}, 10);
    SaveDataPopup_Hidden->hide();

    // Handlers in step order; the prepared and completed setters bring each button up to date at once.
    for (TFiscalizationStepBasicFrame *step : std::as_const(FSteps)) {
        step->SetOnIsPreparedChange([this](QObject *sender) { StepStateChange(sender); });
        step->SetOnIsCompletedChange([this](QObject *sender) { StepStateChange(sender); });
        step->FOnStepChange = [this](QObject *sender) { StepChange(sender); };
        step->FOnPrevStep = [this](QObject *sender) { PrevStepHandler(sender); };
        step->FOnNextStep = [this](QObject *sender) { NextStepHandler(sender); };
    }
    RegisterCreatorPaperWidth(this);
}

TCreatorHostFrame::~TCreatorHostFrame()
{
    UnregisterCreatorPaperWidth(this);
    // The header steps forget the model before it goes; they go later, with their tab items.
    for (TFiscalizationStepBasicFrame *step : std::as_const(FSteps))
        if (auto *header = dynamic_cast<THeaderStep *>(step))
            header->SetLines(nullptr);
    FHeaderLines.reset();
    // The steps go with their tab items; their events must not reach a host being destroyed.
    for (TFiscalizationStepBasicFrame *step : std::as_const(FSteps)) {
        step->SetOnIsPreparedChange(nullptr);
        step->SetOnIsCompletedChange(nullptr);
        step->FOnStepChange = nullptr;
    }
    // Nor the popups' hiding as they go.
    for (const auto &[popup, before] : std::as_const(FShownPopups))
        if (popup)
            popup->removeEventFilter(this);
    FShownPopups.clear();
}

void TCreatorHostFrame::SetCreatorMode(TCreatorMode Value)
{
    FCreatorMode = Value;
    for (TFiscalizationStepBasicFrame *step : std::as_const(FSteps))
        step->SetCreatorMode(Value);
}

void TCreatorHostFrame::SetDeviceCategory(TDeviceCategory Value)
{
    FDeviceCategory = Value;
    for (TFiscalizationStepBasicFrame *step : std::as_const(FSteps))
        step->SetDeviceCategory(Value);
}

void TCreatorHostFrame::SetDeviceCategoryQLMImage(TQLMImage *Value)
{
    FDeviceCategoryQLMImage = Value;
    for (TFiscalizationStepBasicFrame *step : std::as_const(FSteps))
        step->SetDeviceCategoryQLMImage(Value);
}

void TCreatorHostFrame::SetCreatorDataFileName(const QString &Value)
{
    if (Value == FCreatorDataFileName)
        return;
    if (!Value.isEmpty()) {
        try {
            LoadCreatorDataFromFile(Value);
        } catch (...) {
            // No step keeps another file's data beside this file's, and the name is not taken, so the file
            // can be chosen again.
            ClearCreatorData();
            throw;
        }
    }
    // Taken only once the whole file is in the steps.
    FCreatorDataFileName = Value;
    ResetCreatorControls();
    FLastActiveTabIndex = 0;
    if (FOnProgress)
        FOnProgress(this, FCreatorMode, 0, TabControl->count() - 1, 0);
}

void TCreatorHostFrame::SetStepIndex(int Value)
{
    TabControl->setCurrentIndex(Value);
}

void TCreatorHostFrame::ClearCreatorData()
{
    for (TFiscalizationStepBasicFrame *step : std::as_const(FSteps))
        step->ClearData();
    // A name no file takes, so the reset below also runs when no file was set.
    FCreatorDataFileName = QStringLiteral("?");
    SetCreatorDataFileName(QString());
}

bool TCreatorHostFrame::GetNotSavedYet() const
{
    return std::any_of(FSteps.begin(), FSteps.end(), [](auto *step) { return step->IsModified(); });
}

void TCreatorHostFrame::SetTheme(TQLMColorTheme Value)
{
    FTheme = Value;
    ChangeTheme(Background, Value);
}

void TCreatorHostFrame::SaveCreatorDataToFile(const QString &FileName)
{
    SaveToFile(FileName, true);
}

void TCreatorHostFrame::SaveStepsToFile(const QString &FileName)
{
    SaveToFile(FileName, false);
}

void TCreatorHostFrame::SaveToFile(const QString &FileName, bool Whole)
{
    // The steps clear their modified flags as they write; a failed save gives them back.
    QList<bool> modified;
    for (TFiscalizationStepBasicFrame *step : std::as_const(FSteps))
        modified.append(step->IsModified());
    TIniFile ini(FileName);
    TCreatorSaveBatch batch(ini);
    ini.BeginUpdate();
    try {
        if (Whole) {
            ini.WriteInteger(QStringLiteral("DeviceInfo"), QStringLiteral("DeviceCategory"),
                             static_cast<int>(FDeviceCategory));
            SaveOwnSections(ini);
        }
        for (int i = 0; i < FSteps.size(); ++i)
            FSteps[i]->SaveData(ini, FRows[i].Section);
        ini.EndUpdate();
        batch.Commit();
    } catch (...) {
        ini.CancelUpdate();
        batch.Rollback();
        for (int i = 0; i < FSteps.size(); ++i)
            if (modified[i])
                FSteps[i]->SetModified();
        throw;
    }
}

void TCreatorHostFrame::LoadCreatorDataFromFile(const QString &FileName)
{
    TIniFile ini(FileName);
    LoadOwnSections(ini);
    for (int i = 0; i < FSteps.size(); ++i)
        FSteps[i]->LoadData(ini, FRows[i].Section);
}

void TCreatorHostFrame::ResetCreatorControls()
{
    BeforeReset();
    for (int i = 0; i < FButtons.size(); ++i)
        DeactivateButton(i);
    SetStepIndex(0);
    if (!FSteps.isEmpty())
        StepChange(FSteps.first());
}

void TCreatorHostFrame::ActivateButton(int Index, bool, bool Completed)
{
    TQLMButton *button = FindButton(Index);
    if (!button)
        return;
    if (TQLMButton *prior = FindPriorButton(Index); prior && !prior->isEnabledTo(prior->parentWidget()))
        return;
    button->setEnabled(true);
    button->SetIsFilled(true);
    SetButtonTheme(button, TQLMColorTheme::QLMDark);
    ButtonTick(Index)->setVisible(Completed);
}

void TCreatorHostFrame::DeactivateButton(int Index)
{
    if (TQLMButton *button = FindButton(Index)) {
        button->setEnabled(false);
        ButtonTick(Index)->hide();
    }
}

TQLMButton *TCreatorHostFrame::FindButton(int Index) const
{
    return Index >= 0 && Index < FButtons.size() ? FButtons[Index] : nullptr;
}

TQLMButton *TCreatorHostFrame::FindPriorButton(int Index) const
{
    return FindButton(Index - 1);
}

TFiscalizationStepBasicFrame *TCreatorHostFrame::FindFrame(int Index) const
{
    return Index >= 0 && Index < FSteps.size() ? FSteps[Index] : nullptr;
}

TQLMImage *TCreatorHostFrame::ButtonTick(int Index) const
{
    TQLMButton *button = FindButton(Index);
    return button ? button->findChild<TQLMImage *>(button->objectName() + QStringLiteral("Checked"))
                  : nullptr;
}

void TCreatorHostFrame::SetButtonTheme(TQLMButton *Button, TQLMColorTheme Theme)
{
    Button->SetCanChangeTheme(true);
    Button->SetTheme(Theme);
    Button->SetCanChangeTheme(false);
}

void TCreatorHostFrame::ReportProgress()
{
    if (FOnProgress)
        FOnProgress(this, FCreatorMode, 0, TabControl->count() - 1, FLastActiveTabIndex);
}

void TCreatorHostFrame::StepStateChange(QObject *Sender)
{
    auto *step = qobject_cast<TFiscalizationStepBasicFrame *>(Sender);
    if (!step)
        return;
    ActivateButton(step->GetStepIndex(), step->GetIsPrepared(), step->GetIsCompleted());
    // A step lets the technician go on only once it is completed.
    step->QLMButtonNext->setEnabled(step->GetIsCompleted());
}

void TCreatorHostFrame::StepChange(QObject *Sender)
{
    const int index = TabControl->currentIndex();
    StepEntered(index);
    StepStateChange(Sender);
    for (int i = 0; i < FButtons.size(); ++i)
        SetButtonTheme(FButtons[i], i == index ? TQLMColorTheme::QLMDark : TQLMColorTheme::QLMBright);
    FLastActiveTabIndex = std::max(FLastActiveTabIndex, index);
    ReportProgress();
    // A step left by its "DALEJ" or "WSTECZ" hands the focus on to the tab control, which gives it to the new
    // step's first control in its chain, its "WSTECZ" (or, when the check before the slide disabled the
    // button, Qt gave it to the next control of the window): the step starts on its first input instead.
    const bool byItsButton = std::exchange(FStepLeftByItsButton, false);
    QWidget *focused = QApplication::focusWidget();
    if (byItsButton || !focused || TabControl->currentWidget()->isAncestorOf(focused) ||
        !focused->isVisible())
        FocusCurrentStep(byItsButton);
}

void TCreatorHostFrame::PrevStepHandler(QObject *Sender)
{
    FStepLeftByItsButton = true;
    if (TabControl->currentIndex() == 0 && FOnGoBack)
        FOnGoBack(Sender);
}

void TCreatorHostFrame::NextStepHandler(QObject *Sender)
{
    if (!qobject_cast<TFiscalizationStepBasicFrame *>(Sender))
        return;
    FStepLeftByItsButton = true;
    // The next step's state (and its button) is up to date when it is shown.
    if (TFiscalizationStepBasicFrame *next = FindFrame(TabControl->currentIndex() + 1))
        next->CheckData();
}

void TCreatorHostFrame::SetPopupBars(QWidget *CaptionBar, QWidget *BottomBar)
{
    FCaptionBar = CaptionBar;
    FBottomBar = BottomBar;
}

void TCreatorHostFrame::ShowPopup(TQLMPanel *Popup)
{
    // The focus moves into the popup and comes back to where it was when the popup closes.
    QWidget *focused = QApplication::focusWidget();
    FShownPopups.removeIf([&](const auto &shown) { return !shown.first || shown.first == Popup; });
    FShownPopups.append({Popup, focused && !Popup->isAncestorOf(focused) ? focused : nullptr});
    if (FCaptionBar)
        FCaptionBar->setEnabled(false);
    if (FBottomBar)
        FBottomBar->setEnabled(false);
    PopupFog->setGeometry(Background->rect());
    PopupFog->show();
    PopupFog->raise();
    Popup->installEventFilter(this);
    Popup->show();
    Popup->raise();
    if (const QList<QWidget *> stops = TabStopsUnder(Popup); !stops.isEmpty())
        stops.first()->setFocus(Qt::PopupFocusReason);
    else
        Popup->setFocus(Qt::PopupFocusReason);
}

void TCreatorHostFrame::HidePopup(TQLMPanel *Popup)
{
    Popup->removeEventFilter(this);
    Popup->hide();
    PopupFog->hide();
    if (FBottomBar)
        FBottomBar->setEnabled(true);
    if (FCaptionBar)
        FCaptionBar->setEnabled(true);
    QPointer<QWidget> before;
    for (qsizetype i = FShownPopups.size() - 1; i >= 0; --i)
        if (FShownPopups[i].first == Popup) {
            before = FShownPopups.takeAt(i).second;
            break;
        }
    // Another popup may have been shown in its place already (the next one of a run): it keeps the focus.
    if (ShownPopup())
        return;
    QWidget *focused = QApplication::focusWidget();
    if (before && before->isVisible() && before->isEnabled() && (!focused || Popup->isAncestorOf(focused)))
        before->setFocus(Qt::OtherFocusReason);
    else if (!focused || !focused->isVisible() || Popup->isAncestorOf(focused))
        FocusCurrentStep();
}

TQLMPanel *TCreatorHostFrame::ShownPopup() const
{
    for (qsizetype i = FShownPopups.size() - 1; i >= 0; --i)
        if (TQLMPanel *popup = FShownPopups[i].first; popup && popup->isVisible())
            return popup;
    return nullptr;
}

bool TCreatorHostFrame::EscapePopup()
{
    TQLMPanel *popup = ShownPopup();
    if (!popup)
        return false;
    // Esc is the close image's click: the same release reaches what the image does (hide the popup, or the
    // last popup's way back to the main page).
    for (auto *image : popup->findChildren<TQLMImage *>())
        if (image->property("closesPopup").toBool() || image->property("popupCloseImage").toBool()) {
            if (!image->isVisibleTo(popup))
                return true;
            const QPointF centre = QRectF(image->rect()).center();
            QMouseEvent release(QEvent::MouseButtonRelease, centre, image->mapToGlobal(centre),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(image, &release);
            return true;
        }
    return true;
}

QWidget *TCreatorHostFrame::FirstFocusOfStep(TFiscalizationStepBasicFrame *Step)
{
    if (!Step)
        return nullptr;
    const QList<QWidget *> stops = TabStopsUnder(Step);
    for (QWidget *w : stops)
        if (IsInput(w))
            return w;
    if (TakesTabFocus(Step->QLMButtonNext, Step))
        return Step->QLMButtonNext;
    for (QWidget *w : stops)
        if (w != Step->QLMButtonBack)
            return w;
    return nullptr;
}

void TCreatorHostFrame::FocusCurrentStep(bool EvenFromTheColumn)
{
    if (!isVisible() || ShownPopup())
        return;
    QWidget *focused = OwnerOfFocus(QApplication::focusWidget());
    if (!EvenFromTheColumn && focused && FButtons.contains(focused) && focused->isVisible())
        return;
    if (QWidget *first = FirstFocusOfStep(FindFrame(TabControl->currentIndex())))
        first->setFocus(Qt::TabFocusReason);
}

void TCreatorHostFrame::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // Entered from the category page (whose button has gone with it) the keyboard starts in the step.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !focused->isVisible() || !isAncestorOf(focused))
        FocusCurrentStep();
}

void TCreatorHostFrame::InstallPopupCloseImage(TQLMImage *Image)
{
    Image->SetHitTest(true);
    Image->setCursor(Qt::PointingHandCursor);
    Image->installEventFilter(this);
    Image->setProperty("closesPopup", true);
}

bool TCreatorHostFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonRelease && Watched->property("closesPopup").toBool()) {
        for (QWidget *w = static_cast<QWidget *>(Watched)->parentWidget(); w; w = w->parentWidget())
            if (auto *panel = qobject_cast<TQLMPanel *>(w)) {
                panel->hide();
                break;
            }
        return true;
    }
    // A popup hidden by its close image takes the fog away and gives the bars back.
    if (Event->type() == QEvent::Hide)
        if (auto *popup = qobject_cast<TQLMPanel *>(Watched); popup && popup != PopupFog)
            HidePopup(popup);
    return QWidget::eventFilter(Watched, Event);
}

void TCreatorHostFrame::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    TabControl->setGeometry(ButtonColumnWidth, 0, width() - ButtonColumnWidth, height());
    for (TFiscalizationStepBasicFrame *step : std::as_const(FSteps))
        step->setGeometry(0, 0, TabControl->width(), TabControl->height());
    // The step buttons keep their gaps where the column is high enough; a lower one (an 800x600 screen)
    // narrows the gaps so the last button stays whole.
    if (const int count = int(FButtons.size()); count > 1) {
        const int gap = std::clamp((height() - 30 - count * StepButtonHeight) / (count - 1), 2, 8);
        for (int i = 0; i < count; ++i)
            FButtons[i]->move(10, 20 + i * (StepButtonHeight + gap));
    }
    if (PopupFog->isVisible())
        PopupFog->setGeometry(Background->rect());
}

namespace {

// The logo step is the one step that fits its picture to the paper width.
TCreatorPaperWidth *PaperWidthFollower(const QList<TCreatorStepRow> &Rows,
                                       const QList<TFiscalizationStepBasicFrame *> &Steps)
{
    for (int i = 0; i < Rows.size() && i < Steps.size(); ++i)
        if (Rows[i].FrameName == QLatin1String("FiscalizationGraphicLogoFrame"))
            return dynamic_cast<TCreatorPaperWidth *>(Steps[i]);
    return nullptr;
}

} // namespace

void TCreatorHostFrame::SetPaperWidth(int PaperWidth)
{
    FPaperWidth = PaperWidth;
    if (TCreatorPaperWidth *follower = PaperWidthFollower(FRows, FSteps))
        follower->SetPaperWidth(PaperWidth);
}

int TCreatorHostFrame::GetPaperWidth() const
{
    if (const TCreatorPaperWidth *follower = PaperWidthFollower(FRows, FSteps))
        return follower->GetPaperWidth();
    return FPaperWidth;
}

void TCreatorHostFrame::SetHeaderLineLength(int Value)
{
    FHeaderLineLength = Value;
    if (FHeaderLines)
        FHeaderLines->SetLineLength(Value);
}

void TCreatorHostFrame::BindHeaderLines(int FirstIndex)
{
    auto *data = dynamic_cast<THeaderStep *>(FindFrame(FirstIndex));
    auto *text = dynamic_cast<THeaderTextStep *>(FindFrame(FirstIndex + 1));
    auto *contents = dynamic_cast<THeaderStep *>(FindFrame(FirstIndex + 2));
    if (!data || !text || !contents)
        return;
    const QLineEdit *first = FindFrame(FirstIndex + 1)->findChild<QLineEdit *>(QStringLiteral("Line01"));
    FHeaderLines = std::make_unique<THeaderLines>(FHeaderLineLength, first ? first->width() : 0.0f,
                                                  first ? first->height() : 0.0f, data, text, contents);
    FHeaderLines->Update();
}

void TCreatorHostFrame::SetDefaultSaveFolder(const QString &Folder)
{
    SaveDataFolderLabel->SetText(Folder);
}

QString TCreatorHostFrame::GetDefaultSaveFolder() const
{
    return SaveDataFolderLabel->Text();
}

void TCreatorHostFrame::AfterTranslation()
{
    for (int i = 0; i < FButtons.size(); ++i)
        FButtons[i]->SetText(*FRows[i].Caption);
    for (TFiscalizationStepBasicFrame *step : std::as_const(FSteps))
        step->AfterTranslation();
}
