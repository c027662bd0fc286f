#pragma once

// Command frames as data. A frame is one constant `FrameSpec`: its base, base options, title, hide bit, the
// form as lines for the form builder, its own fields, and pure functions over a `TFrameState`, the value of
// every control by object name (texts as Windows-1250 bytes) and of the own fields:
//   React(state, changed)  the frame's change and click handlers (enabling, refilled items, captions); run
//                          with an empty name as the constructor runs them;
//   Build(state, ctx)      the command packets, and the state after (line number moved on, grid cleared);
//   BuildRequest           the request packets of a frame that reads;
//   Parse(state, answer)   the answer into shown fields, after the base's check of frame and check digits
//                          when AnswerCheck says so;
//   Secrets(packet)        the fields of a packet masked in the link's views.
// One generic class per base (TSpecSendFrame, TSpecSendAndReadFrame, TSpecSendOrReadFrame) builds the form,
// reads the controls into a state, calls the functions and writes the state back. A frame gets a class of
// its own (derived from the generic one) only for a hook the functions cannot hold.

#include "FrameBasic.h"
#include "FrameSend.h"
#include "FrameSendAndRead.h"
#include "FrameSendOrRead.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QFontMetrics;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class TIniFile;
class TDateTimeSelector;

namespace console {

// ---- the state ----

// What one control holds. Only the members of its kind mean anything; Enabled, Visible and Caption apply
// to every kind (a control's buddy label "<Name>Label" follows its Enabled and Visible).
struct TControlState {
    QByteArray Text;                   // edit, combo (its current item's text), label
    QList<QByteArray> Lines;           // memo
    std::vector<QByteArrayList> Cells; // grid: Cells[row][col], fixed rows and columns counted
    int Index = -1;                    // combo, radio group, tab pages (the page shown)
    bool Checked = false;              // check box
    QList<bool> Checks;                // check list, one per item
    double Date = -1;                  // date selector (day number, -1 empty)
    bool Enabled = true;
    bool Visible = true;
    QString Caption;   // label text, check box text, group caption, button caption, the text of a
                       // labelled control's label
    QStringList Items; // combo, radio group and check list items; grid: the column widths
                       // in pixels as decimal texts ("-1" hides a column, "*" fills what the other
                       // columns leave), empty: as laid out
    int Position = 0;  // track bar, progress bar: the position, within Min..Max
    int Min = 0, Max = 0;
    QImage Picture; // picture
    QByteArray Cell(int Col, int Row) const;
    void SetCell(int Col, int Row, const QByteArray &Value);
    int RowCount() const { return static_cast<int>(Cells.size()); }
    int ColCount() const { return Cells.empty() ? 0 : static_cast<int>(Cells.front().size()); }
};

struct TFrameState {
    QMap<QString, TControlState> Controls;
    // The frame's own fields: named integers, texts and lists.
    QMap<QString, int> Ints;
    QMap<QString, QByteArray> Texts;
    QMap<QString, QList<QByteArray>> Lists;
    // Set by React on a user's change: the control that takes the focus once the state is written, when it
    // is enabled and visible then.
    QString FocusTo;

    // The control of that name; a name the form does not hold raises (a programming error in a frame
    // description).
    TControlState &operator[](const QString &Name);
    const TControlState &operator[](const QString &Name) const;
    bool Has(const QString &Name) const { return Controls.contains(Name); }

    QByteArray Text(const QString &Name) const { return (*this)[Name].Text; }
    int Index(const QString &Name) const { return (*this)[Name].Index; }
    bool Checked(const QString &Name) const { return (*this)[Name].Checked; }
    bool Enabled(const QString &Name) const { return (*this)[Name].Enabled; }
    // Enabled and checked, as the frames read "when the box is enabled and checked".
    bool On(const QString &Name) const { return Enabled(Name) && Checked(Name); }
    void Enable(const QString &Name, bool On) { (*this)[Name].Enabled = On; }
    void Enable(const QStringList &Names, bool On);
    // Refills a combo's items: the index is kept when the new list is long enough, else 0.
    void Refill(const QString &Name, const QStringList &Items);
};

// ---- building packets ----

// What the builders need of the link and of the moment.
struct TBuildContext {
    // TQX210.EncodeText (the options' character set); identity when no link is there (tests).
    std::function<QByteArray(const QByteArray &)> EncodeText;
    QDate Today;
    // The moment the packets are built (Today is its date).
    QDateTime Now;
    QByteArray CashDeskName, CashierName, IgnoredParameter;
    int PrinterVersion = 0;
    // TQX210.GetProtocolVersion.
    int ProtocolVersion = 0;

    QByteArray E(const QByteArray &Text) const { return EncodeText ? EncodeText(Text) : Text; }
    // ToPacketDecimal.
    static QByteArray D(const QByteArray &Text);
    bool HasOptionalNames() const { return !CashDeskName.isEmpty() || !CashierName.isEmpty(); }
};

// The clock the frames' contexts take Today and Now from; an empty function (the default) is the computer's
// clock. Tests put a fixed moment in.
using TBuildClock = std::function<QDateTime()>;
void SetBuildClock(TBuildClock Clock);
QDateTime BuildClockNow();

// Writes one packet as the frames' templates read: parameters joined by ";" before the command identifier,
// then text fields (ending with CR) and number fields (ending with "/").
class TPacketWriter {
public:
    explicit TPacketWriter(const TBuildContext &Context) : C(Context) {}
    // A parameter before the command identifier; each but the first is preceded by ";".
    TPacketWriter &Param(const QByteArray &Value);
    TPacketWriter &Param(int Value) { return Param(QByteArray::number(Value)); }
    // The command identifier: ends the parameter list.
    TPacketWriter &Command(const QByteArray &Identifier);
    // Encoded text and CR.
    TPacketWriter &Text(const QByteArray &Value);
    // Text as typed and CR.
    TPacketWriter &RawText(const QByteArray &Value);
    // Decimal number (ToPacketDecimal) and "/".
    TPacketWriter &Num(const QByteArray &Value);
    // Number as typed and "/".
    TPacketWriter &RawNum(const QByteArray &Value);
    TPacketWriter &Raw(const QByteArray &Bytes);
    QByteArray Packet() const { return FPacket; }
    operator QByteArray() const { return FPacket; }

private:
    const TBuildContext &C;
    QByteArray FPacket;
    bool FParams = false;
};

// ---- the form ----

enum class TLineKind {
    Edit,      // Default: text; Length: the most characters (0: any)
    Combo,     // Items; Default: the item index in decimal
    CheckBox,  // Caption is the box's text; Default "1" checked
    Date,      // Length: TDataType (dtDate, dtTime, dtDateTime)
    Radio,     // Items; Default: the item index
    Memo,      // Default: the lines joined by "\n"; Length: the most characters typed (0: any)
    CheckList, // Items
    Grid,      // Cols, Rows, FixedCols, FixedRows; Items: the header texts of row 0 (when FixedRows > 0)
    Button,    // Caption; Hint; React runs with its name when clicked
    Label,     // Caption
    Page,      // starts a page of the tab widget Name ("Pages" when empty), Caption the page's caption;
               // the lines after it go onto that page, up to the next Page or EndPages
    EndPages,  // the lines after it go below the tab widget again

    // Min, Max; Default: the position; Frequency: the ticks' distance (0: no ticks).
    TrackBar,
    // Cols x Rows pixels, the picture centred in them.
    Picture,
    // Min, Max; Default: the position.
    ProgressBar,
    // An edit with a button "<Name>Button" beside it that asks for a file (DialogTitle, Filter, DefaultExt)
    // and puts its name in the edit; Default: the text.
    FileNameEdit,
    // Caption, shown as a link; Hint; React runs with its name when it is followed.
    Link,
    // Factory makes the frame (a whole row, under its label when Caption is set); a frame of the frame bases
    // gets the link of the frame it stands in.
    EmbeddedFrame,
};

struct TFormLine {
    TLineKind Kind = TLineKind::Edit;
    QString Name;
    QString Caption;
    QStringList Items;
    QString Default;
    int Length = 0;
    int Cols = 0, Rows = 0, FixedCols = 0, FixedRows = 0;
    bool ReadOnly = false;
    QString Hint;
    // The column of the frame's equal columns (FrameSpec::Columns) the line stands in.
    int Column = 0;
    // The page name for Page lines (object name of the page widget).
    QString PageName;
    // The control stands to the right of the previous line's control, on its row (lines without a label:
    // check boxes, buttons, labels, caption-less lines).
    bool Beside = false;
    // Check boxes: when set, the line is a radio button instead, one of the exclusive group of that name.
    QString Group;
    // Memos: long lines stay whole and scroll sideways instead of wrapping.
    bool NoWrap = false;
    // An edit whose text is a secret: shown as dots, with a reveal toggle "<Name>Reveal" beside it.
    bool Masked = false;
    // Track bars and progress bars.
    int Min = 0, Max = 100, Frequency = 0;
    // File-name edits: the dialog's title, filter and default extension (without the dot).
    QString DialogTitle, Filter, DefaultExt;
    // Embedded frames: makes the frame as a child of Parent.
    std::function<QWidget *(QWidget *Parent)> Factory;
};

// Shorthands for the tables of form lines.
TFormLine Edit(const QString &Name, const QString &Caption, const QString &Default = {}, int Length = 0);
TFormLine ReadOnlyEdit(const QString &Name, const QString &Caption);
TFormLine Combo(const QString &Name, const QString &Caption, const QStringList &Items, int Index = 0);
TFormLine CheckBox(const QString &Name, const QString &Caption, bool Checked = false);
// A radio button under its own name, exclusive with the other buttons of Group; its state is Checked, as a
// check box's.
TFormLine RadioButton(const QString &Name, const QString &Caption, const QString &Group,
                      bool Checked = false);
TFormLine DateLine(const QString &Name, const QString &Caption, int Type);
TFormLine Radio(const QString &Name, const QString &Caption, const QStringList &Items, int Index = 0);
TFormLine Memo(const QString &Name, const QString &Caption, const QStringList &Lines = {});
TFormLine CheckList(const QString &Name, const QString &Caption, const QStringList &Items);
TFormLine Grid(const QString &Name, int Cols, int Rows, int FixedCols, int FixedRows,
               const QStringList &Headers = {});
TFormLine Button(const QString &Name, const QString &Caption, const QString &Hint = {});
TFormLine Label(const QString &Name, const QString &Caption);
TFormLine Page(const QString &PageName, const QString &Caption, const QString &Pages = {});
TFormLine EndPages();
TFormLine TrackBar(const QString &Name, const QString &Caption, int Min, int Max, int Position,
                   int Frequency = 0);
TFormLine Picture(const QString &Name, const QString &Caption, int Width, int Height);
TFormLine ProgressBar(const QString &Name, const QString &Caption, int Min = 0, int Max = 100);
TFormLine FileNameEdit(const QString &Name, const QString &Caption, const QString &DialogTitle,
                       const QString &Filter, const QString &DefaultExt, const QString &Default = {});
TFormLine Link(const QString &Name, const QString &Caption, const QString &Hint = {});
TFormLine EmbeddedFrame(const QString &Name, const QString &Caption,
                        std::function<QWidget *(QWidget *Parent)> Factory);
// The same memo line with its lines unwrapped (see TFormLine::NoWrap).
TFormLine Unwrapped(TFormLine Line);
// The same line with its text masked (see TFormLine::Masked).
TFormLine Masked(TFormLine Line);
// The same line in column Column.
TFormLine InColumn(TFormLine Line, int Column);
// The same line on the row of the line before it (see TFormLine::Beside).
TFormLine Beside(TFormLine Line);

// ---- input checks ----

// A check of a builder that stops the run before anything is sent: the run shows the page Page (when set),
// gives the control Control the focus and shows the message.
class EFrameInputError : public Exception {
public:
    EFrameInputError(const QString &Message, const QString &Control, const QString &Page = {})
        : Exception(Message), FControl(Control), FPage(Page)
    {
    }
    const QString &Control() const { return FControl; }
    const QString &Page() const { return FPage; }

private:
    QString FControl, FPage;
};

// ---- dates in packets ----

// The date and time the date selector Name of the state holds (a time-only selector: that time on day
// zero, in no time zone), for every packet that carries one. A selector without a real date, emptied by its
// picker or with boxes that make no date or time, raises an input error on that selector (Message,
// "Nieprawidłowa data." when empty), so the run shows its page, focuses it and sends nothing.
QDateTime SelectedMoment(const TFrameState &State, const QString &Name, const QString &Message = {});
// SelectedMoment written by QDateTime::toString with Format, in Latin-1.
QByteArray SelectedMomentText(const TFrameState &State, const QString &Name, const QString &Format,
                              const QString &Message = {});
// The same for a selector of a frame built without a description: before the error is raised the
// selector's page is shown and it gets the focus.
QDateTime SelectedMoment(TDateTimeSelector *Selector, const QString &Message = {});
// Shows the tab pages holding Control (innermost last) up to Top and gives Control the focus.
void ShowAndFocus(QWidget *Control, const QWidget *Top = nullptr);
// Shows the page and focuses the control an input error names, in a frame of a description or any other.
void ShowInputErrorOf(QWidget *Frame, const EFrameInputError &Error);

// ---- the frame description ----

enum class TFrameBase { Send, SendAndRead, SendOrRead };
enum class TAnswerCheck { FrameAndChecksum, FrameOnly, None };

using TReact = std::function<void(TFrameState &State, const QString &Changed)>;
using TBuild = std::function<TPackets(TFrameState &State, const TBuildContext &Context)>;
using TParse = std::function<void(TFrameState &State, const QByteArray &Answer)>;
using TSecrets = std::function<QList<TSecretField>(const QByteArray &Packet)>;

struct FrameSpec {
    const char *FrameClass = "";
    TFrameBase Base = TFrameBase::Send;
    QString Title;
    // The bit of TBasicFrame.Flags that hides the command (0, 1, 2, 4 or 8).
    int Flags = 0;
    int ProtocolFlags = 3;
    // TSendFrame.CheckAfterEachPacket, or TSendOrReadFrame.CheckAfterPackets.
    bool CheckAfterPackets = false;
    bool ShowProgrammedMessage = false;
    bool ShowsSuccessText = false;
    int MaxAnswerLength = 0x40000;
    QByteArray AnswerTerminator = QByteArray("\x1b\\");
    TAnswerCheck AnswerCheck = TAnswerCheck::FrameAndChecksum;
    // Captions of the run buttons; empty keeps the base's ("Wyślij", "Odbierz").
    QString SendCaption, ReadCaption;
    // The form lines stand in this many equal columns.
    int Columns = 1;
    // The control that takes the frame's free height (a grid or memo); empty: the free height stays below
    // the form.
    QString Stretch;
    std::vector<TFormLine> Form;
    // The own fields at creation.
    QMap<QString, int> Ints;
    QMap<QString, QByteArray> Texts;
    QMap<QString, QList<QByteArray>> Lists;

    TReact React;
    TBuild Build;        // the send packets (Send, SendOrRead)
    TBuild BuildRequest; // the request packets (SendAndRead, SendOrRead)
    TParse Parse;
    TSecrets Secrets;
};

// The object names of the base's run buttons ("ButtonSend", "ButtonRead"), which are in the state too.
QStringList RunButtonNames(TFrameBase Base);
// The state of a frame description's form as created: the lines' defaults and the own fields, then React("").
TFrameState InitialState(const FrameSpec &Spec);
// The packets a frame description builds from a state (a copy: the state after is thrown away), as tests call
// it.
TPackets BuildPackets(const FrameSpec &Spec, TFrameState State, const TBuildContext &Context);

// ---- the frames ----

// Shows Lines on a memo without reading the memo back. A memo that still shows what this helper last put
// on it, and whose lines are a beginning of Lines, gets only the lines after them appended (a run's view
// grows at its end, so a show costs its new lines, not the whole text); any other memo is set whole.
void ShowMemoLines(QPlainTextEdit *Memo, const QList<QByteArray> &Lines);
// Appends lines at a memo's end the same way (a log a run writes line by line).
void AppendMemoLines(QPlainTextEdit *Memo, const QList<QByteArray> &Lines);
// The characters the two helpers put into memos so far, counted for tests.
qint64 MemoCharactersShown();

// What the three generic classes share: the form built from the lines, the state read from and written to
// the controls, React on every change.
class TSpecFrameCore {
public:
    TSpecFrameCore(TBasicFrame *Frame, const FrameSpec &Spec);
    virtual ~TSpecFrameCore() = default;

    const FrameSpec &Spec() const { return FSpec; }
    // The controls' values and the own fields.
    TFrameState State() const;
    // Writes every control and the own fields; notifies nothing.
    void SetState(const TFrameState &State);
    // Runs React with the state of the controls and writes the result back.
    void React(const QString &Changed);
    QWidget *Control(const QString &Name) const;
    TBuildContext Context() const;
    // Builds with the state of the controls and writes the state after back. An EFrameInputError shows its
    // page and focuses its control before it goes on to the run's error handling.
    TPackets RunBuild(const TBuild &Build);
    // Shows the page and focuses the control an input error names.
    void ShowInputError(const EFrameInputError &Error);
    void RunParse(const QByteArray &Answer);
    QTabWidget *Pages(const QString &Name = QStringLiteral("Pages")) const;
    // The frames of the form's embedded-frame lines, in form order.
    QList<TBasicFrame *> EmbeddedFrames() const;
    // Hands the link on to every embedded frame of the frame bases (the generic classes' override of
    // SetCommunicationObject calls it).
    void PassLinkOn(TQX210 *Link);

protected:
    // A button of the form was clicked; by default React with its name.
    virtual void ButtonClicked(const QString &Name) { React(Name); }
    // After React wrote its state back: a frame's hook for what it keeps outside the state (an embedded
    // editor).
    virtual void AfterReact(const QString & /*Changed*/) {}
    // Builds the form and runs React(""); the generic classes call it from their constructors.
    void CreateForm();

private:
    void Connect(QWidget *Control, const QString &Name);
    // The label the form builder made for a control with a caption, else nullptr.
    QLabel *BuddyLabel(const QString &Name, const QWidget *Control) const;
    TBasicFrame *FFrame;
    const FrameSpec &FSpec;
    QMap<QString, QWidget *> FControls;
    // The kind of the lines whose widgets the state cannot tell by their class (pictures, links, frames).
    QMap<QString, TLineKind> FKinds;
    QStringList FOrder;
    TFrameState FOwn; // the own fields between runs
    int FWriting = 0;
};

class TSpecSendFrame : public TSendFrame, public TSpecFrameCore {
    Q_OBJECT
public:
    TSpecSendFrame(const FrameSpec &Spec, QWidget *Parent = nullptr);
    void SetCommunicationObject(TQX210 *Link) override;
    void BuildPackets(TPackets &Packets) override;
    QList<TSecretField> SecretRanges(const QByteArray &Packet) const override;
};

class TSpecSendAndReadFrame : public TSendAndReadFrame, public TSpecFrameCore {
    Q_OBJECT
public:
    TSpecSendAndReadFrame(const FrameSpec &Spec, QWidget *Parent = nullptr);
    void SetCommunicationObject(TQX210 *Link) override;
    void BuildRequestPackets(TPackets &Packets) override;
    void ProcessAnswer(const QByteArray &Answer) override;
    QList<TSecretField> SecretRanges(const QByteArray &Packet) const override;
};

class TSpecSendOrReadFrame : public TSendOrReadFrame, public TSpecFrameCore {
    Q_OBJECT
public:
    TSpecSendOrReadFrame(const FrameSpec &Spec, QWidget *Parent = nullptr);
    void SetCommunicationObject(TQX210 *Link) override;
    void BuildSendPackets(TPackets &Packets) override;
    void BuildRequestPackets(TPackets &Packets) override;
    void ProcessAnswer(const QByteArray &Answer) override;
    QList<TSecretField> SecretRanges(const QByteArray &Packet) const override;
};

// The base's check of an answer as Spec.AnswerCheck asks (the frame and check digits, the frame alone or
// nothing); raises EInvalidPacketFrame or EInvalidPacketCRC.
void CheckSpecAnswer(TReadFrame &Frame, const FrameSpec &Spec, const QByteArray &Answer);

// The generic frame of the frame description's base.
TBasicFrame *CreateSpecFrame(const FrameSpec &Spec, QWidget *Parent);
// The description core of a frame made from a frame description, else nullptr.
TSpecFrameCore *SpecCoreOf(QWidget *Frame);

// ---- line grids ----

// The line number of the line frames: -1 at first; setting the value it holds does nothing.
class ILineNumbered {
public:
    virtual ~ILineNumbered() = default;
    virtual void SetLineNumber(int Number) = 0;
};

// The line-grid file: one section "Lines", key = row index then column index, value = the cell.
// Writing erases the section, then stores every cell of the rows from the first data row while column 0 is
// filled; reading fills every data cell from its key, empty when missing.
void WriteLineGrid(TIniFile &Ini, const TControlState &Grid, int FixedRows = 1);
void ReadLineGrid(TIniFile &Ini, TControlState &Grid, int FixedRows = 1);

// A line-grid file as a frame's file buttons save and load it: the dialog's title, filter and default
// extension, and the text shown when the file cannot be written or read.
struct TLineGridFile {
    QString Title;
    QString Filter;
    QString DefaultExt;
    QString FailureText;
};
// Asks for a file (a cancelled dialog does nothing) and writes or reads the frame's grid Grid; a failure
// shows File.FailureText in the error box. Load returns whether the grid was read.
void SaveLineGridFile(TSpecFrameCore &Frame, const QString &Grid, const TLineGridFile &File);
bool LoadLineGridFile(TSpecFrameCore &Frame, const QString &Grid, const TLineGridFile &File);

// The widths that fit every cell of a column (" " + text + " ", the header included) in the font's
// metrics; hidden columns (width -1) stay hidden; column 0 takes the rest of ClientWidth.
QList<int> FitGridColumns(const TControlState &Grid, const QList<int> &Widths, const QFontMetrics &Metrics,
                          int ClientWidth);

// ---- texts ----

QByteArray ToBytes(const QString &Text);    // Windows-1250
QString FromBytes(const QByteArray &Bytes); // Windows-1250

} // namespace console
