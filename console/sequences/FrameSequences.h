#pragma once

// The raw sequences: the sent sequence (the link's sent view, edited, fixed and sent unchanged), the
// received sequence (raw bytes up to a count or an end sequence), a text of sequences sent line by line and
// the lines of a printout file sent to the device.

#include "FrameDescription.h"
#include "OperationsDlg.h"

#include <QByteArray>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace console {

extern QString rstrInvalidCharCode;

// The memo's text (printable form) with its check digits put right: ESC "P" + body + checksum + ESC "\".
// A leading ESC "P" and a trailing ESC "\" are dropped first, then the last two characters when more than
// two remain (the old check digits).
QByteArray FixSequenceChecksum(const QByteArray &Printable);
// The same on real bytes with secret ranges: the ranges follow the body to its new place.
struct TSequenceBytes {
    QByteArray Bytes;
    QList<TSecretField> Secrets;
};
TSequenceBytes FixSequenceChecksumBytes(const TSequenceBytes &Sequence);

// One unframed packet per line of the text: "<cr>" as "<CR>", then back-converted.
TPackets TextFilePackets(const QStringList &Lines);
// One packet per printout line: operation, the line index, 1, the kind (0 first, 9 last, 1 between) and
// the line.
TPackets PrintoutTransmissionPackets(int Operation, const QList<QByteArray> &Lines);

extern const FrameSpec TSendTextFileFrameSpec;
extern const FrameSpec TPrintoutTransmissionFrameSpec;

// The memo's lines read from and written to a text file.
class TSendTextFileFrame : public TSpecSendFrame {
    Q_OBJECT
public:
    explicit TSendTextFileFrame(QWidget *Parent = nullptr);

protected:
    void ButtonClicked(const QString &Name) override;
};

// The printout file's lines into the memo.
class TPrintoutTransmissionFrame : public TSpecSendFrame {
    Q_OBJECT
public:
    explicit TPrintoutTransmissionFrame(QWidget *Parent = nullptr);

protected:
    void ButtonClicked(const QString &Name) override;
};

class TSentSequenceFrame : public TSequenceViewFrame {
    Q_OBJECT
public:
    explicit TSentSequenceFrame(QWidget *Parent = nullptr);

    QPushButton *InsertESC, *InsertCR, *InsertENQ, *InsertDLE, *InsertBEL, *InsertCAN, *InsertChar, *CRC,
        *LoadSequenceBT, *SaveSequenceBT, *ClearSequence, *ButtonSend;
    QLineEdit *Code;
    // Shows the masked secrets of a packet the link wrote; the memo is read-only while they are masked.
    QCheckBox *Reveal;

    void SetCommunicationObject(TQX210 *Link) override;
    void Execute() override;

    void SpecialCharClick(unsigned char Byte);
    void InsertCharClick();
    void CRCClick();
    void ClearSequenceClick();
    void LoadSequenceBTClick();
    void SaveSequenceBTClick();

    // The bytes the memo stands for: the link's real bytes while the memo shows what the link put there,
    // else the back-converted text (no secrets).
    TSequenceBytes CurrentSequence() const;

private:
    bool Masked() const;
    bool Unedited() const;
    void InsertText(const QString &Text);
    void UpdateMasking();
    void ShowSequence(const TSequenceBytes &Sequence);
    bool FUpdating = false;
};

class TReadSequenceFrame : public TSequenceViewFrame {
    Q_OBJECT
public:
    explicit TReadSequenceFrame(QWidget *Parent = nullptr);

    QComboBox *EndType;
    QLineEdit *Count, *Char;
    QPushButton *ButtonRead;

    void ButtonReadClick();
    void EndTypeChange();
    void ProcessAnswer(const QByteArray &Answer);
};

} // namespace console
