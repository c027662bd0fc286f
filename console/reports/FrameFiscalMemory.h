#pragma once

// The fiscal memory reader: one start packet (by date and time or by record number, no answer read), then
// one record per request until the device's end record, each record turned into labelled lines. The record
// bodies are layouts as data: one table of rows per record type, walked by one interpreter over the answer's
// fields.

#include "FrameRecordLoop.h"

#include <QByteArray>
#include <vector>

namespace console {

extern const FrameSpec TReadFiscalMemoryFrameSpec;

namespace fiscalmemory {

// A protocol version of the "Wersja" combo and its commands.
struct TVersion {
    const char *Text;
    const char *StartByDate;
    const char *StartByNumber;
    const char *Request;
};
const std::vector<TVersion> &Versions();

enum class TRowKind {
    Field, // one field shown with the label
    Skip,  // one field taken, nothing shown
    Rates, // seven fields ended by "/", rates A to G: the label's first %s the letter, the second the field
    Date5, // five fields ended by "/" in one line: year, month, day, hour, minute
    Date6, // six fields ended by the row's separator: year, month, day, hour, minute, second
};
enum class THeadFlag { None, Pharmacy, Ticket };
// A field's value shown through a table of names.
enum class TValueMap { None, ServiceReason, ResetKind, SalesAfterReset };

struct TLayoutRow {
    TRowKind Kind = TRowKind::Field;
    const char *Separator = ";";
    const char *Label = "";
    // The row is in the record only with this flag of the answer head (neither taken nor shown without).
    THeadFlag Present = THeadFlag::None;
    // The row is always taken and shown only with this flag.
    THeadFlag Shown = THeadFlag::None;
    TValueMap Map = TValueMap::None;
};
using TLayout = std::vector<TLayoutRow>;

// A record type of the answer head: its title for the common header and its body.
struct TRecordType {
    int Type;
    const char *Title;
    const TLayout *Layout;
};
// Every type with a decoder (40, the hexadecimal record, has its own).
const std::vector<TRecordType> &RecordTypes();
// The name of a hexadecimal record kind, or "Nieznany typ rekordu (Id = %d)".
QString HexKindName(int Kind);

// A text of the sources (UTF-8) as the frames hold it (Windows-1250).
QByteArray Utf8ToBytes(const char *Text);
// A memo the read-out fills, not the user.
TFormLine ReadOutMemo(const QString &Name, const QString &Caption);

// A strict integer conversion of a field: raises EConvertError for a text that is not an integer.
int StrictInteger(const QByteArray &Text);

// A record answer of the read-outs as their decoders take it: the text inside its (last) frame without the
// two check digits (so that a record short of its last separator shows an empty value, not the digits), and
// whether the digits are the check of that text. An answer without a frame has no digits to tell apart: its
// text is taken whole and does not match.
struct TRecordText {
    QByteArray Text;
    bool ChecksumMatches = false;
};
TRecordText RecordText(const QByteArray &Answer);
// For a record whose digits did not match: the warning line rstrRecordChecksumMismatch under it in Memo
// (when the record showed lines) and one more in the state's ChecksumMismatchesField.
void MarkRecordChecksum(TFrameState &State, const QString &Memo, const TRecordText &Record,
                        bool Shown = true);

// The packets of the read-out for the state's version, start and format.
QByteArray StartPacket(const TFrameState &State);
QByteArray RecordRequest(const TFrameState &State);

} // namespace fiscalmemory

// The frame: the generic record loop with the memory read-outs' limit, progress label and marker.
class TReadFiscalMemoryFrame : public TRecordLoopFrame {
    Q_OBJECT
public:
    explicit TReadFiscalMemoryFrame(QWidget *Parent = nullptr, int MaxRecords = kMaxMemoryRecords);
};

// The options of the memory read-outs: limit, the label "RecordsRead" and the marker in Memo.
TRecordLoopOptions MemoryReadOutOptions(const QString &Memo, int MaxRecords);
// The date selectors of the form that have no label get their design size as the least.
void GiveSelectorsTheirHeight(TSpecFrameCore &Frame, const QStringList &Names);
// The memo's lines stay whole (a record line is read as the device wrote it), scrolled sideways when long.
void UnwrapMemo(TSpecFrameCore &Frame, const QString &Name);

} // namespace console
