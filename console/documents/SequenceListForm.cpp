/*
 * Edits, stores and plays an ordered list of steps: messages to show, files of recorded device
 * operations and receipt generator documents. The steps live in Seq; the grid is redrawn from it,
 * and its current row, through CurrentStep, tells the handlers which step to work on. File steps
 * hold paths relative to the list file's folder, which StepPath resolves when a step is opened or
 * played. PlayClick holds the busy guard and hands a copy of the steps one by one to the Play
 * methods, while waits for the user run in a nested dispatch scope. FPlaying, StopFlag and
 * FCloseAfterPlayback let Stop and a window close end a playback without freeing the form beneath
 * it.
 */
#include "SequenceListForm.h"

#include "Common.Exception.h"
#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DocumentEditor.h"
#include "FailureShown.h"
#include "FileChooser.h"
#include "FiscalPrinter.DataReader.h"
#include "MessageBoxes.h"
#include "MessageDlg.h"
#include "OperationsDlg.h"
#include "SequencesForm.h"
#include "Translation.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QString rstrSequenceListCaption = QStringLiteral("Sekwencje");
QString rstrSequenceListNoFile = QStringLiteral("Brak pliku");
QString rstrSequenceListSaveQuestion = QStringLiteral("Czy zapisac zmiany?");
QString rstrSequenceListRepeatQuestion = QStringLiteral("Czy powtórzyć komunikację ?");
QString rstrSequenceListNoGenerator = QStringLiteral("Generator paragonów nie jest dostępny.");
QString rstrSequenceListBadOperations = QStringLiteral("Plik operacji \"%1\" jest uszkodzony.");

using namespace console;

namespace {

const QString QuestionCaption = QStringLiteral("Pytanie");
const QString ErrorCaption = QStringLiteral("Błąd");

// A failure that was already put on screen when it was raised is skipped here, so the user does
// not see it twice.
void ShowFailure(const std::exception &E)
{
    if (ShownWhenRaised(E))
        return;
    TMessageRequest request;
    request.Kind = TMessageKind::Error;
    request.Text = QString::fromUtf8(E.what());
    MessageBoxes().Show(request);
}

// A handler of a control: a failure is shown in a box, Qt never sees it.
template <class Handler> auto Guarded(Handler H)
{
    // The handler is captured by copy because the lambda passed in is a temporary, gone long
    // before the first click.
    return [H] {
        try {
            H();
        } catch (const std::exception &e) {
            ShowFailure(e);
        }
    };
}

// Buttons must hold at least one entry, since the first one is passed on separately.
TMessageButton Ask(const QString &Text, const QList<TMessageButton> &Buttons)
{
    // The box's own loop is a nested dispatch: nothing started there may reach the device meanwhile.
    TBusyGuard::TDispatchScope nested;
    return AskQuestion(TranslateText(QuestionCaption), Text, Buttons, Buttons.first());
}

QToolButton *SpeedButton(QWidget *Parent, QBoxLayout *Bar, const char *Name, QStyle::StandardPixmap Icon,
                         const QString &Hint)
{
    auto *button = new QToolButton(Parent);
    button->setObjectName(QLatin1String(Name));
    button->setIcon(Parent->style()->standardIcon(Icon));
    // The button shows an icon and no text, so the hint also serves as the name that assistive
    // tools read out.
    button->setToolTip(Hint);
    button->setAccessibleName(Hint);
    Bar->addWidget(button);
    return button;
}

// Plain literals, translated in Choose each time a dialog opens; translating them here would
// happen during static initialisation, before the program has started.
struct TFileKind {
    const char *Ext;
    const char *Filter;
    const char *Title;
};

const TFileKind OperationsFiles{"opr", "Pliki operacji sterujących(*.opr);;Wszystkie pliki (*.*)",
                                "Lista operacji sterujących"};
const TFileKind GeneratorFiles{"pgr", "Pliki generatora (*.pgr);;Wszystkie pliki (*.*)", "Pliki generatora"};
const TFileKind ListFiles{"lpr", "Pliki sekwencji sterujących(*.lpr);;Wszystkie pliki (*.*)",
                          "Lista sekwencji"};

// Callers take an empty result as a cancelled dialog and leave their data alone.
QString Choose(const TFileKind &Kind, TFileDialogKind Dialog)
{
    TFileDialogRequest request;
    request.Kind = Dialog;
    request.Title = TranslateText(QString::fromUtf8(Kind.Title));
    request.Filter = TranslateText(QString::fromUtf8(Kind.Filter));
    request.DefaultExt = QLatin1String(Kind.Ext);
    return ChooseFile(request);
}

// The generator editor of a step, closed and freed with the scope.
class TGeneratorWindow {
public:
    TGeneratorWindow(QMdiSubWindow *Owner, TQX210 *Link)
    {
        // A form that is not inside an MDI area gives the editor its own parent instead.
        QMdiArea *area = Owner->mdiArea();
        FEditor = CreateDocumentEditor(4, area ? static_cast<QWidget *>(area) : Owner->parentWidget(), Link);
        if (!FEditor)
            throw Exception(TranslateText(rstrSequenceListNoGenerator));
        FWindow = FEditor->Window();
        // An editor may have placed its window in the area by itself; the check keeps it from
        // being added a second time.
        if (FWindow && area && !FWindow->mdiArea())
            area->addSubWindow(FWindow);
    }
    ~TGeneratorWindow()
    {
        if (FKeep)
            return;
        if (!FWindow) {
            delete FEditor;
            return;
        }
        // FWindow is a QPointer, so if closing already destroys the window it turns null and the
        // delete below does nothing.
        FWindow->close();
        delete FWindow.data();
    }
    TGeneratorWindow(const TGeneratorWindow &) = delete;
    TGeneratorWindow &operator=(const TGeneratorWindow &) = delete;

    TDocumentEditor *Editor() const { return FEditor; }
    void Show()
    {
        if (FWindow)
            FWindow->show();
    }
    // The window stays open as the technician's own.
    void Keep() { FKeep = FWindow; }

private:
    // The generator form returns itself from Window(), so FEditor and FWindow can be two views of
    // one object; the destructor therefore deletes the window and not the editor as well.
    TDocumentEditor *FEditor = nullptr;
    QPointer<QMdiSubWindow> FWindow;
    bool FKeep = false;
};

} // namespace

TSequetionForm::TSequetionForm(QWidget *Parent, TQX210 *Link) : QMdiSubWindow(Parent), FLink(Link)
{
    setObjectName(QStringLiteral("SequetionForm"));
    // The form frees itself once a close is accepted, so whoever created it must not delete it or
    // keep the pointer past that point.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(rstrSequenceListCaption);
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);

    auto *bar = new QHBoxLayout;
    // One table row ties a button member to its name, icon, hint and click handler, so a new
    // button needs one more row here.
    struct TSpeedButton {
        QToolButton *TSequetionForm::*Button;
        const char *Name;
        QStyle::StandardPixmap Icon;
        const char *Hint;
        void (TSequetionForm::*Click)();
    };
    static const TSpeedButton speedButtons[] = {
        {&TSequetionForm::NewBT, "NewBT", QStyle::SP_FileIcon, "Nowa lista", &TSequetionForm::NewList},
        {&TSequetionForm::LoadOperationsBT, "LoadOperationsBT", QStyle::SP_DialogOpenButton,
         "Odczytaj zarejestrowane operacje z pliku...", &TSequetionForm::LoadList},
        {&TSequetionForm::SaveOperationsBT, "SaveOperationsBT", QStyle::SP_DialogSaveButton,
         "Zapisz zarejestrowane operacje do pliku...", &TSequetionForm::SaveList},
        {&TSequetionForm::AddLprBt, "AddLprBt", QStyle::SP_FileDialogNewFolder, "Opcje programu...",
         &TSequetionForm::AppendList},
        {&TSequetionForm::SeqDetailsBt, "SeqDetailsBt", QStyle::SP_FileDialogDetailedView,
         "Opcje programu...", &TSequetionForm::DetailsClick},
        {&TSequetionForm::PlayBT, "PlayBT", QStyle::SP_MediaPlay, "Odtwarzaj zarejestrowane operacje",
         &TSequetionForm::PlayClick},
        {&TSequetionForm::StopBT, "StopBT", QStyle::SP_MediaStop, "Zakoncz rejestracje lub odtwarzanie",
         &TSequetionForm::StopClick},
    };
    for (const TSpeedButton &b : speedButtons) {
        QToolButton *button = SpeedButton(body, bar, b.Name, b.Icon, QString::fromUtf8(b.Hint));
        this->*b.Button = button;
        connect(button, &QToolButton::clicked, this, Guarded([this, Click = b.Click] { (this->*Click)(); }));
    }
    // Enabled by PlayClick for the length of a playback.
    StopBT->setEnabled(false);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *options = new QHBoxLayout;
    auto *typeLabel = new QLabel(QStringLiteral("Typ"), body);
    TypeCB = new QComboBox(body);
    TypeCB->setObjectName(QStringLiteral("TypeCB"));
    // AddStep switches on the position in this list: 0 is a message, 1 an operations file, 2 a
    // generator file. Reordering the entries means changing that switch too.
    TypeCB->addItems(
        {QStringLiteral("Komunikat"), QStringLiteral("Plik operacji"), QStringLiteral("Plik generatora")});
    typeLabel->setBuddy(TypeCB);
    RepeatChb = new QCheckBox(QStringLiteral("Powtarzanie"), body);
    RepeatChb->setObjectName(QStringLiteral("RepeatChb"));
    AllowEditChb = new QCheckBox(QStringLiteral("Edycja"), body);
    AllowEditChb->setObjectName(QStringLiteral("AllowEditChb"));
    options->addWidget(typeLabel);
    options->addWidget(TypeCB, 1);
    options->addWidget(RepeatChb);
    options->addWidget(AllowEditChb);
    layout->addLayout(options);

    MsgMM = new QPlainTextEdit(body);
    MsgMM->setObjectName(QStringLiteral("MsgMM"));
    MsgMM->setMaximumHeight(80);
    layout->addWidget(MsgMM);

    auto *edit = new QHBoxLayout;
    AddBT = new QPushButton(QStringLiteral("Dodaj"), body);
    AddBT->setObjectName(QStringLiteral("AddBT"));
    InsertBT = new QPushButton(QStringLiteral("Wstaw"), body);
    InsertBT->setObjectName(QStringLiteral("InsertBT"));
    ChangeBT = new QPushButton(QStringLiteral("Zamień"), body);
    ChangeBT->setObjectName(QStringLiteral("ChangeBT"));
    edit->addWidget(AddBT);
    edit->addWidget(InsertBT);
    edit->addWidget(ChangeBT);
    edit->addStretch(1);
    layout->addLayout(edit);

    SequencesSG = new TStringGrid(3, 2, 0, 1, body);
    SequencesSG->setObjectName(QStringLiteral("SequencesSG"));
    // The cells are a view of Seq; text typed into them would not reach the steps, so changes go
    // through the buttons.
    SequencesSG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SequencesSG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SequencesSG->setSelectionMode(QAbstractItemView::SingleSelection);
    SequencesSG->SetColWidth(0, 90);
    SequencesSG->SetColWidth(1, 320);
    // Sends the grid's key presses through eventFilter, where Delete removes the current step.
    SequencesSG->installEventFilter(this);
    layout->addWidget(SequencesSG, 1);
    setWidget(body);

    connect(AddBT, &QPushButton::clicked, this, Guarded([this] { AddStep(false); }));
    connect(InsertBT, &QPushButton::clicked, this, Guarded([this] { AddStep(true); }));
    connect(ChangeBT, &QPushButton::clicked, this, Guarded([this] { ChangeStep(); }));
    connect(AllowEditChb, &QCheckBox::toggled, this, [this] { AllowEditChanged(); });
    connect(SequencesSG, &QTableWidget::cellClicked, this, [this] { GridClicked(); });

    RefreshGrid();
    SetEditButtons();
    resize(560, 420);
    // Comes last so that the controls created above are all there to be translated.
    TranslateControls(this);
}

TSequetionForm::~TSequetionForm() = default;

// A dialog already held in FMsgDlg is used as it is. Otherwise the form's own one is created on
// first need, with the form as its Qt parent, and kept for later messages.
console::TMsgDlg *TSequetionForm::MessageDialog()
{
    if (!FMsgDlg) {
        if (!FOwnMsgDlg)
            FOwnMsgDlg = new TMsgDlg(this);
        FMsgDlg = FOwnMsgDlg;
    }
    return FMsgDlg;
}

// Grid row 0 is the heading, so row 3 stands for step 2. The heading, or no current row (-1 in
// Qt), gives -1, which IsStep rejects and the callers that need a start position raise to 0.
int TSequetionForm::CurrentStep() const
{
    return std::max(SequencesSG->currentRow(), 0) - 1;
}

// Base folder for the relative paths in the steps. A list without a file name falls back to the
// program's current directory.
QDir TSequetionForm::ListFolder() const
{
    return FileName.isEmpty() ? QDir::current() : QFileInfo(FileName).absoluteDir();
}

bool TSequetionForm::IsStep(int Index) const
{
    return Index >= 0 && static_cast<size_t>(Index) < Seq.size();
}

// With the list at /data/lists/day.lpr, the step "..\ops\open.opr" becomes /data/ops/open.opr. An
// absolute path is kept and just tidied.
QString TSequetionForm::StepPath(const QString &Relative) const
{
    // Lists written on Windows separate folders with "\"; a file name here never holds one.
    QString name = Relative;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(ListFolder().absoluteFilePath(name));
}

// The current row is noted before the grid is refilled and set again if it still exists, so an
// edit does not lose the user's place. After a deletion a row past the new end is left alone.
void TSequetionForm::RefreshGrid()
{
    const int row = SequencesSG->currentRow();
    FillStepGrid(Seq, SequencesSG);
    if (row >= 1 && row < SequencesSG->RowCount())
        SequencesSG->setCurrentCell(row, 0);
}

void TSequetionForm::SetEditButtons()
{
    const bool on = AllowEditChb->isChecked();
    AddBT->setEnabled(on);
    InsertBT->setEnabled(on);
    ChangeBT->setEnabled(on);
}

// Returns the path relative to the list's folder, so a list can be moved together with its step
// files: /data/ops/open.opr chosen for a list in /data/lists is stored as ../ops/open.opr. Empty
// means the dialog was cancelled.
QString TSequetionForm::ChooseStepFile(int Kind)
{
    const QString chosen =
        Choose(Kind == TStrObject::GeneratorFile ? GeneratorFiles : OperationsFiles, TFileDialogKind::Open);
    if (chosen.isEmpty())
        return {};
    return ListFolder().relativeFilePath(QFileInfo(chosen).absoluteFilePath());
}

QString TSequetionForm::ChooseListFile(bool Save)
{
    return Choose(ListFiles, Save ? TFileDialogKind::Save : TFileDialogKind::Open);
}

void TSequetionForm::AddStep(bool Insert)
{
    // Insert passes the current step's index, or 0 when the heading or no row is current; Add
    // passes -1 in place of a position.
    const int index = Insert ? std::max(CurrentStep(), 0) : -1;
    switch (TypeCB->currentIndex()) {
    case 0:
        AddMessage(Seq, MsgMM->toPlainText(), index);
        break;
    case 1: {
        const QString name = ChooseStepFile(TStrObject::OperationsFile);
        // A cancelled dialog leaves the list, the Saved flag and the repeat box as they were.
        if (name.isEmpty())
            return;
        AddOperationsFile(Seq, name, index, RepeatChb->isChecked());
        break;
    }
    case 2: {
        const QString name = ChooseStepFile(TStrObject::GeneratorFile);
        if (name.isEmpty())
            return;
        AddGeneratorFile(Seq, name, index);
        break;
    }
    default:
        return;
    }
    Saved = false;
    RefreshGrid();
    // The repeat choice applies to one added step and has to be ticked again for the next.
    RepeatChb->setChecked(false);
}

// The step keeps its kind, whatever the type box shows: a message takes the text of the memo, a
// file step asks for a new file of the same sort.
void TSequetionForm::ChangeStep()
{
    const int index = CurrentStep();
    if (!IsStep(index))
        return;
    const TStrObject &step = Seq[static_cast<size_t>(index)];
    QString data;
    if (step.Kind == TStrObject::Message) {
        data = MsgMM->toPlainText();
    } else {
        data = ChooseStepFile(step.Kind);
        if (data.isEmpty())
            return;
    }
    SetStepData(Seq, index, data);
    RefreshGrid();
}

// The member hides the free function of the same name, so the call below needs its leading :: to
// reach the one that works on the list.
void TSequetionForm::DeleteStep()
{
    const int index = CurrentStep();
    if (!IsStep(index))
        return;
    ::DeleteStep(Seq, index);
    Saved = false;
    RefreshGrid();
}

// Editing needs a list file, because the paths of new steps are stored relative to its folder.
// Without one the tick is taken back and the reason shown.
void TSequetionForm::AllowEditChanged()
{
    if (AllowEditChb->isChecked() && FileName.isEmpty()) {
        {
            // Without the blocker, clearing the tick would emit toggled and enter this slot again
            // before the box is shown.
            const QSignalBlocker blocker(AllowEditChb);
            AllowEditChb->setChecked(false);
        }
        TMessageRequest request;
        request.Kind = TMessageKind::Error;
        request.Caption = TranslateText(ErrorCaption);
        request.Text = TranslateText(rstrSequenceListNoFile);
        MessageBoxes().Show(request);
    }
    // Runs after a refusal too, and reads the box as it now stands, so the three edit buttons stay
    // disabled.
    SetEditButtons();
}

// With editing off, a click just moves the current row, which is also where playback starts. With
// editing on, a click on the heading disables the buttons that need a step.
void TSequetionForm::GridClicked()
{
    if (!AllowEditChb->isChecked())
        return;
    const int index = CurrentStep();
    const bool onStep = IsStep(index);
    SeqDetailsBt->setEnabled(onStep);
    ChangeBT->setEnabled(onStep);
    // The memo gets the step's text so that Change can start from what is there; for file steps
    // the memo keeps its content.
    if (onStep && Seq[static_cast<size_t>(index)].Kind == TStrObject::Message)
        MsgMM->setPlainText(Seq[static_cast<size_t>(index)].Data);
}

void TSequetionForm::DetailsClick()
{
    const int index = CurrentStep();
    if (!IsStep(index))
        return;
    // Taken as a copy, so the details do not depend on the list staying unchanged while a dialog
    // is open.
    const TStrObject step = Seq[static_cast<size_t>(index)];
    const QString path = StepPath(step.Data);
    switch (step.Kind) {
    case TStrObject::Message:
        MsgMM->setPlainText(step.Data);
        break;
    case TStrObject::OperationsFile: {
        Details.clear();
        // Saving back a file that was read only in part would drop the records after the damage.
        if (!LoadSequences(Details, path))
            throw Exception(TranslateText(rstrSequenceListBadOperations).arg(path));
        TSequencesForm editor(nullptr, this);
        editor.SetSequences(Details);
        editor.SetButtons(12);
        int result = 0;
        {
            // The editor's exec runs its own event loop inside this handler; the scope covers just
            // that loop and ends before the file is written.
            TBusyGuard::TDispatchScope nested;
            result = editor.exec();
        }
        if (result != QDialog::Accepted)
            break;
        // The edited records are taken over after OK, so cancelling leaves the file on disk as it
        // was.
        CopySequences(Details, editor.Sequences);
        if (!SaveSequences(Details, path))
            throw Exception(TranslateText(rstrOperationsSaveFailed));
        break;
    }
    case TStrObject::GeneratorFile: {
        TGeneratorWindow generator(this, FLink);
        generator.Editor()->LoadFromFile(path);
        generator.Show();
        // Called after loading has succeeded. If LoadFromFile throws, the window is still owned by
        // the scope and is closed and freed.
        generator.Keep();
        break;
    }
    default:
        break;
    }
}

// Asks nothing when the list has no file or has no changes marked. The answer No lets the caller
// go on. If writing throws, Saved stays false and the exception stops the caller.
void TSequetionForm::AskToSave()
{
    if (FileName.isEmpty() || Saved)
        return;
    if (Ask(TranslateText(rstrSequenceListSaveQuestion), {TMessageButton::Yes, TMessageButton::No}) !=
        TMessageButton::Yes)
        return;
    SaveToFile(Seq, FileName);
    Saved = true;
}

// The file is named first because step paths are relative to its folder; it is not written here.
// Cancelling the dialog keeps the present list and its name.
void TSequetionForm::NewList()
{
    AskToSave();
    const QString name = ChooseListFile(true);
    if (name.isEmpty())
        return;
    FileName = name;
    Seq.clear();
    RefreshGrid();
}

void TSequetionForm::LoadList()
{
    ReadList(false);
}

void TSequetionForm::AppendList()
{
    ReadList(true);
}

// The name and the Saved flag are set after the read, so a file that cannot be read leaves both as
// they were.
void TSequetionForm::ReadList(bool Append)
{
    const QString name = ChooseListFile(false);
    if (name.isEmpty())
        return;
    if (Append)
        AppendFromFile(Seq, name);
    else
        LoadFromFile(Seq, name);
    FileName = name;
    // Appended steps are not in the file yet.
    Saved = !Append;
    RefreshGrid();
}

void TSequetionForm::SaveList()
{
    const QString name = ChooseListFile(true);
    if (name.isEmpty())
        return;
    SaveToFile(Seq, name);
    Saved = true;
}

void TSequetionForm::PlayClick()
{
    // StopClick enables Play again while a stopped playback may still be finishing its step, so
    // the button's state alone cannot keep a second playback out.
    if (FPlaying)
        return;
    TBusyGuard guard;
    if (!guard)
        return;
    // Thrown before any flag or button changes, so there is nothing to restore.
    if (!FLink)
        throw ECommunicationObjectNotAssigned(TranslateText(rstrCommunicationObjectNotAssigned));
    FPlaying = true;
    PlayBT->setEnabled(false);
    StopFlag = false;
    StopBT->setEnabled(true);
    // Runs on every way out, be it the end of the list, a Cancel or an exception. FPlaying is
    // cleared before the close is queued, so closeEvent then takes its normal path.
    const auto restore = qScopeGuard([this] {
        FPlaying = false;
        PlayBT->setEnabled(true);
        StopBT->setEnabled(false);
        // A close asked for during playback: the window goes once this handler has returned.
        if (FCloseAfterPlayback)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    FLink->ClearInput();
    FLink->SetErrorHandling(2);
    // A copy: editing the list while a message waits must not move the steps under the playback.
    const TSeq steps = Seq;
    // Starts at the current step: with grid row 3 current, i is 2 and the first two steps are
    // skipped. The heading or no current row starts at the first step, and an empty list plays
    // nothing.
    for (size_t i = static_cast<size_t>(std::max(CurrentStep(), 0)); i < steps.size(); ++i) {
        const TStrObject &step = steps[i];
        switch (step.Kind) {
        case TStrObject::Message:
            PlayMessage(step);
            break;
        case TStrObject::OperationsFile:
            // False means the user chose Cancel at a failed operation, which ends the whole
            // playback and not just this file.
            if (!PlayOperations(step))
                return;
            break;
        case TStrObject::GeneratorFile:
            PlayGenerator(step);
            break;
        default:
            break;
        }
        // Read between steps, so a stop takes effect when the current step has returned.
        if (StopFlag)
            break;
    }
}

void TSequetionForm::PlayMessage(const TStrObject &Step)
{
    TMsgDlg *dialog = MessageDialog();
    // The wait dispatches events while PlayClick still holds the busy guard; the scope keeps
    // handlers started meanwhile from using the device.
    TBusyGuard::TDispatchScope nested;
    dialog->ShowAndWait(Step.Data);
}

// Three nested loops: the outer one plays the file again, the middle one walks its operations, the
// inner one sends a single operation again. Returns false on Cancel; a damaged file raises an
// exception.
bool TSequetionForm::PlayOperations(const TStrObject &Step)
{
    const QString path = StepPath(Step.Data);
    for (;;) {
        // The file is read anew for each round, so a repeat plays what is on disk at that moment.
        Details.clear();
        if (!LoadSequences(Details, path))
            throw Exception(TranslateText(rstrSequenceListBadOperations).arg(path));
        for (const TSequence &operation : Details) {
            for (;;) {
                // With the ranges it was recorded with (an older file's steps: every packet's text masked).
                FLink->SendSequence(operation.Sequence, StepSecrets(operation));
                unsigned char status = 0;
                FLink->QueryStatusByte(qx210::ENQ, status);
                // A status byte with bit 0x04 set counts as success and moves on to the next
                // operation. Otherwise the device's status is read and its lines are shown above
                // the question.
                if (status & 0x04)
                    break;
                QStringList lines;
                qint64 elapsed = 0;
                FLink->ReadStatus(lines, false, false, false, FLink->PrinterVersion == 1, elapsed);
                lines << QString() << TranslateText(rstrSequenceListRepeatQuestion);
                const TMessageButton answer =
                    Ask(lines.join(QLatin1Char('\n')),
                        {TMessageButton::Yes, TMessageButton::No, TMessageButton::Cancel});
                // Yes sends the same operation again, No accepts the failure and goes on with the
                // next one.
                if (answer == TMessageButton::Yes)
                    continue;
                if (answer == TMessageButton::No)
                    break;
                return false;
            }
        }
        // The question is asked for steps marked to repeat; others finish after one round without
        // it.
        if (!Step.Repeat || Ask(TranslateText(rstrSequenceListRepeatQuestion),
                                {TMessageButton::Yes, TMessageButton::No}) != TMessageButton::Yes)
            return true;
    }
}

// The window is closed and freed when this method returns, since Keep is not called, so the run
// has to complete within the call. An editor without the IReceiptGeneratorRun interface is started
// through SendToPrinter instead.
void TSequetionForm::PlayGenerator(const TStrObject &Step)
{
    TGeneratorWindow generator(this, FLink);
    generator.Editor()->LoadFromFile(StepPath(Step.Data));
    generator.Show();
    if (auto *run = dynamic_cast<IReceiptGeneratorRun *>(generator.Editor()))
        run->RunOnce();
    else
        generator.Editor()->SendToPrinter();
}

void TSequetionForm::StopClick()
{
    StopBT->setEnabled(false);
    StopFlag = true;
    // A playback may be waiting in PlayMessage on this very dialog, so it is taken off the screen
    // along with setting the flag.
    if (FMsgDlg)
        FMsgDlg->hide();
    PlayBT->setEnabled(true);
}

// Showing the window again after a hide, or an event from the window system such as a restore,
// leaves the Saved flag alone; the dynamic property remembers that the first show has passed.
void TSequetionForm::showEvent(QShowEvent *Event)
{
    if (!Event->spontaneous() && !property("shownOnce").toBool()) {
        setProperty("shownOnce", true);
        Saved = false;
    }
    QMdiSubWindow::showEvent(Event);
}

// A close during playback passes through here twice: first it is refused and the window hidden,
// then the queued close arrives with FPlaying cleared and the question about saving is asked.
void TSequetionForm::closeEvent(QCloseEvent *Event)
{
    if (FPlaying) {
        // Freeing the window under the running playback would pull the list from under it: the close stops
        // the playback and is carried out when it has ended.
        FCloseAfterPlayback = true;
        StopClick();
        hide();
        Event->ignore();
        return;
    }
    try {
        AskToSave();
    } catch (const std::exception &e) {
        // The list could not be written: the window stays, so nothing is lost.
        ShowFailure(e);
        Event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(Event);
}

// The Delete key is consumed here, so the grid itself does not see it; other events go on to the
// base class.
bool TSequetionForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == SequencesSG && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Delete) {
        DeleteStep();
        return true;
    }
    return QMdiSubWindow::eventFilter(Watched, Event);
}

TSequetionForm *CreateSequenceListForm(QWidget *Parent, TQX210 *Link)
{
    // The main window's area, given itself or as the window that holds it.
    QMdiArea *area = qobject_cast<QMdiArea *>(Parent);
    if (!area && Parent)
        area = Parent->findChild<QMdiArea *>();
    // Inside an area the form is created without a parent, because addSubWindow makes it the
    // area's child. Without one it belongs to Parent, and with a null Parent it becomes a window
    // of its own.
    auto *form = new TSequetionForm(area ? nullptr : Parent, Link);
    if (area)
        area->addSubWindow(form);
    form->show();
    return form;
}
