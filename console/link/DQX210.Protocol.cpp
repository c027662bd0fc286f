/*
 * Builds the bytes a packet travels as and takes received or recorded bytes apart again, without a
 * port and without state beyond constants. Sending runs from code page recoding in EncodeText to
 * FramePacket, which adds check digits, then the variant's frame, then the envelope or chunks,
 * moving the secret ranges along at each step. Answers go the other way through the unwrap
 * functions, SplitReply and ParseStatus. For masking, traffic is unwrapped with a map from data
 * bytes to wire bytes, packets are located in the data, and the ranges found are carried back over
 * that map.
 */
#include "DQX210.Protocol.h"

#include "ConsoleText.Shared.h"
#include "DQX210.Errors.h"
#include "SeqUtils.h"
#include "StdUtils.h"
#include "YLQCommDevices.h"

#include <QRegularExpression>
#include <algorithm>

namespace qx210 {

namespace {

// The length travels in one byte, so a piece must never exceed 255 bytes. ChunkedOffset and
// Chunked compute with the same constant as WrapChannelChunks, which keeps the secret ranges in
// step with the real cuts.
constexpr int CHUNK_MAX = 254;
// The empty array in front makes each + append a character; ESC + 'P' alone would be an integer
// sum.
const QByteArray FRAME_START = QByteArray() + ESC + 'P';
const QByteArray FRAME_END = QByteArray() + ESC + '\\';

// Only the low eight bits count, and the padding keeps two digits: 10 gives "0A".
QByteArray HexByte(unsigned Value)
{
    return QByteArray::number(Value & 0xFF, 16).toUpper().rightJustified(2, '0');
}

// Ranges shifted by Delta.
QList<TSecretField> Shifted(const QList<TSecretField> &Secrets, qsizetype Delta)
{
    QList<TSecretField> result;
    for (const TSecretField &s : Secrets)
        result.append({s.Offset + Delta, s.Length});
    return result;
}

// Where byte Offset of a text lands once it is cut into chunks.
qsizetype ChunkedOffset(qsizetype Offset)
{
    // Three header bytes precede every chunk begun so far, including the one that holds Offset: 0
    // lands at 3, 253 at 256, and 254, the first byte of the second chunk, at 260.
    return Offset + 3 * (Offset / CHUNK_MAX + 1);
}

QList<TSecretField> Chunked(const QList<TSecretField> &Secrets)
{
    QList<TSecretField> result;
    for (const TSecretField &s : Secrets) {
        // A negative start is cut to 0 while the end still comes from the original offset, so the
        // part before the text is dropped and not moved into it.
        qsizetype from = std::max<qsizetype>(s.Offset, 0);
        const qsizetype to = s.Offset + s.Length;
        while (from < to) {
            // A range is split where a chunk ends, because a header will stand there. Offset 250
            // with length 10 becomes 4 bytes at 253 and 6 bytes at 260.
            const qsizetype pieceEnd = std::min(to, (from / CHUNK_MAX + 1) * CHUNK_MAX);
            result.append({ChunkedOffset(from), pieceEnd - from});
            from = pieceEnd;
        }
    }
    return result;
}

// Consumes the next token, so the order of calls decides which field a caller gets.
QString Field(TTokenBuffer &Tokens, const char *Separator)
{
    return TConverter::AnsiToStr(Tokens.Take(Separator));
}

} // namespace

// Bytes are added as unsigned values, since a negative char from 0x80 up would spoil the sum. "AB"
// gives 0x41 + 0x42, thus "0083".
QByteArray HuginSum(const QByteArray &Bytes)
{
    unsigned sum = 0;
    for (const char c : Bytes)
        sum += static_cast<unsigned char>(c);
    return QByteArray::number(sum % 65536, 16).toUpper().rightJustified(4, '0');
}

QByteArray WrapHuginFrame(const QByteArray &Text)
{
    // SOH is left out of the body because the sum must not cover it. With SOH, these 18
    // characters, STX, FS and "00T" make the 24 bytes of HUGIN_HEADER_LENGTH; changing the header
    // means changing that constant too.
    QByteArray body = "HalvorHS v.4.30   ";
    body += STX;
    body += FS;
    body += "00T";
    body += Text;
    body += ETX;
    return SOH + body + HuginSum(body) + EOT;
}

QByteArray UnwrapHuginFrame(const QByteArray &Frame)
{
    // The header is skipped by length alone, so the frame has to begin at its SOH, as the Frame of
    // CheckHuginFrame does when an SOH was found. A frame of 24 bytes or fewer gives an empty
    // text.
    const QByteArray rest = Frame.mid(HUGIN_HEADER_LENGTH);
    const qsizetype end = rest.indexOf(ETX);
    return end < 0 ? rest : rest.left(end);
}

THuginCheck CheckHuginFrame(const QByteArray &Answer)
{
    THuginCheck check;
    check.HasEOT = Answer.contains(EOT);
    const qsizetype soh = Answer.indexOf(SOH);
    check.Frame = soh < 0 ? Answer : Answer.mid(soh);
    const QByteArray &f = check.Frame;
    // This is set before the length test and without regard to the sum, so it can be true while
    // SumOK is false.
    check.IsAckOrNak =
        f.size() > HUGIN_HEADER_LENGTH && (f[HUGIN_HEADER_LENGTH] == ACK || f[HUGIN_HEADER_LENGTH] == NAK);
    // SOH, four digits and EOT already take six bytes; anything shorter returns with SumOK false
    // and both sums empty.
    if (f.size() < 6)
        return check;
    // Counting from the end relies on EOT being the last byte. The envelope of an empty text has
    // 30 bytes: the sum covers bytes 1 to 24, the digits are 25 to 28 and EOT is 29.
    check.Computed = HuginSum(f.mid(1, f.size() - 6));
    check.Received = f.mid(f.size() - 5, 4).toUpper();
    check.SumOK = check.Received == check.Computed;
    return check;
}

char ChannelByte(int ChannelIndex)
{
    static constexpr unsigned char bytes[] = {0x0B, 0x0C, 0x0E, 0x90};
    // An index outside the table takes the nearest entry: -1 gives 0x0B and 7 gives 0x90.
    return static_cast<char>(bytes[std::clamp(ChannelIndex, 0, 3)]);
}

// An empty text yields no chunk at all. 300 bytes become pieces of 254 and 46, 306 bytes with both
// headers.
QByteArray WrapChannelChunks(const QByteArray &Text, int ChannelIndex)
{
    QByteArray result;
    for (qsizetype at = 0; at < Text.size(); at += CHUNK_MAX) {
        const QByteArray piece = Text.mid(at, CHUNK_MAX);
        result += DC2;
        result += ChannelByte(ChannelIndex);
        result += static_cast<char>(piece.size());
        result += piece;
    }
    return result;
}

QByteArray UnwrapChannelChunks(const QByteArray &Text)
{
    QByteArray data;
    qsizetype at = 0;
    bool chain = !Text.isEmpty();
    while (at < Text.size()) {
        // A chunk needs DC2 and two more bytes; otherwise the text is no chain and the data
        // gathered so far is discarded. A last piece shorter than its length byte says is still
        // accepted here, unlike in Unwrap below.
        if (Text[at] != DC2 || at + 2 >= Text.size()) {
            chain = false;
            break;
        }
        const int length = static_cast<unsigned char>(Text[at + 2]);
        data += Text.mid(at + 3, length);
        at += 3 + length;
    }
    if (chain)
        return data;
    // Not a chain of chunks: three bytes go at every DC2.
    QByteArray text = Text;
    // Each pass removes at least the DC2 it found, so the search from the start comes to an end.
    for (qsizetype dc2 = text.indexOf(DC2); dc2 >= 0; dc2 = text.indexOf(DC2))
        text.remove(dc2, 3);
    return text;
}

QByteArray StxChecksumHex(const QByteArray &Bytes)
{
    unsigned x = 0;
    for (const char c : Bytes)
        x ^= static_cast<unsigned char>(c);
    return HexByte(x);
}

qsizetype StxTextStart(const QByteArray &Frame, qsizetype At)
{
    return At + (Frame.size() > At + 1 && Frame[At + 1] == CR ? 2 : 1);
}

TWireText FramePacket(const QByteArray &Text, int Flags, int ProtocolVersion, int ChannelIndex,
                      const QList<TSecretField> &Secrets)
{
    TWireText wire{Text, Secrets};
    // Digits appended at the end leave the secret offsets as they are. The STX variant is excluded
    // because its digits also cover STX and CR, which exist only once the frame is begun.
    if ((Flags & sfChecksum) && ProtocolVersion != pvSTX)
        wire.Bytes += PacketChecksumHex(Text);
    if (Flags & sfFrame) {
        if (ProtocolVersion == pvSTX) {
            QByteArray framed(1, STX);
            if (!(Flags & sfNoCR))
                framed += CR;
            // The shift must be taken while framed holds just STX and the optional CR, so it is 1
            // or 2. In this branch the check digits are added whether or not sfChecksum is set.
            wire.Secrets = Shifted(wire.Secrets, framed.size());
            framed += wire.Bytes;
            wire.Bytes = framed + StxChecksumHex(framed) + ETX;
        } else {
            wire.Bytes = FRAME_START + wire.Bytes + FRAME_END;
            wire.Secrets = Shifted(wire.Secrets, FRAME_START.size());
        }
    }
    // The transport wrapping comes last, over the finished frame, and applies even without
    // sfFrame. A secret at offset 0 of a framed native text moves to 2, then to 26 in an envelope
    // or to 5 in chunks.
    if (ProtocolVersion == pvEnvelope) {
        wire.Bytes = WrapHuginFrame(wire.Bytes);
        wire.Secrets = Shifted(wire.Secrets, HUGIN_HEADER_LENGTH);
    } else if (ProtocolVersion == pvChunks) {
        wire.Bytes = WrapChannelChunks(wire.Bytes, ChannelIndex);
        wire.Secrets = Chunked(wire.Secrets);
    }
    return wire;
}

// The native and STX variants send the byte bare; in chunks it becomes four bytes: DC2, channel,
// length 1 and the code.
QByteArray WrapControlByte(char Code, int ProtocolVersion, int ChannelIndex)
{
    const QByteArray code(1, Code);
    if (ProtocolVersion == pvEnvelope)
        return WrapHuginFrame(code);
    if (ProtocolVersion == pvChunks)
        return WrapChannelChunks(code, ChannelIndex);
    return code;
}

QByteArray ReplyTerminator(int ProtocolVersion)
{
    if (ProtocolVersion == pvEnvelope)
        return QByteArray(1, EOT);
    if (ProtocolVersion == pvSTX)
        return QByteArray(1, ETX);
    // This is the second byte of FRAME_END. Chunks add no terminator of their own, so the native
    // one inside their data serves for them as well.
    return "\\";
}

QByteArrayList SplitSequenceFrames(const QByteArray &Text)
{
    QByteArrayList items;
    QByteArray rest = Text;
    while (!rest.isEmpty()) {
        const qsizetype start = rest.indexOf(FRAME_START);
        // The end is searched only behind the start found, so a stray frame end in front of it is
        // not paired with it. An unfinished frame stops the loop and stays in the last item;
        // joined together, the items always give the input again.
        const qsizetype end = start < 0 ? -1 : rest.indexOf(FRAME_END, start + FRAME_START.size());
        if (start < 0 || end < 0)
            break;
        // Bytes between frames (status queries, plain text) are replayed too.
        if (start > 0)
            items << rest.left(start);
        items << rest.mid(start, end + FRAME_END.size() - start);
        rest.remove(0, end + FRAME_END.size());
    }
    if (!rest.isEmpty())
        items << rest;
    return items;
}

QByteArray PrepareSequence(const QByteArray &Text, int CharacterSet)
{
    if (CharacterSet != 1)
        return Text;
    QByteArray result;
    for (const QByteArray &raw : SplitSequenceFrames(Text)) {
        // Recoding and the line end change below must precede PacketChecksumHex, because the new
        // check digits have to match the bytes that are sent.
        QByteArray item = RecodeText(raw, rcMazovia, rcISO8859_2);
        if (!item.startsWith(FRAME_START)) {
            result += item;
            continue;
        }
        item.replace("\r\n", "\r");
        item.remove(0, FRAME_START.size());
        if (item.endsWith(FRAME_END))
            item.chop(FRAME_END.size());
        // The last two bytes are the old check digits; an item of one or two bytes is kept whole.
        if (item.size() > 2)
            item.chop(2);
        result += FRAME_START + item + PacketChecksumHex(item) + FRAME_END;
    }
    return result;
}

// The text is taken to be in Windows-1250. DecodeText mirrors this table, so a new character set
// needs a case in both.
QByteArray EncodeText(const QByteArray &Text, int CharacterSet)
{
    switch (CharacterSet) {
    case 1:
        return RecodeText(Text, rcWindows1250, rcISO8859_2);
    case 2:
        return RecodeText(Text, rcWindows1250, rcMazovia);
    case 3:
        return RecodeText(Text, rcWindows1250, rcCP852);
    default:
        return Text;
    }
}

QByteArray DecodeText(const QByteArray &Text, int CharacterSet)
{
    switch (CharacterSet) {
    case 1:
        return RecodeText(Text, rcISO8859_2, rcWindows1250);
    case 2:
        return RecodeText(Text, rcMazovia, rcWindows1250);
    case 3:
        return RecodeText(Text, rcCP852, rcWindows1250);
    default:
        return Text;
    }
}

TReplySplit SplitReply(const QByteArray &Reply, int ProtocolVersion)
{
    TReplySplit split;
    // The STX form carries no "P": its reply starts after STX and the CR that follows it.
    QByteArray rest = Reply;
    if (ProtocolVersion == pvSTX) {
        const qsizetype stx = rest.indexOf(STX);
        if (stx >= 0)
            rest.remove(0, stx + (rest.mid(stx + 1, 1) == QByteArray(1, CR) ? 2 : 1));
    } else {
        // Without a "P" indexOf gives -1, so nothing is removed and the whole reply is used.
        rest.remove(0, rest.indexOf('P') + 1);
    }
    // ESC "P12#Zabc" ESC "\" splits into "12" and "abc". Without "#Z" everything left, the end of
    // the frame included, becomes CodeText and Command stays empty.
    const qsizetype z = rest.indexOf("#Z");
    if (z < 0) {
        split.CodeText = rest;
        return split;
    }
    split.CodeText = rest.left(z);
    const QByteArray after = rest.mid(z + 2);
    const qsizetype end = after.indexOf(ProtocolVersion == pvSTX ? ETX : ESC);
    split.Command = end < 0 ? after : after.left(end);
    return split;
}

TStatusParse ParseStatus(const QByteArray &Answer, int ProtocolVersion, bool SecondCurrency, bool UseU)
{
    TStatusParse parse;
    QByteArray a = Answer;
    // Protocol 2's answer starts with STX and the CR after it instead of ESC "P".
    const qsizetype stx = ProtocolVersion == pvSTX ? a.indexOf(STX) : -1;
    const qsizetype start = a.indexOf(FRAME_START);
    if (stx >= 0)
        a.remove(0, StxTextStart(a, stx));
    else if (start >= 0)
        a.remove(0, start + FRAME_START.size());
    const qsizetype end = ProtocolVersion == pvSTX ? a.indexOf(ETX) : a.indexOf(FRAME_END);
    if (end >= 0)
        a.truncate(end);

    const qsizetype hash = a.indexOf('#');
    // Only an answer whose part before the first "#" is exactly "2" carries check digits. This and
    // the slash count need the whole answer, so they are taken before the fields are consumed.
    const bool withCheck = (hash < 0 ? a : a.left(hash)) == "2";
    const qsizetype x = a.indexOf('X');
    const int slashes = CountChar('/', a);
    TTokenBuffer fields;
    const QByteArray afterX = x < 0 ? QByteArray() : a.mid(x + 1);
    QByteArray code = fields.Take(afterX, ";");

    bool isNumber = false;
    const int errorCode = code.trimmed().toInt(&isNumber);
    const QString errorText = isNumber ? ErrorCodeToText(errorCode) : QStringLiteral("???");
    parse.LastErrorPresent = !errorText.isEmpty();
    parse.Lines << (parse.LastErrorPresent ? "Ostatni błąd = " + errorText
                                           : "Ostatni błąd: " + TConverter::AnsiToStr(code));
    parse.Lines << "Tryb fiskalny = " + Field(fields, ";");
    parse.Lines << "Tryb transakcyjny = " + Field(fields, ";");
    parse.Lines << "Poprawna transakcja = " + Field(fields, ";");
    // The fourth field after the code is skipped, but it must be consumed to keep the later ones
    // aligned.
    fields.Take(";");
    parse.Lines << "Ilość zerowań RAM = " + Field(fields, ";");
    // Year and month are taken in statements of their own because C++ does not fix the order in
    // which the operands of + are evaluated.
    const QString year = Field(fields, ";");
    const QString month = Field(fields, ";");
    parse.Lines << "Data ostatniego zapisu = " + year + "-" + month + "-" + Field(fields, "/");

    // The number of rates follows from the slashes: one after the date, receipts, cash and,
    // without check digits, totalizer Z, plus two per rate. Seven rates give 18 slashes, and 18 /
    // 2 - 2 = 7; with check digits there are 17, and 17 / 2 + 1 - 2 = 7. The second currency adds
    // one slash, which is subtracted first.
    const int rates = std::max(0, (slashes - (SecondCurrency ? 1 : 0)) / 2 + (withCheck ? 1 : 0) - 2);
    const QByteArray off = UseU ? "99.99" : "101";
    const QByteArray exempt = UseU ? "98.99" : "100";
    for (int i = 0; i < rates; ++i) {
        const QByteArray value = fields.Take("/");
        QString shown;
        if (SameNumber(value, off))
            shown = QStringLiteral("Stawka nieużywana");
        else if (SameNumber(value, exempt))
            shown = QStringLiteral("ZW");
        else
            shown = TConverter::AnsiToStr(value) + "%";
        parse.Lines << QStringLiteral("PTU ") + QChar('A' + i) + " = " + shown;
    }
    parse.Lines << "Ilość paragonów = " + Field(fields, "/");
    for (int i = 0; i < rates; ++i)
        parse.Lines << QStringLiteral("Totalizer ") + QChar('A' + i) + " = " + Field(fields, "/");
    if (!withCheck)
        parse.Lines << "Totalizer Z = " + Field(fields, "/");
    parse.Lines << "Gotówka w kasie = " + Field(fields, "/");

    QByteArray rest = fields.Take(QByteArray());
    if (withCheck) {
        const QByteArray received = rest.right(2);
        // The sum covers the answer without its frame and without the two digits themselves. A
        // mismatch only fills ChecksumMessage; the lines are returned all the same.
        const unsigned char computed = XorChecksum(a.left(a.size() - 2));
        if (HexToInt64(received) != computed)
            parse.ChecksumMessage = "Błędna suma kontrolna (jest " + TConverter::AnsiToStr(received) +
                                    " a powinno być " + QString::fromLatin1(HexByte(computed)) + ").";
        rest.chop(std::min<qsizetype>(2, rest.size()));
    }
    // Here a CR ends the unique number and the amount follows up to the slash left out of the rate
    // count above.
    if (SecondCurrency) {
        TTokenBuffer tail;
        parse.Lines << "Numer unikatowy = " + TConverter::AnsiToStr(tail.Take(rest, "\r"));
        parse.Lines << "Gotówka w drugiej walucie = " + Field(tail, "/");
    } else {
        parse.Lines << "Numer unikatowy = " + TConverter::AnsiToStr(rest);
    }
    return parse;
}

QString ConfigValue(const QString &Text, const QString &Key, const QString &Default)
{
    // The key is matched without a word boundary and with regard to case, so "Port" is also found
    // in "ComPort=3". "Port=3;Baud= 9600 |x" gives "9600" for "Baud".
    const qsizetype at = Text.indexOf(Key + "=");
    if (at < 0)
        return Default;
    QString value = Text.mid(at + Key.size() + 1);
    const qsizetype end = value.indexOf(QRegularExpression(QStringLiteral("[;|]")));
    if (end >= 0)
        value.truncate(end);
    value = value.trimmed();
    return value.isEmpty() ? Default : value;
}

int ConfigBaudIndex(int Rate)
{
    // The loop relies on the speed enumerators being consecutive, and the enumerator's value is
    // the index returned.
    for (int i = cbr110; i <= cbr256000; ++i)
        if (BaudRateValue(static_cast<TYLQCommBaudRate>(i)) == Rate)
            return i;
    return cbr9600;
}

TErrorHandlingMode ErrorHandlingMode(int Mode, int ProtocolVersion)
{
    TErrorHandlingMode m;
    m.Valid = Mode >= 0 && Mode <= 5;
    switch (Mode) {
    // The initialisers are positional and replace the whole struct, Valid included, so a new field
    // in the middle of TErrorHandlingMode shifts the values of every case. Mode 0 has no case: it
    // is valid with all flags off, while a mode outside 0 to 5 differs from it only in Valid. A
    // new mode needs the range test widened too.
    case 1:
        m = {true, true, true, true, false, false, 1};
        break;
    case 2:
        m = {true, true, true, false, false, false, ProtocolVersion == pvChunks ? 0 : 1};
        break;
    case 3:
        m = {true, false, false, false, false, true, 2};
        break;
    case 4:
        m = {true, false, false, false, false, true, 3};
        break;
    case 5:
        m = {true, true, true, false, true, false, 1};
        break;
    default:
        break;
    }
    return m;
}

QByteArray MaskedPrintable(const QByteArray &Bytes, const QList<TSecretField> &Secrets)
{
    // The ranges count raw bytes and may no longer fit once control characters are escaped, so
    // masking goes first.
    return EscapeControlChars(MaskSecretFields(Bytes, Secrets));
}

namespace {

// The data of a chain of chunks and, for every data byte, its place in the chained bytes (the identity for
// a text that is no chain).
struct TUnwrapped {
    QByteArray Data;
    QList<qsizetype> WireOf;
};

// Stricter than UnwrapChannelChunks: a piece running past the end breaks the chain, and a text
// that is no chain keeps every byte. Each data byte therefore has a real place on the wire, and
// WireOf is as long as Data.
TUnwrapped Unwrap(const QByteArray &Wire)
{
    TUnwrapped u;
    qsizetype at = 0;
    bool chain = !Wire.isEmpty();
    while (at < Wire.size()) {
        if (Wire[at] != DC2 || at + 2 >= Wire.size()) {
            chain = false;
            break;
        }
        const qsizetype length = static_cast<unsigned char>(Wire[at + 2]);
        if (at + 3 + length > Wire.size()) {
            chain = false;
            break;
        }
        for (qsizetype i = 0; i < length; ++i)
            u.WireOf.append(at + 3 + i);
        u.Data += Wire.mid(at + 3, length);
        at += 3 + length;
    }
    if (!chain) {
        u.Data = Wire;
        u.WireOf.resize(Wire.size());
        for (qsizetype i = 0; i < Wire.size(); ++i)
            u.WireOf[i] = i;
    }
    return u;
}

// Ranges of the data moved onto the chained bytes (a range across chunk headers becomes one per piece).
QList<TSecretField> ToWire(const QList<TSecretField> &Ranges, const QList<qsizetype> &WireOf)
{
    QList<TSecretField> result;
    for (const TSecretField &r : Ranges) {
        const qsizetype from = std::max<qsizetype>(r.Offset, 0);
        const qsizetype to = std::min<qsizetype>(r.Offset + r.Length, WireOf.size());
        for (qsizetype i = from; i < to; ++i) {
            // The last range grows while the wire places are adjacent and a new one starts behind
            // a chunk header. Data bytes 252 to 255 lie at 255, 256, 260 and 261, so they become
            // two ranges of 2. The test i > from keeps separate input ranges separate.
            if (!result.isEmpty() && i > from && result.back().Offset + result.back().Length == WireOf[i])
                ++result.back().Length;
            else
                result.append({WireOf[i], 1});
        }
    }
    return result;
}

// The places of the whole packets of a text: ESC "P" ... ESC "" packets when it holds any, else STX ... ETX
// packets (protocol 2 writes no ESC "P").
QList<TSecretField> PacketSpans(const QByteArray &Data)
{
    QList<TSecretField> spans;
    // One form is chosen for the whole text, and ESC "P" has to win: the envelope's header holds
    // an STX in front of the native frame, which would otherwise be taken for a packet start.
    const bool native = Data.contains(FRAME_START);
    const QByteArray start = native ? FRAME_START : QByteArray(1, STX);
    const QByteArray end = native ? FRAME_END : QByteArray(1, ETX);
    qsizetype at = 0;
    for (;;) {
        const qsizetype begin = Data.indexOf(start, at);
        if (begin < 0)
            break;
        const qsizetype close = Data.indexOf(end, begin + start.size());
        // A packet without its end is not reported, and nothing after it is searched.
        if (close < 0)
            break;
        spans.append({begin, close + end.size() - begin});
        at = close + end.size();
    }
    return spans;
}

} // namespace

TWireText UnwrapChunkChain(const TWireText &Wire)
{
    const TUnwrapped u = Unwrap(Wire.Bytes);
    // The reverse of WireOf: the data position for each wire byte, -1 for the chunk headers.
    QList<qsizetype> dataOf(Wire.Bytes.size(), -1);
    for (qsizetype i = 0; i < u.WireOf.size(); ++i)
        dataOf[u.WireOf[i]] = i;
    TWireText result{u.Data, {}};
    for (const TSecretField &s : Wire.Secrets) {
        const qsizetype from = std::max<qsizetype>(s.Offset, 0);
        const qsizetype to = std::min<qsizetype>(s.Offset + s.Length, dataOf.size());
        for (qsizetype i = from; i < to; ++i) {
            if (dataOf[i] < 0)
                continue;
            TSecretField *last = result.Secrets.isEmpty() ? nullptr : &result.Secrets.back();
            // Since header bytes were skipped, ranges split by a header join again: wire ranges
            // {255, 2} and {260, 2} become {252, 4} in the data.
            if (last && last->Offset + last->Length == dataOf[i])
                ++last->Length;
            else
                result.Secrets.append({dataOf[i], 1});
        }
    }
    return result;
}

QList<TWireText> WholePackets(const TWireText &Written)
{
    const TWireText data = UnwrapChunkChain(Written);
    QList<TWireText> packets;
    for (const TSecretField &span : PacketSpans(data.Bytes)) {
        TWireText packet{data.Bytes.mid(span.Offset, span.Length), {}};
        for (const TSecretField &s : data.Secrets) {
            // Only the overlap is kept, counted from the packet's start: a secret at 5 with length
            // 10 and a packet at 10 give {0, 5}.
            const qsizetype from = std::max(s.Offset, span.Offset);
            const qsizetype to = std::min(s.Offset + s.Length, span.Offset + span.Length);
            if (from < to)
                packet.Secrets.append({from - span.Offset, to - from});
        }
        packets.append(packet);
    }
    return packets;
}

TSecretField PacketText(const QByteArray &Packet)
{
    // Six bytes are not text: two of the start, two check digits and two of the end. The digits
    // are assumed present, and a packet too short for them gives length 0.
    if (Packet.startsWith(FRAME_START) && Packet.endsWith(FRAME_END) && Packet.size() >= 4)
        return {2, std::max<qsizetype>(0, Packet.size() - 6)};
    if (Packet.startsWith(STX) && Packet.endsWith(ETX)) {
        const qsizetype from = StxTextStart(Packet);
        return {from, std::max<qsizetype>(0, Packet.size() - from - 3)};
    }
    return {0, Packet.size()};
}

QList<TSecretField> SecretsByPacketRule(const QByteArray &Written, const TPacketSecretRule &Rule)
{
    const TUnwrapped u = Unwrap(Written);
    QList<TSecretField> ranges;
    for (const TSecretField &span : PacketSpans(u.Data)) {
        const QByteArray packet = u.Data.mid(span.Offset, span.Length);
        const TSecretField text = PacketText(packet);
        const QList<TSecretField> found =
            Rule ? Rule(packet.mid(text.Offset, text.Length)) : QList<TSecretField>{{0, text.Length}};
        // The rule counts from the packet's own text, so both starts are added to reach offsets in
        // the data; ToWire then adds the chunk headers. A find at 3 in a native packet at the
        // start of a chain is 5 in the data and 8 on the wire.
        ranges += Shifted(found, span.Offset + text.Offset);
    }
    return ToWire(ranges, u.WireOf);
}

// The rule gets the whole unwrapped answer, not single packets, and must not be empty, because
// calling an empty std::function throws. An answer that is no complete chain reaches the rule
// unchanged, and its ranges keep their offsets.
QList<TSecretField>
AnswerSecretsThroughChunks(const QByteArray &Answer,
                           const std::function<QList<TSecretField>(const QByteArray &)> &Rule)
{
    const TUnwrapped u = Unwrap(Answer);
    return ToWire(Rule(u.Data), u.WireOf);
}

} // namespace qx210
