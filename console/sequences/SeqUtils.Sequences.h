#pragma once

// The console's recorded operations: what one operation keeps (the packet, its delay and the state of its
// frame's controls), capturing a frame's controls and putting them back, and the operations file.

#include "Common.Conversions.h"
#include "Communication.Logger.h"
#include "DQX210.Protocol.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class QWidget;
class TStringGrid;

// The saved state of one control of a command frame: its object name, its form-description text and the
// values that text does not restore ("ItemIndex = 1" CR LF "Style = 2" CR LF for a combo box; the sizes and
// every cell of a grid; empty for the rest).
struct TSequenceControl {
    QByteArray Name;
    QByteArray ComponentText;
    QByteArray PropertyText;
};
using TSequenceControls = std::vector<TSequenceControl>;

// One recorded operation: the tree caption at recording time, the milliseconds to wait before it is played,
// the bytes sent, the "Tag" of the sheet of its frame and the state of that frame's controls. The ranges of
// the bytes that are secrets travel with them, as the link had them when it wrote the bytes; a step read from
// an older file has none known (SecretsKnown false) and is masked by its page's rule instead.
struct TSequence {
    TSequence() = default;
    // With a sheet, PageNumber takes its "Tag" and its controls are captured.
    TSequence(const QString &Name, int32_t Interval, const QByteArray &Sequence, QWidget *Sheet = nullptr);

    QString SequenceName;
    int32_t Interval = 0;
    QByteArray Sequence;
    int32_t PageNumber = 0;
    TSequenceControls Controls;
    QList<TSecretField> Secrets;
    bool SecretsKnown = false;
};
// In playback order; copies are deep.
using TSequences = std::vector<TSequence>;

// The "Tag" property of a widget (0 without one).
int WidgetTag(const QWidget *Widget);

// Records every state control below Container in child order (edits, combo boxes, check boxes, radio
// buttons and groups, memos, lists, grids, date selectors, spin boxes), descending into the other widgets
// that have children. A grid given as the container itself is recorded as one control.
void CaptureControls(TSequenceControls &List, QWidget *Container);
void CaptureSheet(TSequence &Sequence, QWidget *Sheet);
// Restores every saved control found by name on the sheet (on the sheet with "Tag" 8 also under the names
// of the receipt-lines frame's older layout). Values are set without their change signals; then a combo
// box gets one currentIndexChanged and a radio group one Changed, as its handler's call. A combo-box index
// that is not a number raises EConvertError.
void ApplyToSheet(const TSequence &Sequence, QWidget *Sheet);

bool AddSequence(TSequences &List, const QString &Name, int32_t Interval, const QByteArray &Sequence,
                 QWidget *Sheet);
// Nullptr for an index out of range.
TSequence *SequenceAt(TSequences &List, int Index);
void CopySequences(TSequences &Target, const TSequences &Source);

// The secret ranges of a step's bytes: the recorded ones, or for a step without them the page's rule over the
// text of each whole packet (an empty rule: every packet's text).
QList<TSecretField> StepSecrets(const TSequence &Step, const qx210::TPacketSecretRule &PageRule = {});
// What a view shows of a step's bytes: the printable form with its secrets masked.
QString MaskedSequenceText(const TSequence &Step, const qx210::TPacketSecretRule &PageRule = {});
// The whole packets a step plays, each with its secret ranges.
QList<qx210::TWireText> StepPackets(const TSequence &Step, const qx210::TPacketSecretRule &PageRule = {});

// The operations file: per record the four lines "SequenceName = ", "Interval = ", "Sequence = " (printable
// form, and in a second line of the same string "Secrets = " and the secret ranges as offset ":" length
// pairs joined by ";", which a reader of the first line passes over) and "PageNumber = " as length-prefixed
// strings, a count and three strings per control. The file is
// replaced whole (mode 0600: the packets may hold secrets); a failed write keeps the old file and gives
// false. A file that cannot be created raises EFCreateError.
bool SaveSequences(const TSequences &List, const QString &FileName);
// Clears the list and reads records up to the end; a record that cannot be read whole is dropped and gives
// false, the ones before it kept. A page number that is no integer raises EConvertError; a file that cannot
// be opened raises EFOpenError.
bool LoadSequences(TSequences &List, const QString &FileName);
// Header "Operacja", "Zwłoka[ms]", "Sekwencja sterująca"; a row per operation (name, interval, printable
// sequence with its secrets masked) and at least one row below the header.
void FillSequenceGrid(const TSequences &List, TStringGrid *Grid);

extern QString rstrSequenceGridOperation;
extern QString rstrSequenceGridInterval;
extern QString rstrSequenceGridSequence;
