/*
 * Turns 1-bit pictures into the device's hexadecimal text and back, and builds the packets that
 * program, delete, show and read them. A send checks the number, and the picture where the
 * operation uses one, before it builds a packet; GraphicText then makes the text and
 * GraphicProgramPackets wraps each chunk through GraphicPacket. A read runs the other way:
 * TGraphicRead gathers what SplitGraphicAnswer takes out of each answer, its count feeds the next
 * GraphicReadRequest, and DecodeGraphicText makes the picture.
 */
#include "GraphicText.h"

#include "FrameBasic.h"
#include "FrameDeviceDetector.h"
#include "SeqUtils.h"

#include <QString>

namespace console {

QString rstrGraphicNotProgrammed =
    QStringLiteral("Grafika o indeksie %s nie jest zaprogramowana w urządzeniu.");

namespace {

const QString IndexControl = QStringLiteral("Index");
const QString PictureControl = QStringLiteral("GraphicFile");

// The result has four digits only for values from 0 to 65535, because padding does not shorten a
// longer number; 384 becomes 0180.
QByteArray Hex4(int Value)
{
    return QByteArray::number(Value, 16).toUpper().rightJustified(4, '0');
}

int RowBytes(int Width)
{
    // Rounds up so that a partly used last byte counts whole: 384 pixels take 48 bytes, 385 take
    // 49.
    return (Width + 7) / 8;
}

// The low-order bits of a row's last byte that lie beyond the width.
unsigned char PadMask(int Width)
{
    // Width 12 gives 0x0F: the second byte holds four pixels in its high bits and four spare bits
    // below. Multiples of 8 need their own case, since a shift by 0 would mark the whole byte as
    // spare.
    return Width % 8 == 0 ? 0 : static_cast<unsigned char>(0xFF >> (Width % 8));
}

bool IsHexDigit(char C)
{
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f');
}

int FieldNumber(const QByteArray &Field)
{
    // An empty or non-decimal field counts as 0, so an unreadable chunk length ends the read in
    // TakeGraphicAnswer.
    bool ok = false;
    const int value = Field.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QImage AsMono(const QImage &Picture)
{
    // Format_MonoLSB is converted too: it also has one bit per pixel, but in reverse order within
    // the byte, and the rows are used as raw bytes.
    return Picture.format() == QImage::Format_Mono ? Picture : Picture.convertToFormat(QImage::Format_Mono);
}

} // namespace

QImage WhiteGraphic(int Width, int Height)
{
    QImage picture(Width, Height, QImage::Format_Mono);
    picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.fill(1);
    return picture;
}

QByteArray GraphicText(const QImage &Picture)
{
    if (Picture.isNull())
        return {};
    const QImage mono = AsMono(Picture);
    const int width = mono.width(), height = mono.height(), bytes = RowBytes(width);
    QByteArray raw;
    raw.reserve(height * bytes);
    for (int y = 0; y < height; ++y) {
        // Rows are copied one by one because QImage pads every scan line to a multiple of four
        // bytes; one block copy would put that filler into the text.
        const uchar *row = mono.constScanLine(y);
        raw.append(reinterpret_cast<const char *>(row), bytes);
        // The spare bits of a QImage row can hold anything, so they are set here; otherwise equal
        // pictures could give different texts.
        raw[raw.size() - 1] = char(uchar(raw.back()) | PadMask(width));
    }
    // The length is 8 + 2 * bytes * height characters: 384 x 100 pixels give 8 + 2 * 48 * 100 =
    // 9608.
    return Hex4(width) + Hex4(height) + raw.toHex().toUpper();
}

QList<QByteArray> GraphicChunks(const QByteArray &Text)
{
    QList<QByteArray> chunks;
    // A text of 9608 characters gives 75 full chunks and one of 8; an empty text gives no chunk.
    for (qsizetype offset = 0; offset < Text.size(); offset += GraphicChunkLength)
        chunks.append(Text.mid(offset, GraphicChunkLength));
    return chunks;
}

QSize LargestDeviceGraphic()
{
    // Worked out on the first call and kept. Width and height grow independently, so the result
    // can be a size that no single model has.
    static const QSize largest = [] {
        QSize size;
        for (const TDevice &device : DeviceTable())
            size = size.expandedTo(QSize(device.GraphicWidth, device.GraphicHeight));
        return size;
    }();
    return largest;
}

QImage DecodeGraphicText(const QByteArray &Text)
{
    if (Text.size() < 8)
        throw EInvalidBitmapHeader(QStringLiteral("Nieprawidłowy nagłówek grafiki odczytanej z urządzenia."));
    const int width = HexToInt(Text.left(4));
    const int height = HexToInt(Text.mid(4, 4));
    if (width <= 0 || height <= 0)
        return {};
    // No device holds a larger graphic: such a header is broken, not a picture to allocate (FFFF x FFFF
    // would take half a gigabyte).
    const QSize largest = LargestDeviceGraphic();
    if (width > largest.width() || height > largest.height())
        throw EInvalidBitmapHeader(QStringLiteral("Nieprawidłowy nagłówek grafiki odczytanej z urządzenia."));
    QImage picture = WhiteGraphic(width, height);
    const int bytes = RowBytes(width);
    qsizetype at = 8;
    // Both loops also stop at the end of the text, so a read that broke off still gives its upper
    // rows; characters after the last row are ignored.
    for (int y = 0; y < height && at < Text.size(); ++y) {
        uchar *row = picture.scanLine(y);
        for (int i = 0; i < bytes && at < Text.size(); ++i, at += 2) {
            const QByteArray pair = Text.mid(at, 2);
            // The digits are tested one by one because toInt would also accept a pair such as
            // "+5". The size test comes first, as a text of odd length leaves a single character
            // at the end.
            if (pair.size() < 2 || !IsHexDigit(pair[0]) || !IsHexDigit(pair[1]))
                throw EInvalidBitmapData(
                    QStringLiteral("Nieprawidłowe dane grafiki odczytanej z urządzenia."));
            row[i] = uchar(pair.toInt(nullptr, 16));
        }
    }
    return picture;
}

QImage InvertedGraphic(const QImage &Picture)
{
    QImage out = AsMono(Picture).copy();
    const int bytes = RowBytes(out.width());
    for (int y = 0; y < out.height(); ++y) {
        uchar *row = out.scanLine(y);
        for (int i = 0; i < bytes; ++i)
            row[i] = uchar(~row[i]);
        // GraphicText sets these bits to 1 again, so the zeros do not reach the device text.
        row[bytes - 1] &= uchar(~PadMask(out.width()));
    }
    return out;
}

int CheckGraphicIndex(const QByteArray &Index, int MaxIndex)
{
    bool ok = false;
    // Blanks around the number are accepted. The send functions call this for its exceptions and
    // put Index into the packets as typed, not the value returned.
    const int n = Index.trimmed().toInt(&ok);
    if (!ok)
        throw EInvalidGraphicIndex(QStringLiteral("Numer grafiki musi być liczbą całkowitą."), IndexControl);
    if (n < 0)
        throw EGraphicIndexCanNotBeNegative(QStringLiteral("Numer grafiki nie może być ujemny."),
                                            IndexControl);
    if (n > MaxIndex)
        throw EGraphicIndexIsTooLarge(
            QStringLiteral("Numer grafiki nie może być większy niż %1.").arg(MaxIndex), IndexControl);
    return n;
}

void CheckGraphicPicture(const QImage &Picture, const TGraphicLimits &Limits)
{
    // Has to come first: a null picture has sides and depth of 0, so it would pass both size tests
    // and be reported as not monochrome.
    if (Picture.isNull())
        throw EBitmapCanNotBeEmpty(
            QStringLiteral("Przed operacjami z grafiką należy wcześniej wczytać ją z pliku."),
            PictureControl);
    if (Picture.width() > Limits.MaxWidth)
        throw EBitmapWidthIsTooLarge(
            QStringLiteral("Szerokość grafiki nie może być większa niż %1.").arg(Limits.MaxWidth),
            PictureControl);
    if (Picture.height() > Limits.MaxHeight)
        throw EBitmapHeightIsTooLarge(
            QStringLiteral("Wysokość grafiki nie może być większa niż %1.").arg(Limits.MaxHeight),
            PictureControl);
    if (Picture.depth() != 1)
        throw EBitmapHasToBeMonochrome(
            QStringLiteral("Grafika musi być czarno-biała. Kolory i odcienie szarości nie są dozwolone."),
            PictureControl);
}

QByteArray GraphicPacket(TGraphicCommandSet Set, int Operation, const QByteArray &Index,
                         const QByteArray &Fields)
{
    const QByteArray op = QByteArray::number(Operation);
    // Graphic 7 with operation 1 gives "1;0;7^f" and then the fields. Graphic 300 in the second
    // set gives "1^F", the fields with their CR, and "300/" after them. Text that is no number
    // counts as 0 and takes the first form.
    if (Set == TGraphicCommandSet::First || Index.trimmed().toInt() < 256)
        return op + ";0;" + Index + "^f" + Fields;
    return op + "^F" + Fields + Index + '/';
}

QByteArray GraphicDailyReportPacket(const QDate &Today)
{
    return "1;" + Today.toString(QStringLiteral("yy;MM;dd")).toLatin1() + "#r";
}

QByteArray GraphicDeletePacket(TGraphicCommandSet Set, const QByteArray &Index)
{
    return GraphicPacket(Set, 1, Index, "0/0/0/0/\r");
}

TPackets GraphicProgramPackets(TGraphicCommandSet Set, const QByteArray &Index, int Alignment,
                               const QByteArray &Text)
{
    TPackets packets;
    const QByteArray total = QByteArray::number(Text.size());
    int offset = 0;
    for (const QByteArray &chunk : GraphicChunks(Text)) {
        // The fields are alignment, total, offset, length and data: the second chunk of a
        // 300-character text with alignment 1 begins "1/300/128/128/", the third "1/300/256/44/".
        packets.push_back(GraphicPacket(Set, 0, Index,
                                        QByteArray::number(Alignment) + '/' + total + '/' +
                                            QByteArray::number(offset) + '/' +
                                            QByteArray::number(chunk.size()) + '/' + chunk + '\r'));
        offset += int(chunk.size());
    }
    return packets;
}

QByteArray GraphicReadRequest(TGraphicCommandSet Set, const QByteArray &Index, int Received)
{
    const QByteArray length = Set == TGraphicCommandSet::First ? "128" : "0";
    return GraphicPacket(Set, 11, Index, "0/0/" + QByteArray::number(Received) + '/' + length + "/\r");
}

QByteArray GraphicChecksumRequest(TGraphicCommandSet Set, const QByteArray &Index)
{
    return GraphicPacket(Set, 10, Index, "0/0/0/0/\r");
}

TPackets PrintoutGraphicSendPackets(int Action, const QByteArray &Index, int Alignment, const QImage &Picture,
                                    const TGraphicLimits &Limits)
{
    constexpr auto set = TGraphicCommandSet::First;
    CheckGraphicIndex(Index, Limits.MaxIndex);
    switch (Action) {
    case 0:
        // Only this action looks at the picture, so the others work with none loaded.
        CheckGraphicPicture(Picture, Limits);
        return GraphicProgramPackets(set, Index, Alignment, GraphicText(Picture));
    case 1:
        return {GraphicDeletePacket(set, Index)};
    case 2:
        return {GraphicPacket(set, 2, Index, "0/0/0/0/\r")};
    case 3:
        return {GraphicPacket(set, 4, Index, "0/0/0/0/\r")};
    default:
        return {};
    }
}

TPackets GraphicSendPackets(int Operation, const QByteArray &Index, const QImage &Picture,
                            const TGraphicLimits &Limits, const QDate &Today)
{
    constexpr auto set = TGraphicCommandSet::Second;
    CheckGraphicIndex(Index, Limits.MaxIndex);
    // Handled before the picture check, so a graphic can be deleted with no picture loaded.
    if (Operation == 5)
        return {GraphicDeletePacket(set, Index)};
    if (Operation < 0 || Operation > 2)
        return {};
    CheckGraphicPicture(Picture, Limits);
    TPackets packets;
    // The tests are cumulative and their order is the sending order: 0 adds all three steps, 1
    // skips the report, and 2 goes straight to programming.
    if (Operation == 0)
        packets.push_back(GraphicDailyReportPacket(Today));
    if (Operation <= 1)
        packets.push_back(GraphicDeletePacket(set, Index));
    for (const QByteArray &packet : GraphicProgramPackets(set, Index, 0, GraphicText(Picture)))
        packets.push_back(packet);
    return packets;
}

TGraphicAnswer SplitGraphicAnswer(const QByteArray &Answer)
{
    TGraphicAnswer a;
    qsizetype at = Answer.indexOf("^f");
    if (at < 0)
        at = Answer.indexOf("^F");
    if (at < 0)
        return a;
    QByteArray rest = Answer.mid(at + 2);
    QByteArray fields[4];
    // When the slashes run out, the current field takes what is left and the later ones stay
    // empty, which count as 0. "^f0/300/128/44/" gives total 300, offset 128 and length 44.
    for (QByteArray &field : fields) {
        const qsizetype slash = rest.indexOf('/');
        field = slash < 0 ? rest : rest.left(slash);
        rest = slash < 0 ? QByteArray() : rest.mid(slash + 1);
    }
    a.Total = FieldNumber(fields[1]);
    a.Offset = FieldNumber(fields[2]);
    a.Length = FieldNumber(fields[3]);
    const qsizetype cr = rest.indexOf('\r');
    a.Text = cr < 0 ? rest : rest.left(cr);
    return a;
}

void TakeGraphicAnswer(TGraphicRead &Read, const TGraphicAnswer &Answer)
{
    if (Answer.Length < 1) {
        Read.Done = true;
        return;
    }
    Read.Received += Answer.Text.left(Answer.Length);
    Read.Count += Answer.Length;
    // The doubling is done in 64 bits because a large total would overflow an int. With a total of
    // 300 the read ends once the count passes 600; with a total of 0 it ends after the first
    // chunk.
    if (qint64(Read.Count) > 2 * qint64(Answer.Total))
        Read.Done = true;
}

TPackets GraphicHeaderPackets(const QByteArray &File, int Alignment)
{
    TPackets packets;
    QByteArray buffer(GraphicHeaderBlock, '\0');
    const QByteArray size = QByteArray::number(File.size());
    for (qsizetype position = 0; position < File.size();) {
        const QByteArray block = File.mid(position, GraphicHeaderBlock);
        buffer.replace(0, block.size(), block);
        // Moved on before the packet is built, which makes the third field the end of the block: a
        // 200-byte file gives 128 and then 200, with lengths 128 and 72.
        position += block.size();
        packets.push_back("0^f" + QByteArray::number(Alignment) + '/' + size + '/' +
                          QByteArray::number(position) + '/' + QByteArray::number(block.size()) + '/' +
                          StrToHexDigits(buffer) + '\r');
    }
    return packets;
}

QStringList ProgrammedGraphicIndexes(const QByteArray &Answer)
{
    QByteArray text = Answer;
    RemoveFrame(text);
    RemoveChecksum(text);
    text = text.mid(2);
    QStringList lines = QString::fromLatin1(text).split(QLatin1Char('/'));
    // Splitting an empty text also gives one empty string, so an answer without numbers ends as an
    // empty list. Empty entries between two slashes stay.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace console
