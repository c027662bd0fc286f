#pragma once

// The rich-text editor of header and additional-information lines that other frames embed: its lines go
// into a packet as one text with the control sequences of their bold and alignment attributes.

#include "FrameDescription.h"
#include "FrameSendAndRead.h"

#include <QList>
#include <QStringList>

class QComboBox;
class QPlainTextEdit;
class QTextEdit;
class QTimer;
class QToolButton;
class TIniFile;

namespace console {
class TSpecFrameCore;
}

// ---- the pure parts ----

// One width of the printing mechanisms: the text of its PrinterType entry, the characters per line and how
// many positions one bold character takes.
struct TPrinterTypeEntry {
    const char *Text;
    int CharsPerLine;
    int BoldScale;
};
const QList<TPrinterTypeEntry> &PrinterTypeTable();

// The width a selector text names: the entry equal to it (case ignored), else its digits (18 to 85; 40 for a
// text without digits; bold scale 2). Text is the selector's text after: its leading digits become the new
// number when the digits read more than 85.
struct TPrinterWidth {
    int Entry = -1;
    int CharsPerLine = 40;
    int BoldScale = 2;
    QString Text;
};
TPrinterWidth WidthOf(const QString &Text);

// The displayed lines of a paragraph CharsPerLine positions wide, a bold character taking BoldScale: a line
// breaks after the last blank that fits (blanks hang at its end), a word longer than a line anywhere. An
// empty paragraph is one empty line.
struct TWrappedLine {
    int Start = 0;
    int Length = 0;
    bool operator==(const TWrappedLine &) const = default;
};
QList<TWrappedLine> WrapParagraph(const QString &Text, const QList<bool> &Bold, int CharsPerLine,
                                  int BoldScale);

// A paragraph of a ".vhd" file: its characters, which of them are bold, its alignment.
struct TRTFParagraph {
    QString Text;
    QList<bool> Bold;
    Qt::Alignment Align = Qt::AlignLeft;
};
// Our RTF writer: code page 1250, one font, "\qc" or "\qr" per paragraph, "\b" and "\b0" around bold runs,
// "\par" after every paragraph, characters above 127 as "\'hh" (Windows-1250) or "\uN?" when it has none.
QByteArray WriteRTF(const QList<TRTFParagraph> &Paragraphs);
// The RTF reader: groups, skipped destinations (font and colour tables, "\*" groups, information),
// "\pard", "\ql", "\qc", "\qr", "\b", "\b0", "\par", "\line", "\'hh" (Windows-1250), "\uN" with
// "\ucN", the escapes "\\", "\{", "\}". No control character reaches the text (a \u0, a \'1b, an out-of-range
// \uN are dropped); a \uN's fallback ends at a control word or a group's end; a destination skips its own
// group only. False for a text that is no RTF.
bool ReadRTF(const QByteArray &Data, QList<TRTFParagraph> &Paragraphs);

class TRTFEditorFrame : public TSendAndReadFrame {
    Q_OBJECT
public:
    explicit TRTFEditorFrame(QWidget *Parent = nullptr);

    QComboBox *PrinterType;
    QToolButton *Bold, *LeftJustify, *Center, *RightJustify, *OpenRTF, *SaveRTF;
    QPlainTextEdit *Ruler;
    QTextEdit *RTF;
    // Below the text, shown while it is longer than the typing limit (a text set from outside stays whole).
    QLabel *LengthNotice;
    QTimer *Refresher;

    int CharsPerLine = 64;
    int BoldScale = 2;
    int MechanismKind = 0;

    // Each displayed line: ESC "+" when bold, ESC "|" when centred or ESC ">" when right aligned, then its
    // text (Windows-1250); lines joined by LF, nothing after the last. Not encoded.
    QByteArray GetRTFText() const;
    // The reverse: each line's leading ESC "+", ESC "|" and ESC ">" become its bold and alignment; an ESC
    // before any other character is dropped.
    void SetRTFText(const QByteArray &Value);
    // The texts of the width table, entry 8 chosen at creation.
    static QStringList PrinterTypeNames();
    // Applies the chosen width: the ruler, the editor's font and wrapping, the bold sizes.
    void PrinterTypeChange();
    // After an edit: bold is a property of a displayed line, and the sizes follow it; at most 450
    // characters.
    void RTFChange();
    // The width is applied again 20 ms after the frame's size changed.
    void FrameResize();
    // The mechanism detection ("Odbierz").
    void Execute() override;

    void BoldClick();
    void AlignClick(Qt::Alignment Align);
    void OpenRTFClick();
    void SaveRTFClick();
    // The editor's paragraphs as the file writer takes them.
    QList<TRTFParagraph> Paragraphs() const;
    void SetParagraphs(const QList<TRTFParagraph> &Paragraphs);

    // The section named after the frame: erased, then PrinterType, Ruler and RTF (plain lines).
    void SaveToIni(TIniFile &Ini) override;
    void LoadFromIni(TIniFile &Ini) override;
    void ResetControls() override;

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void Detect();
    // Bold per displayed line and the sizes; repeated while a change of sizes moves the line breaks.
    void NormaliseLines();
    void ShowButtonStates();
    // What the editor shows as lines is what goes out: line and paragraph separators, line feeds, carriage
    // returns, vertical tabs and form feeds typed or pasted become paragraph breaks; tabs and other control
    // characters are refused. Returns how many characters before Bound were refused.
    int BreakLines(int Bound = 0);
    // Shows LengthNotice while the text is longer than the limit, else hides it.
    void ShowLengthNotice();
    int FFontSize = 13; // pixels
    int FApplying = 0;
    // The last change typed or pasted: where, and how many characters it added and removed.
    int FChangeAt = 0, FChangeAdded = 0, FChangeRemoved = 0;
};

// Puts an editor named Name into a frame description frame's form in the row after the label line
// Placeholder.
TRTFEditorFrame *EmbedRTFEditor(console::TSpecFrameCore &Core, const QString &Placeholder,
                                const QString &Name);

// A send frame of a frame description with an embedded editor under the label line Placeholder: the link goes
// on to the editor, and the editor's text is the own text field named after the editor when the frame
// description builds.
class TSpecSendFrameWithEditor : public console::TSpecSendFrame {
    Q_OBJECT
public:
    TSpecSendFrameWithEditor(const console::FrameSpec &Spec, const QString &Placeholder,
                             const QString &EditorName, QWidget *Parent = nullptr);

    TRTFEditorFrame *Editor() const { return FEditor; }
    void BuildPackets(TPackets &Packets) override;
    void SetCommunicationObject(TQX210 *Link) override;

private:
    TRTFEditorFrame *FEditor;
};

// The send-or-read twin of TSpecSendFrameWithEditor: the link goes on to the editor, the editor's text is the
// own text field named after the editor when the frame description builds its send packets, and the device
// bytes a frame description's Parse puts into the own text field "<editor>Read" go into the editor, decoded
// from the link's character set (so a text read and sent again is not encoded twice).
class TSpecSendOrReadFrameWithEditor : public console::TSpecSendOrReadFrame {
    Q_OBJECT
public:
    TSpecSendOrReadFrameWithEditor(const console::FrameSpec &Spec, const QString &Placeholder,
                                   const QString &EditorName, QWidget *Parent = nullptr);

    TRTFEditorFrame *Editor() const { return FEditor; }
    void BuildSendPackets(TPackets &Packets) override;
    void ProcessAnswer(const QByteArray &Answer) override;
    void SetCommunicationObject(TQX210 *Link) override;

private:
    TRTFEditorFrame *FEditor;
};

// ---- control files ----

// Writes the named controls of a frame description frame into Section in the given order with the console's
// control persistence (edits, memos, combos, check boxes, check lists, dates, grids by their kind).
void WriteControlsToIni(TIniFile &Ini, const QString &Section, const console::TSpecFrameCore &Core,
                        const QStringList &Names);
// Reads them back; a missing key keeps the control's value (a memo is emptied).
void ReadControlsFromIni(const TIniFile &Ini, const QString &Section, const console::TSpecFrameCore &Core,
                         const QStringList &Names);
// Runs Body on the INI file FileName; a failure shows ErrorText in a message box. False on failure.
bool WithIniFile(const QString &FileName, const QString &ErrorText,
                 const std::function<void(TIniFile &)> &Body);

// The frame description of a ticket frame that sends only its editor's text: Command, the encoded text and
// CR.
console::FrameSpec EditorTextFrameSpec(const char *FrameClass, const QString &Title,
                                       const QByteArray &Command);
