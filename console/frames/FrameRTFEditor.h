#pragma once

// The rich-text editor of header and additional-information lines that other frames embed: its lines go
// into a packet as one text with the control sequences of their bold and alignment attributes.

#include "FrameDescription.h"
#include "FrameSendAndRead.h"

#include <QStringList>

class QComboBox;
class QPlainTextEdit;
class QTextEdit;
class TIniFile;

namespace console {
class TSpecFrameCore;
}

class TRTFEditorFrame : public TSendAndReadFrame {
    Q_OBJECT
public:
    explicit TRTFEditorFrame(QWidget *Parent = nullptr);

    QTextEdit *RTF;
    QPlainTextEdit *Ruler;
    QComboBox *PrinterType;

    // Each line: ESC "+" when its first character is bold, ESC "|" when centred or ESC ">" when right
    // aligned, then its text (Windows-1250); lines joined by LF, nothing after the last. Not encoded.
    QByteArray GetRTFText() const;
    // The reverse: each line's leading ESC "+", ESC "|" and ESC ">" become its bold and alignment.
    void SetRTFText(const QByteArray &Value);
    // The widths of the printing mechanisms, entry 8 chosen at creation.
    static const QStringList &PrinterTypeNames();
    // The width, the caret's paragraph and the frame's size are not applied to the editor yet: the
    // handlers embedding frames call do nothing.
    void PrinterTypeChange() {}
    void RTFChange() {}
    void FrameResize() {}

    // The section named after the frame: erased, then PrinterType, Ruler and RTF (plain lines).
    void SaveToIni(TIniFile &Ini) override;
    void LoadFromIni(TIniFile &Ini) override;
    void ResetControls() override;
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
