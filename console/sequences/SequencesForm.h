#pragma once

// The recorded-operations editor, the recording-mode dialog and the small input box of the operations
// window.

#include "Communication.Logger.h"
#include "SeqUtils.Sequences.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QPushButton;
class TRadioGroup;
class TStringGrid;

namespace console {

// What the editor uses of the operations window.
class ISequenceEditHost {
public:
    virtual ~ISequenceEditHost() = default;
    // The active command page (a "Tag" above 0), or nullptr.
    virtual QWidget *CurrentCommandSheet() const = 0;
    virtual QString SelectedCaption() const = 0;
    // Lets the technician run the step's frame again in capture mode; the step takes the new packets.
    virtual void EditRecordedOperation(TSequence &Item) = 0;
    // The secret ranges of one unframed packet of the page's frame.
    virtual QList<TSecretField> SecretRangesOf(int PageNumber, const QByteArray &Packet) const = 0;
};

class TSequencesForm : public QDialog {
    Q_OBJECT
public:
    explicit TSequencesForm(ISequenceEditHost *Host, QWidget *Parent = nullptr);

    TSequences Sequences;
    TStringGrid *SequencesSG;
    QWidget *ToolBar;
    QPushButton *InsertLineBeforeBT, *InsertLineAfterBT, *DeleteLineBT, *EditLineBT, *IntervalsBT, *OKBT,
        *CancelBT;
    // Shows the real bytes of secret fields and lets the sequence cells be edited.
    QCheckBox *RevealBT;

    void SetSequences(const TSequences &List);
    // Bit 2: "OK" visible, bit 3: "Anuluj" visible.
    void SetButtons(int Flags);
    void Refresh();

    void InsertLine(bool After);
    void DeleteLine();
    void EditLine();
    void IntervalsClick();
    // The test script of the grid's rows: per row "// " name, "PC -> " sequence, "// Kontrola",
    // "PC <- CheckPrinter", CR LF ends, Windows-1250. Raises EFCreateError.
    void ExportScript(const QString &FileName) const;
    // What the sequence cell of a step shows: the printable form, secrets masked unless revealed.
    QString SequenceText(const TSequence &Item) const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CellChanged(int Row, int Col);
    int CurrentIndex() const;
    ISequenceEditHost *FHost;
    bool FFilling = false;
};

class TSeqRegModeForm : public QDialog {
    Q_OBJECT
public:
    explicit TSeqRegModeForm(QWidget *Parent = nullptr);
    TRadioGroup *ModeRG;
    QPushButton *OKBT, *CancelBT;
};

// A form without controls; its creation translates its caption.
class TSequenceEditForm : public QWidget {
    Q_OBJECT
public:
    explicit TSequenceEditForm(QWidget *Parent = nullptr);
};

// 0 start anew, 1 append, -1 cancelled.
int AskRecordingMode(QWidget *Parent = nullptr);
// A modal input box; true and the edited text on OK.
bool InputValue(const QString &Caption, const QString &Prompt, QString &Value, QWidget *Parent = nullptr);

} // namespace console

extern QString rstrSequencesCaption;
extern QString rstrRecordingModeCaption;
extern QString rstrRecordingModeNew;
extern QString rstrRecordingModeAppend;
extern QString rstrIntervalsCaption;
extern QString rstrIntervalsPrompt;
extern QString rstrScriptTitle;
extern QString rstrScriptFilter;
extern QString rstrRevealSecrets;
