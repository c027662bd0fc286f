/*
 * Turns the chosen action, with the file or grid row picked for it, into "@A" packets and puts the
 * device's answers back into the grid. One FrameSpec holds the rules, working on a TFrameState;
 * the frame class adds what needs widgets or the link: row buttons, column widths, progress and
 * text decoding. Both share the current row, the raw device names and the row-button flag through
 * that state. ActionChanged runs before packets are built, so the device check and progress
 * handler fit the action. Parse stores names as raw bytes, and ProcessAnswer decodes them
 * afterwards.
 */
#include "FrameAnimation.h"

#include "Common.IniFile.h"
#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "ConsoleFolders.h"
#include "DQX210.h"
#include "FrameGraphic.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

using namespace console;

namespace {

// The values are the item positions of the "ActionType" combo, so the two have to be reordered
// together. Range tests also rely on the order: AnimationRowAction takes 6 to 8, React enables the
// file field up to 4 and shows the grid from 5 to 9.
enum : int {
    ProgramAction = 0,
    ProgramAndActivateAction = 1,
    ActivateFileAction = 2,
    FileCRCAction = 3,
    DeleteFileAction = 4,
    ListAction = 5,
    ActivateRowAction = 6,
    RowCRCAction = 7,
    DeleteRowAction = 8,
    ActiveNameAction = 9,
    SwitchOffAction = 10,
    DeleteAllAction = 11,
};

// Key in Ints of the current grid row. Data rows count from 1, because row 0 is kept for the
// headings.
const QString AnimationRowField = QStringLiteral("Row");
// The names of the grid's rows as the device sent them (in its code page), CR between rows: the row actions
// address a name with these bytes, while the grid shows them decoded.
const QString AnimationDeviceNamesField = QStringLiteral("DeviceNames");
// Key in Ints of a 0/1 flag: React decides whether the row buttons may show, PlaceRowButtons
// carries it out.
const QString AnimationRowButtonsField = QStringLiteral("RowButtons");
const QString AnimationPreparingText = QStringLiteral("Przygotowywanie danych...");
const QString AnimationSendingText = QStringLiteral("Wysyłanie danych...");

QString AnimationFileName(const TFrameState &S)
{
    return FromBytes(S.Text("AnimationFile"));
}

// True for the actions that take their animation from the grid; the others that need a name take
// it from the file field.
bool AnimationRowAction(const TFrameState &S)
{
    const int action = S.Index("ActionType");
    return action >= ActivateRowAction && action <= DeleteRowAction;
}

// The name the device knows the animation by, as the packet carries it: the list row's bytes as the device
// sent them for the row actions, else the file's name in the device's code page.
QByteArray AnimationName(const TFrameState &S, const TBuildContext &C)
{
    if (AnimationRowAction(S)) {
        const int row = S.Ints.value(AnimationRowField, 1);
        // The list counts from 0 and the grid rows from 1, so row 3 finds its bytes in device[2].
        const QByteArrayList device = S.Texts.value(AnimationDeviceNamesField).split('\r');
        // The key has to be tested as well: splitting a missing, hence empty, value still yields
        // one empty entry, which row 1 would otherwise take as its name.
        if (S.Texts.contains(AnimationDeviceNamesField) && row >= 1 && row <= device.size() &&
            !S["Grid"].Cell(0, row).isEmpty())
            return device[row - 1];
        // Without stored bytes the shown text is encoded with the link's character set instead.
        return C.E(S["Grid"].Cell(0, row));
    }
    return C.E(ToBytes(QFileInfo(AnimationFileName(S)).fileName()));
}

// A command packet without data: both size fields are 0, and the second CR closes an empty data
// field. "20" with the name "a.bin" gives "20;0@A0/0/a.bin" and two CRs; "20" with no name is what
// the switch-off action sends.
QByteArray AnimationPacket(const char *Operation, const QByteArray &Name = {})
{
    return QByteArray(Operation) + ";0@A0/0/" + Name + "\r\r";
}

// The grid cut to one empty data row, which becomes current.
void AnimationSingleRow(TFrameState &S)
{
    TControlState &grid = S["Grid"];
    // The width is taken before the rows are replaced, so the new empty row has as many cells as
    // the grid had columns. Row 0 survives the resize.
    const int cols = grid.ColCount();
    grid.Cells.resize(2);
    grid.Cells[1] = QByteArrayList(cols);
    S.Ints[AnimationRowField] = 1;
}

// What the device answers after "@A", up to the first of the enders.
QByteArray AnimationAnswerField(const QByteArray &Answer, char Ender)
{
    // For an answer holding "@A1F2B/0" the ender '/' gives "1F2B". Without "@A" the result is
    // empty, and without the ender it is the whole remainder.
    const qsizetype at = Answer.indexOf("@A");
    if (at < 0)
        return {};
    const QByteArray rest = Answer.mid(at + 2);
    const qsizetype end = rest.indexOf(Ender);
    return end < 0 ? rest : rest.left(end);
}

} // namespace

namespace console {

// Splits the file into numbered-by-kind packets: a 50000-byte file gives blocks of 23808, 23808
// and 2384 bytes, announced as "0;1@A50000/31744/", "1;1@A50000/31744/" and "1;1@A50000/3180/".
// The total is in raw bytes, the second number in base64 characters. An empty file gives no
// packets.
TPackets AnimationUploadPackets(const QByteArray &FileBytes, const QByteArray &EncodedName)
{
    TPackets packets;
    const QByteArray size = QByteArray::number(FileBytes.size());
    // The block size is a multiple of 3, so full blocks encode without '=' padding and just the
    // last one can carry it. A new size should keep that property.
    for (qsizetype at = 0; at < FileBytes.size(); at += AnimationBlockSize) {
        const QByteArray data = FileBytes.mid(at, AnimationBlockSize).toBase64();
        packets.push_back(QByteArray(at == 0 ? "0" : "1") + ";1@A" + size + '/' +
                          QByteArray::number(data.size()) + '/' + EncodedName + '\r' + data + '\r');
    }
    return packets;
}

// These are the same eight actions for which React can enable "ButtonSend" and Build has a case; a
// new sending action has to be added in all three places. Reading actions and an index outside the
// list give false.
bool AnimationActionSends(int Action)
{
    switch (Action) {
    case ProgramAction:
    case ProgramAndActivateAction:
    case ActivateFileAction:
    case DeleteFileAction:
    case ActivateRowAction:
    case DeleteRowAction:
    case SwitchOffAction:
    case DeleteAllAction:
        return true;
    default:
        return false;
    }
}

} // namespace console

// React sets what the form offers, Build and BuildRequest make the packets of sending and reading
// actions, and Parse stores an answer. They see just the state and the build context, never the
// widgets or the link, which is why decoding names is left to ProcessAnswer.
const FrameSpec TAnimationFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TAnimationFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Programowanie animacji");
    // The device's answers are taken as they come, without a frame or check-digit test.
    s.AnswerCheck = TAnswerCheck::None;
    s.Stretch = QStringLiteral("Grid");
    s.Ints = {{AnimationRowField, 1}, {AnimationRowButtonsField, 0}};
    s.Form = {
        Combo("ActionType", "Akcja",
              {QStringLiteral("Zaprogramuj animację wybraną w polu \"Plik\""),
               QStringLiteral("Zaprogramuj i uaktywnij animację wybraną w polu \"Plik\""),
               QStringLiteral("Uaktywnij animację wybraną w polu \"Plik\""),
               QStringLiteral("Pobierz CRC animacji wybranej w polu \"Plik\""),
               QStringLiteral("Usuń animację wybraną w polu \"Plik\""),
               QStringLiteral("Pobierz listę animacji"),
               QStringLiteral("Uaktywnij animację wybraną na liście"),
               QStringLiteral("Pobierz CRC animacji wybranej na liście"),
               QStringLiteral("Usuń animację wybraną na liście"),
               QStringLiteral("Pobierz nazwę aktywnej animacji"),
               QStringLiteral("Wyłącz pokazywanie animacji"), QStringLiteral("Usuń wszystkie animacje")},
              1),
        FileNameEdit("AnimationFile", "Plik", QStringLiteral("Plik animacji"),
                     QStringLiteral("Wszystkie pliki (*.*)"), QString()),
        ProgressBar("ProgressBar", QString(), 0, 100),
        Label("MessagePanel", AnimationPreparingText),
        Picture("Image", QString(), 256, 64),
        Grid("Grid", 5, 2, 0, 1, {QStringLiteral(" Animacja"), QStringLiteral(" CRC"), {}, {}, {}}),
        Link("Link", QStringLiteral("Pobierz Lumograf - aplikację do programowania grafik i animacji"),
             QStringLiteral("Dedykowana aplikacja do programowania grafik i animacji")),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // An empty Changed stands for no particular control: the message and the picture stay
        // hidden until a file is chosen.
        if (Changed.isEmpty()) {
            S["MessagePanel"].Visible = false;
            S["Image"].Visible = false;
        }
        const int a = S.Index("ActionType");
        const bool file = !S.Text("AnimationFile").isEmpty();
        // The file actions also need a file name, while the row actions are enabled without
        // looking at the grid; Build returns no packets for them when the row is empty.
        S.Enable("ButtonSend", ((a == ProgramAction || a == ProgramAndActivateAction ||
                                 a == ActivateFileAction || a == DeleteFileAction) &&
                                file) ||
                                   a == ActivateRowAction || a == DeleteRowAction || a == SwitchOffAction ||
                                   a == DeleteAllAction);
        S.Enable("ButtonRead", (a == FileCRCAction && file) || a == ListAction || a == RowCRCAction ||
                                   a == ActiveNameAction);
        S.Enable("ProgressBar", a == ProgramAction || a == ProgramAndActivateAction);
        S.Enable("AnimationFile", a <= DeleteFileAction);
        // The grid serves the actions that fill it or pick from it, 3 and 5 to 9. For the rest it
        // is hidden, which also clears the row-button flag below.
        const bool grid = a == FileCRCAction || (a >= ListAction && a <= ActiveNameAction);
        S["Grid"].Visible = grid;
        S["Grid"].Enabled = grid;
        const int row = S.Ints.value(AnimationRowField, 1);
        // An empty name cell keeps the buttons away, as there is no animation for them to act on.
        S.Ints[AnimationRowButtonsField] = grid && !S["Grid"].Cell(0, row).isEmpty() ? 1 : 0;
        if (Changed == QLatin1String("AnimationFile")) {
            // The preview of the chosen file; a file that is no picture shows nothing.
            QImage picture;
            // The picture is loaded just from an existing file; otherwise the null image assigned
            // below replaces the preview of the file chosen before.
            if (QFileInfo(AnimationFileName(S)).isFile())
                picture.load(AnimationFileName(S));
            S["Image"].Picture = picture;
            S["MessagePanel"].Caption.clear();
            S["MessagePanel"].Visible = true;
            S["Image"].Visible = true;
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const int a = S.Index("ActionType");
        const QByteArray name = AnimationName(S, C);
        // Whether there is no name to act on: row actions look at the current cell, the others at
        // the file name without its folder. A path ending in a slash, such as "anim/", has an
        // empty file name and counts as none.
        const bool none = AnimationRowAction(S)
                              ? S["Grid"].Cell(0, S.Ints.value(AnimationRowField, 1)).isEmpty()
                              : QFileInfo(AnimationFileName(S)).fileName().isEmpty();
        switch (a) {
        case ProgramAction:
        case ProgramAndActivateAction: {
            const QString fileName = AnimationFileName(S);
            // Programming needs the file itself, not merely its name as activating or deleting
            // does, so a path to no file sends nothing.
            if (!QFileInfo(fileName).isFile())
                return TPackets{};
            S["MessagePanel"].Caption = AnimationPreparingText;
            S["MessagePanel"].Visible = true;
            S["Image"].Visible = false;
            // Order matters: the unnamed "20" that switches the showing off goes first, then the
            // blocks in file order, and the named "20" that activates the animation comes last,
            // once its data has been sent.
            TPackets packets{AnimationPacket("20")};
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly)) {
                S["MessagePanel"].Caption = AnimationSendingText;
                throw Exception(file.errorString());
            }
            const QByteArray bytes = file.readAll();
            for (const QByteArray &packet : AnimationUploadPackets(bytes, name))
                packets.push_back(packet);
            // The bar's range is in raw file bytes, not in the longer base64 text, and its state
            // is set to the full position here; OnProgress moves the widget during the run.
            S["ProgressBar"].Min = 0;
            S["ProgressBar"].Max = int(bytes.size());
            S["ProgressBar"].Position = int(bytes.size());
            S["MessagePanel"].Caption = AnimationSendingText;
            if (a == ProgramAndActivateAction)
                packets.push_back(AnimationPacket("20", name));
            return packets;
        }
        case ActivateFileAction:
        case ActivateRowAction:
            if (none)
                return TPackets{};
            return TPackets{AnimationPacket("20", name)};
        case DeleteFileAction:
        case DeleteRowAction:
            if (none)
                return TPackets{};
            // As before an upload, the showing is switched off first, then "9" deletes the named
            // animation.
            return TPackets{AnimationPacket("20"), AnimationPacket("9", name)};
        case SwitchOffAction:
            return TPackets{AnimationPacket("20")};
        case DeleteAllAction:
            return TPackets{AnimationPacket("99")};
        default:
            return TPackets{};
        }
    };
    // The reading counterpart of Build. Sending actions fall to the default and give no packets,
    // just as reading actions do in Build.
    s.BuildRequest = [](TFrameState &S, const TBuildContext &C) {
        switch (S.Index("ActionType")) {
        case FileCRCAction:
        case RowCRCAction:
            return TPackets{AnimationPacket("10", AnimationName(S, C))};
        case ListAction:
            return TPackets{AnimationPacket("30")};
        case ActiveNameAction:
            // The same layout as AnimationPacket makes, with "0" standing where the name would be.
            return TPackets{QByteArray("21;0@A0/0/0\r\r")};
        default:
            return TPackets{};
        }
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        const int a = S.Index("ActionType");
        if (a == FileCRCAction || a == RowCRCAction) {
            if (a == FileCRCAction) {
                // The answer is read here for its CRC alone, so the name shown beside it comes
                // from the file field. The grid is cut down before the cell is written, because
                // the cut empties row 1.
                const QByteArray name = ToBytes(QFileInfo(AnimationFileName(S)).fileName());
                AnimationSingleRow(S);
                S["Grid"].SetCell(0, 1, name);
                // The row's device bytes are the file name's encoding, which the frame's link gives.
                S.Texts.remove(AnimationDeviceNamesField);
            }
            // For a row's CRC the list stays as it is and just the current row's cell changes; for
            // a file's CRC the current row is the single one made above.
            S["Grid"].SetCell(1, S.Ints.value(AnimationRowField, 1), AnimationAnswerField(Answer, '/'));
        } else if (a == ListAction) {
            const QList<QByteArray> names = AnimationAnswerField(Answer, '\r').split(';');
            TControlState &grid = S["Grid"];
            const int cols = grid.ColCount();
            // Keeps the heading row and drops the old names, so a shorter list leaves no rows
            // behind.
            grid.Cells.resize(1);
            int row = 1;
            QByteArrayList device;
            for (const QByteArray &name : names) {
                // A row is added for empty names too, but row advances just for real ones. "a;b;"
                // gives three data rows with names in 1 and 2 and a blank third; an empty answer
                // still leaves one blank row.
                grid.Cells.push_back(QByteArrayList(cols));
                if (!name.isEmpty()) {
                    grid.SetCell(0, row++, name);
                    device.append(name);
                }
            }
            // Empty names were skipped here as in the grid, so entry n of this list keeps matching
            // row n + 1.
            S.Texts[AnimationDeviceNamesField] = device.join('\r');
            S.Ints[AnimationRowField] = 1;
        } else if (a == ActiveNameAction) {
            AnimationSingleRow(S);
            S["Grid"].SetCell(0, 1, AnimationAnswerField(Answer, '/'));
            // Saved before ProcessAnswer decodes the cell, so a later row action still sends the
            // device's own bytes.
            S.Texts[AnimationDeviceNamesField] = S["Grid"].Cell(0, 1);
        }
    };
    return s;
}();

TAnimationFrame::TAnimationFrame(QWidget *Parent) : TSpecSendOrReadFrame(TAnimationFrameSpec, Parent)
{
    auto *grid = qobject_cast<TStringGrid *>(Control(QStringLiteral("Grid")));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(false);
    // The buttons are children of the viewport, so the rectangles that visualRect returns can be
    // used as their geometry directly. They start hidden until PlaceRowButtons finds a row for
    // them.
    auto button = [this, grid](const char *Name, const QString &Caption, void (TAnimationFrame::*Click)()) {
        auto *b = new QPushButton(Caption, grid->viewport());
        b->setObjectName(QString::fromLatin1(Name));
        b->hide();
        connect(b, &QPushButton::clicked, this, Click);
        return b;
    };
    ReadAnimationCRC =
        button("ReadAnimationCRC", QStringLiteral("Pobierz CRC"), &TAnimationFrame::ReadAnimationCRCClick);
    ActivateAnimation =
        button("ActivateAnimation", QStringLiteral("Uaktywnij"), &TAnimationFrame::ActivateAnimationClick);
    DeleteAnimation =
        button("DeleteAnimation", QStringLiteral("Usuń"), &TAnimationFrame::DeleteAnimationClick);
    // The link's caption is long: it wraps on a narrow window.
    if (auto *link = qobject_cast<QLabel *>(Control(QStringLiteral("Link"))))
        link->setWordWrap(true);
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int Row) {
        if (Row < 1)
            return;
        TFrameState s = State();
        // Nothing to do when the state already has this row. The new row is stored before React
        // runs, because React looks up that row's name to decide on the buttons.
        if (s.Ints.value(AnimationRowField) == Row)
            return;
        s.Ints[AnimationRowField] = Row;
        SetState(s);
        React(QStringLiteral("Grid"));
    });
    // Resizing a column or scrolling moves the cells under the buttons, so they are placed again.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceRowButtons(); });
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceRowButtons(); });
    ActionChanged();
    SizeGridColumns();
    PlaceRowButtons();
}

// Fits the run settings to the current action. It is called at construction, when "ActionType"
// changes and again before packets are built, so a run does not use the settings of an earlier
// action.
void TAnimationFrame::ActionChanged()
{
    const int action = State().Index(QStringLiteral("ActionType"));
    CheckAfterPackets = AnimationActionSends(action);
    if (action == ProgramAction || action == ProgramAndActivateAction)
        OnProgress = [this](int Min, int Max, int Position) {
            auto *bar = qobject_cast<QProgressBar *>(Control(QStringLiteral("ProgressBar")));
            bar->setRange(Min, Max);
            bar->setValue(Position);
            // Paints at once, without waiting for the event loop to get to it during the upload.
            bar->repaint();
            // The position reaching the maximum means the upload is through, so its message goes
            // away.
            if (Max == Position)
                Control(QStringLiteral("MessagePanel"))->hide();
        };
    else
        OnProgress = nullptr;
}

void TAnimationFrame::BuildSendPackets(TPackets &Packets)
{
    ActionChanged();
    TSpecSendOrReadFrame::BuildSendPackets(Packets);
}

void TAnimationFrame::BuildRequestPackets(TPackets &Packets)
{
    ActionChanged();
    TSpecSendOrReadFrame::BuildRequestPackets(Packets);
}

void TAnimationFrame::ProcessAnswer(const QByteArray &Answer)
{
    TSpecSendOrReadFrame::ProcessAnswer(Answer);
    // The names came in the device's code page: the grid shows them decoded with the link's character set
    // (the row actions keep the bytes the device sent); a file's name gets its bytes the same way back.
    if (CommunicationObject) {
        TFrameState s = State();
        const int action = s.Index(QStringLiteral("ActionType"));
        TControlState &grid = s[QStringLiteral("Grid")];
        if (action == ListAction || action == ActiveNameAction) {
            const QByteArrayList device = s.Texts.value(AnimationDeviceNamesField).split('\r');
            // Both bounds are needed: the stored list and the grid can differ in length, as the
            // grid may hold blank rows after the names.
            for (int row = 1; row <= device.size() && row < grid.RowCount(); ++row)
                if (!grid.Cell(0, row).isEmpty())
                    grid.SetCell(0, row, CommunicationObject->DecodeText(device[row - 1]));
            SetState(s);
        } else if (action == FileCRCAction) {
            // Parse removed the old bytes, since it has no link to encode with; this makes row 1
            // usable by the row actions after a file's CRC was read.
            s.Texts[AnimationDeviceNamesField] = CommunicationObject->EncodeText(grid.Cell(0, 1));
            SetState(s);
        }
    }
    // The row the answer made current is selected, and the controls follow the new grid.
    auto *grid = qobject_cast<TStringGrid *>(Control(QStringLiteral("Grid")));
    const int row = State().Ints.value(AnimationRowField, 1);
    if (row < grid->RowCount()) {
        // Selecting the row would otherwise fire currentCellChanged and its handler. The blocker
        // ends with this block, and React is then called once for the new grid.
        const QSignalBlocker blocker(grid);
        grid->setCurrentCell(row, 0);
    }
    React(QStringLiteral("Grid"));
}

void TAnimationFrame::AfterReact(const QString &Changed)
{
    if (Changed == QLatin1String("ActionType"))
        ActionChanged();
    // The widths come first: PlaceRowButtons reads the cell rectangles that follow from them.
    SizeGridColumns();
    PlaceRowButtons();
}

void TAnimationFrame::ButtonClicked(const QString &Name)
{
    if (Name != QLatin1String("Link")) {
        TSpecSendOrReadFrame::ButtonClicked(Name);
        return;
    }
    console::OpenGraphicsAppLink();
}

void TAnimationFrame::resizeEvent(QResizeEvent *Event)
{
    TSpecSendOrReadFrame::resizeEvent(Event);
    SizeGridColumns();
    PlaceRowButtons();
}

void TAnimationFrame::SizeGridColumns()
{
    // The button columns fit their captions, the CRC its digits; the name takes the rest.
    auto *grid = qobject_cast<TStringGrid *>(Control(QStringLiteral("Grid")));
    const QFontMetrics metrics(grid->font());
    // The order has to match grid columns 2, 3 and 4 here and in PlaceRowButtons.
    const QList<QPushButton *> buttons{ReadAnimationCRC, ActivateAnimation, DeleteAnimation};
    int used = 0;
    for (int i = 0; i < buttons.size(); ++i) {
        const int width = metrics.horizontalAdvance(buttons[i]->text()) + 24;
        grid->setColumnWidth(2 + i, width);
        used += width;
    }
    const int crc = metrics.horizontalAdvance(QStringLiteral(" CRC  FFFFFFFF ")) + 8;
    grid->setColumnWidth(1, crc);
    used += crc;
    // With a viewport of 800 and 430 used, the name gets 370. With a viewport of 400 the remainder
    // is -30, so the heading's width is used instead and the columns run past the edge.
    grid->setColumnWidth(0, std::max(metrics.horizontalAdvance(QStringLiteral(" Animacja ")) + 8,
                                     grid->viewport()->width() - used));
}

void TAnimationFrame::PlaceRowButtons()
{
    auto *grid = qobject_cast<TStringGrid *>(Control(QStringLiteral("Grid")));
    const TFrameState s = State();
    const int row = s.Ints.value(AnimationRowField, 1);
    // The row is checked against the widget too, since the state may name a row that the grid does
    // not have.
    const bool shown = s.Ints.value(AnimationRowButtonsField) != 0 && row < grid->RowCount();
    const QList<QPushButton *> buttons{ReadAnimationCRC, ActivateAnimation, DeleteAnimation};
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *b = buttons[i];
        if (shown) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 2 + i));
            // Moves the left edge by 2 and the top by 1 while right and bottom stay, so an
            // 80-pixel cell gets a 78-pixel button and the grid lines remain visible.
            b->setGeometry(cell.adjusted(2, 1, 0, 0));
        }
        b->setVisible(shown);
        b->setEnabled(shown);
    }
}

// Acts as if the user had picked the action in the combo: React updates the controls, and
// AfterReact then calls ActionChanged. The row buttons need this before they execute, because the
// packets are built from the action in the state.
void TAnimationFrame::SelectAction(int Action)
{
    TFrameState s = State();
    s[QStringLiteral("ActionType")].Index = Action;
    SetState(s);
    React(QStringLiteral("ActionType"));
}

void TAnimationFrame::ReadAnimationCRCClick()
{
    SelectAction(RowCRCAction);
    ExecuteRead();
}

void TAnimationFrame::ActivateAnimationClick()
{
    SelectAction(ActivateRowAction);
    ExecuteSend();
}

void TAnimationFrame::DeleteAnimationClick()
{
    // The delete and the list read after it are one operation.
    TBusyGuard guard;
    if (!guard)
        return;
    // The name is taken from the current row while the delete packets are built, so the list may
    // be replaced only after that. The form is left on the list action, with row 1 current again.
    SelectAction(DeleteRowAction);
    ExecuteSend();
    SelectAction(ListAction);
    ExecuteRead();
}
