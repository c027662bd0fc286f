/*
 * Lets the user view and edit recorded operations, and holds the small dialogs for the recording
 * mode and for a single value. The main dialog works on its own copy of the list: each change goes
 * into that copy, and Refresh then rebuilds the grid from it. Recording and editing of an
 * operation are left to the host window, without which only the grid and the plain list commands
 * work. Secrets are masked in the grid until the user reveals them, and the sequence column can be
 * edited only then. A script of the unmasked bytes can be exported through a special click on the
 * tool bar.
 */
#include "SequencesForm.h"

#include "Common.SaveFile.h"
#include "Common.h"
#include "ConsoleControls.h"
#include "DQX210.Protocol.h"
#include "FileChooser.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameBasic.h"
#include "SeqUtils.h"
#include "Translation.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

QString rstrSequencesCaption = QStringLiteral("Zarejestrowane operacje");
QString rstrRecordingModeCaption = QStringLiteral("Rejestrowanie operacji");
QString rstrRecordingModeNew = QStringLiteral("Rozpocznij rejestrowanie od nowa  ");
QString rstrRecordingModeAppend = QStringLiteral("Dopisz do zarejestrowanych operacji  ");
QString rstrIntervalsCaption = QStringLiteral("Opóźnienie dla każdej sekwencji");
QString rstrIntervalsPrompt = QStringLiteral("Wartość opóźnienia [ms]");
QString rstrScriptTitle = QStringLiteral("Do jakiego pliku zapisać skrypt testowy ?");
QString rstrScriptFilter = QStringLiteral("Skrypty testowe drukarek (*.tdf);;Wszystkie pliki (*.*)");
QString rstrRevealSecrets = QStringLiteral("Pokaż ukryte dane");

namespace console {

namespace {

// Must match the column order in which FillSequenceGrid writes the cells.
const int NameCol = 0, IntervalCol = 1, SequenceCol = 2;

QPushButton *ToolButton(QHBoxLayout *Row, QWidget *Parent, const char *Name, const QString &Caption)
{
    auto *b = new QPushButton(TranslateText(Caption), Parent);
    b->setObjectName(QLatin1String(Name));
    Row->addWidget(b);
    return b;
}

// Leaves the value alone when the text is no number; CellChanged relies on this to keep the old
// delay after a bad entry.
bool ParseInt(const QString &Text, int32_t &Value)
{
    bool ok = false;
    const int v = Text.trimmed().toInt(&ok);
    if (ok)
        Value = v;
    return ok;
}

} // namespace

TSequencesForm::TSequencesForm(ISequenceEditHost *Host, QWidget *Parent) : QDialog(Parent), FHost(Host)
{
    setObjectName(QStringLiteral("SequencesForm"));
    setWindowTitle(TranslateText(rstrSequencesCaption));
    resize(640, 360);
    auto *layout = new QVBoxLayout(this);
    ToolBar = new QWidget(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    // Lets eventFilter see the mouse presses on the bar, which start the script export.
    ToolBar->installEventFilter(this);
    auto *row = new QHBoxLayout(ToolBar);
    InsertLineBeforeBT = ToolButton(row, ToolBar, "InsertLineBeforeBT", QStringLiteral("Dodaj przed"));
    InsertLineAfterBT = ToolButton(row, ToolBar, "InsertLineAfterBT", QStringLiteral("Dodaj po"));
    DeleteLineBT = ToolButton(row, ToolBar, "DeleteLineBT", QStringLiteral("Usuń"));
    EditLineBT = ToolButton(row, ToolBar, "EditLineBT", QStringLiteral("Edytuj..."));
    IntervalsBT = ToolButton(row, ToolBar, "IntervalsBT", QStringLiteral("Opóźnienia..."));
    RevealBT = new QCheckBox(TranslateText(rstrRevealSecrets), ToolBar);
    RevealBT->setObjectName(QStringLiteral("RevealBT"));
    row->addWidget(RevealBT);
    row->addStretch(1);
    OKBT = ToolButton(row, ToolBar, "OKBT", QStringLiteral("OK"));
    CancelBT = ToolButton(row, ToolBar, "CancelBT", QStringLiteral("Anuluj"));
    layout->addWidget(ToolBar);
    SequencesSG = new TStringGrid(3, 2, 0, 1, this);
    SequencesSG->setObjectName(QStringLiteral("SequencesSG"));
    SequencesSG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SequencesSG->setSelectionMode(QAbstractItemView::SingleSelection);
    SequencesSG->SetColWidth(NameCol, 180);
    SequencesSG->SetColWidth(IntervalCol, 90);
    SequencesSG->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(SequencesSG, 1);

    connect(InsertLineBeforeBT, &QPushButton::clicked, this, [this] { InsertLine(false); });
    connect(InsertLineAfterBT, &QPushButton::clicked, this, [this] { InsertLine(true); });
    connect(DeleteLineBT, &QPushButton::clicked, this, &TSequencesForm::DeleteLine);
    connect(EditLineBT, &QPushButton::clicked, this, &TSequencesForm::EditLine);
    connect(IntervalsBT, &QPushButton::clicked, this, &TSequencesForm::IntervalsClick);
    connect(OKBT, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBT, &QPushButton::clicked, this, &QDialog::reject);
    // Revealing changes both the text and the editability of the sequence cells, so the whole grid
    // is refilled.
    connect(RevealBT, &QCheckBox::toggled, this, [this] { Refresh(); });
    connect(SequencesSG, &QTableWidget::cellChanged, this, &TSequencesForm::CellChanged);
    // 12 is 4 + 8, which shows both OK and Cancel. The buttons must have been created by now.
    SetButtons(12);
    Refresh();
}

// Later edits go into the dialog's copy and leave the caller's list as it was.
void TSequencesForm::SetSequences(const TSequences &List)
{
    CopySequences(Sequences, List);
    Refresh();
}

// Bit 4 shows OK and bit 8 shows Cancel: 4 gives OK alone, 0 neither.
void TSequencesForm::SetButtons(int Flags)
{
    OKBT->setVisible(Flags & 4);
    CancelBT->setVisible(Flags & 8);
}

QString TSequencesForm::SequenceText(const TSequence &Item) const
{
    // The printable form of the whole sequence, which CellChanged can turn back into bytes after
    // an edit.
    if (RevealBT->isChecked())
        return TConverter::AnsiToStr(EscapeControlChars(Item.Sequence));
    // The ranges the step was recorded with; a step of an older file by its frame's rule over each whole
    // packet, as framed by its protocol (without a window to ask, every packet's text is masked).
    qx210::TPacketSecretRule rule;
    // The page number is copied into the rule, so each packet of this step is judged by the page
    // it was recorded on, not by the one now open.
    if (FHost)
        rule = [this, page = Item.PageNumber](const QByteArray &Packet) {
            return FHost->SecretRangesOf(page, Packet);
        };
    return MaskedSequenceText(Item, rule);
}

void TSequencesForm::Refresh()
{
    // Filling the cells makes the grid report changes. Without this flag CellChanged would take
    // them for the user's input and call Refresh again, without end.
    FFilling = true;
    FillSequenceGrid(Sequences, SequencesSG);
    for (int r = 1; r < SequencesSG->RowCount(); ++r) {
        const bool filled = static_cast<size_t>(r) <= Sequences.size();
        // Replaces the text from FillSequenceGrid, which knows neither the page rules nor the
        // reveal box.
        if (filled)
            SequencesSG->SetCell(SequenceCol, r, SequenceText(Sequences[static_cast<size_t>(r - 1)]));
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem *item = SequencesSG->item(r, c);
            // An empty cell may have no item, and the flags below need one to be set on.
            if (!item) {
                item = new QTableWidgetItem;
                SequencesSG->setItem(r, c, item);
            }
            // Rows beyond the list and hidden sequences are not edited.
            const bool editable = filled && (c != SequenceCol || RevealBT->isChecked());
            item->setFlags(editable ? item->flags() | Qt::ItemIsEditable
                                    : item->flags() & ~Qt::ItemIsEditable);
        }
    }
    FFilling = false;
}

void TSequencesForm::CellChanged(int Row, int Col)
{
    // Skips the dialog's own filling, the header row and the blank row that stands in for an empty
    // list.
    if (FFilling || Row < 1 || static_cast<size_t>(Row) > Sequences.size())
        return;
    TSequence &s = Sequences[static_cast<size_t>(Row - 1)];
    // The signal gives the row first, the grid takes the column first.
    const QString text = SequencesSG->Cell(Col, Row);
    if (Col == NameCol)
        s.SequenceName = text;
    else if (Col == IntervalCol)
        ParseInt(text, s.Interval);
    else if (Col == SequenceCol && RevealBT->isChecked()) {
        // Undoes the printable form shown in the cell. Without the reveal box this branch is not
        // taken, so a masked text cannot overwrite the real bytes.
        const QByteArray typed = UnescapeControlChars(TConverter::StrToAnsi(text));
        // Typed bytes no longer fit the recorded ranges: the page's rule masks them from now on.
        if (typed != s.Sequence) {
            s.Sequence = typed;
            s.SecretsKnown = false;
            s.Secrets.clear();
        }
    }
    // Shows what was really stored: after a delay that is no number the cell returns to the old
    // one.
    Refresh();
}

// Row 1 is step 0. The header row gives -1 and no current row gives -2, so callers must check the
// range.
int TSequencesForm::CurrentIndex() const
{
    return SequencesSG->currentRow() - 1;
}

// Puts a new step for the host's current sheet into the list, has the host edit it, and takes it
// out again if it has no bytes afterwards. Without a sheet whose tag is above 0 nothing happens.
void TSequencesForm::InsertLine(bool After)
{
    QWidget *sheet = FHost ? FHost->CurrentCommandSheet() : nullptr;
    if (!sheet || WidgetTag(sheet) <= 0)
        return;
    // No selection counts as the first step. With 3 steps and the second selected, index 1 inserts
    // before it and 2 after it; in an empty list both commands use 0.
    int index = std::max(CurrentIndex(), 0);
    if (After && !Sequences.empty())
        ++index;
    index = std::min<int>(index, static_cast<int>(Sequences.size()));
    // The step starts with a delay of 1000 ms, no bytes and the present state of the sheet's
    // controls.
    Sequences.insert(Sequences.begin() + index, TSequence(FHost->SelectedCaption(), 1000, {}, sheet));
    Refresh();
    // One more than the list index because of the header row.
    SequencesSG->setCurrentCell(index + 1, 0);
    FHost->EditRecordedOperation(Sequences[static_cast<size_t>(index)]);
    // The step is looked up by its index again after the host call instead of through a kept
    // reference. Empty bytes mean that the edit produced no operation.
    if (Sequences[static_cast<size_t>(index)].Sequence.isEmpty())
        Sequences.erase(Sequences.begin() + index);
    Refresh();
}

void TSequencesForm::DeleteLine()
{
    const int index = CurrentIndex();
    // The blank row of an empty list also gives index 0, so the size has to be checked too.
    if (index >= 0 && static_cast<size_t>(index) < Sequences.size())
        Sequences.erase(Sequences.begin() + index);
    Refresh();
    SequencesSG->setFocus();
}

void TSequencesForm::EditLine()
{
    TSequence *s = SequenceAt(Sequences, CurrentIndex());
    if (s && FHost)
        FHost->EditRecordedOperation(*s);
    Refresh();
}

void TSequencesForm::IntervalsClick()
{
    QString value = QStringLiteral("1000");
    int32_t interval = 0;
    // Cancelling or entering something that is no number leaves all delays as they are; otherwise
    // each step gets the same one.
    if (InputValue(TranslateText(rstrIntervalsCaption), TranslateText(rstrIntervalsPrompt), value, this) &&
        ParseInt(value, interval)) {
        for (TSequence &s : Sequences)
            s.Interval = interval;
        Refresh();
    }
    SequencesSG->setFocus();
}

// Writes four lines per grid row: the name as a comment, the bytes to send, a comment and the
// printer check. Names come from the grid, bytes from the list. An empty list still gives one such
// block, with nothing after its name mark and its send mark.
void TSequencesForm::ExportScript(const QString &FileName) const
{
    TSafeFile file(FileName);
    if (!file.Open())
        throw EFCreateError(FormatMessage(rstrFileCreateError, {FileName}));
    QByteArray text;
    for (int r = 1; r < SequencesSG->RowCount(); ++r) {
        text += "// " + TConverter::StrToAnsi(SequencesSG->Cell(NameCol, r)) + "\r\n";
        // The real bytes, whatever the cell shows: the script is for a device.
        const bool filled = static_cast<size_t>(r) <= Sequences.size();
        text += "PC -> " +
                (filled ? EscapeControlChars(Sequences[static_cast<size_t>(r - 1)].Sequence) : QByteArray()) +
                "\r\n";
        text += "// Kontrola\r\nPC <- CheckPrinter\r\n";
    }
    // The script holds the bytes unmasked, so access is limited to the owner before they are
    // written.
    file.SetPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The commit is not tried after a failed write; either failure raises the same exception.
    if (!file.Write(text) || !file.Commit())
        throw EFCreateError(FormatMessage(rstrFileCreateError, {FileName}));
}

bool TSequencesForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == ToolBar && Event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(Event);
        const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
        // Comparing only the two wanted bits requires both Shift and Ctrl but lets further
        // modifiers pass.
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & both) == both) {
            TFileDialogRequest request;
            request.Kind = TFileDialogKind::Save;
            request.Title = TranslateText(rstrScriptTitle);
            request.Filter = rstrScriptFilter;
            request.DefaultExt = QStringLiteral("tdf");
            request.FileName = QCoreApplication::applicationDirPath() + QStringLiteral("/Skrypt");
            const QString name = ChooseFile(request);
            if (!name.isEmpty())
                ExportScript(name);
            // The press is consumed even when the file choice was cancelled; other events go on to
            // the base class.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

TSeqRegModeForm::TSeqRegModeForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SeqRegModeForm"));
    setWindowTitle(TranslateText(rstrRecordingModeCaption));
    auto *layout = new QVBoxLayout(this);
    // The order of the captions is the meaning of the result: AskRecordingMode returns 0 for
    // starting anew and 1 for appending.
    ModeRG = new TRadioGroup(
        QString(), {TranslateText(rstrRecordingModeNew), TranslateText(rstrRecordingModeAppend)}, this);
    ModeRG->setObjectName(QStringLiteral("ModeRG"));
    ModeRG->SetItemIndex(0);
    layout->addWidget(ModeRG);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    OKBT = ToolButton(row, this, "OKBT", QStringLiteral("OK"));
    CancelBT = ToolButton(row, this, "CancelBT", QStringLiteral("Anuluj"));
    OKBT->setDefault(true);
    layout->addLayout(row);
    connect(OKBT, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBT, &QPushButton::clicked, this, &QDialog::reject);
}

TSequenceEditForm::TSequenceEditForm(QWidget *Parent) : QWidget(Parent)
{
    setWindowTitle(TranslateText(QStringLiteral("SequenceEditForm")));
}

int AskRecordingMode(QWidget *Parent)
{
    TSeqRegModeForm form(Parent);
    // Cancelling gives -1, which differs from both modes, so a caller must test for it before
    // using the result.
    return form.exec() == QDialog::Accepted ? form.ModeRG->ItemIndex() : -1;
}

// Value is both the text offered at first and the result; it is changed only when the dialog is
// accepted.
bool InputValue(const QString &Caption, const QString &Prompt, QString &Value, QWidget *Parent)
{
    QDialog dialog(Parent);
    dialog.setObjectName(QStringLiteral("InputValue"));
    dialog.setWindowTitle(Caption);
    const QFontMetrics metrics(dialog.font());
    // The average width over the 52 letters is the base for the horizontal measures, so the layout
    // grows with the font.
    const int average =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
        52;
    const int height = metrics.height();
    // A horizontal unit is a quarter of the average letter width, a vertical one an eighth of the
    // font height. With 6 and 16 pixels the dialog is 180 * 6 / 4 = 270 wide and 63 * 16 / 8 = 126
    // high. Multiplying first keeps the integer division from losing the fraction of each unit.
    auto x = [average](int Units) { return Units * average / 4; };
    auto y = [height](int Units) { return Units * height / 8; };
    dialog.setFixedSize(x(180), y(63));
    auto *label = new QLabel(Prompt, &dialog);
    label->move(x(8), y(8));
    auto *edit = new QLineEdit(Value, &dialog);
    edit->setObjectName(QStringLiteral("Value"));
    edit->setMaxLength(255);
    edit->setGeometry(x(8), y(19), x(164), edit->sizeHint().height());
    edit->selectAll();
    auto *ok = new QPushButton(TranslateText(QStringLiteral("OK")), &dialog);
    ok->setObjectName(QStringLiteral("OKBT"));
    ok->setDefault(true);
    ok->move(x(38), y(41));
    auto *cancel = new QPushButton(TranslateText(QStringLiteral("Anuluj")), &dialog);
    cancel->setObjectName(QStringLiteral("CancelBT"));
    cancel->move(x(92), y(41));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Value = edit->text();
    return true;
}

} // namespace console
