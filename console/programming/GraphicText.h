#pragma once

// The graphic text, the form in which a monochrome printout graphic travels between the console and the
// device: width and height as four hexadecimal digits each, then the rows from the top, ceil(width / 8)
// bytes a row as two upper-case digits each, the leftmost pixel in the most significant bit, 0 black and 1
// white, the bits beyond the width set to 1. It is sent in "^f" packets of 128 characters and read back in
// chunks. Also here: the packets of both graphic command sets, the graphic header's raw blocks and the list
// of programmed graphic numbers, as plain functions of plain values.

#include "Common.Exception.h"
#include "FiscalPrinter.DataReader.h"
#include "FrameDescription.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QSize>
#include <QStringList>

namespace console {

// The checks before a run are input errors of the frames: the run focuses the control they name ("Index"
// for the number, "GraphicFile" for the picture) before the message is shown.
HALVOR_DECLARE_EXCEPTION(EInvalidGraphicIndex, EFrameInputError);
HALVOR_DECLARE_EXCEPTION(EGraphicIndexCanNotBeNegative, EFrameInputError);
HALVOR_DECLARE_EXCEPTION(EGraphicIndexIsTooLarge, EFrameInputError);
HALVOR_DECLARE_EXCEPTION(EBitmapCanNotBeEmpty, EFrameInputError);
HALVOR_DECLARE_EXCEPTION(EBitmapWidthIsTooLarge, EFrameInputError);
HALVOR_DECLARE_EXCEPTION(EBitmapHeightIsTooLarge, EFrameInputError);
HALVOR_DECLARE_EXCEPTION(EBitmapHasToBeMonochrome, EFrameInputError);
HALVOR_DECLARE_EXCEPTION(EInvalidBitmapHeader, Exception);
HALVOR_DECLARE_EXCEPTION(EInvalidBitmapData, Exception);

extern QString rstrGraphicNotProgrammed; // "%s": the graphic number as typed

inline constexpr int GraphicChunkLength = 128;

// ---- the graphic text ----

// The text of a 1-bit picture (Format_Mono, index 0 black, as the dithering makes it); a null picture gives
// an empty text.
QByteArray GraphicText(const QImage &Picture);
// The text cut into chunks of 128 characters, the last one the rest.
QList<QByteArray> GraphicChunks(const QByteArray &Text);
// The picture of a text: EInvalidBitmapHeader for fewer than 8 characters, the header's conversion error for
// a bad digit there, EInvalidBitmapData for a bad pair of the rows; rows the text does not reach stay white.
// A zero side gives a null picture.
// A side larger than any device model's graphic (LargestDeviceGraphic) is EInvalidBitmapHeader too.
QImage DecodeGraphicText(const QByteArray &Text);
// The largest width and the largest height of a graphic over the device models.
QSize LargestDeviceGraphic();
// Every byte of every row inverted; the bits beyond the width end 0.
QImage InvertedGraphic(const QImage &Picture);
// A white-on-black 1-bit picture of that size (index 0 black, index 1 white), all white.
QImage WhiteGraphic(int Width, int Height);

// ---- checks before a run ----

struct TGraphicLimits {
    int MaxIndex = 0;
    int MaxWidth = 0;
    int MaxHeight = 0;
};
// The number as typed: an integer (EInvalidGraphicIndex), not negative, at most MaxIndex.
int CheckGraphicIndex(const QByteArray &Index, int MaxIndex);
// Not empty, not wider, not higher than the device's limits, 1 bit per pixel, in this order.
void CheckGraphicPicture(const QImage &Picture, const TGraphicLimits &Limits);

// ---- packets ----

enum class TGraphicCommandSet { First, Second };

// One packet of operation Operation on graphic Index (as typed) with Fields after the identifier: "^f" with
// the operation, 0 and the number as parameters (always in the first set, for numbers below 256 in the
// second), else "^F" with the operation as the only parameter and the number and "/" after the fields.
QByteArray GraphicPacket(TGraphicCommandSet Set, int Operation, const QByteArray &Index,
                         const QByteArray &Fields);
// "1;YY;MM;DD#r", no CR.
QByteArray GraphicDailyReportPacket(const QDate &Today);
// The delete packet.
QByteArray GraphicDeletePacket(TGraphicCommandSet Set, const QByteArray &Index);
// One program packet per chunk of Text; Alignment is the first field.
TPackets GraphicProgramPackets(TGraphicCommandSet Set, const QByteArray &Index, int Alignment,
                               const QByteArray &Text);
// The read request with the count received so far (chunk length 128 in the first set, 0 in the second).
QByteArray GraphicReadRequest(TGraphicCommandSet Set, const QByteArray &Index, int Received);
QByteArray GraphicChecksumRequest(TGraphicCommandSet Set, const QByteArray &Index);

// The first set's send packets for its actions 0 "Zaprogramuj grafikę", 1 "Usuń grafikę", 2 "Pokaż
// grafikę" and 3 "Ukryj grafikę" (operation code 4), after the checks.
TPackets PrintoutGraphicSendPackets(int Action, const QByteArray &Index, int Alignment, const QImage &Picture,
                                    const TGraphicLimits &Limits);
// The second set's send packets for its operations 0 (daily report, delete, program), 1 (delete, program),
// 2 (program) and 5 (delete), after the checks.
TPackets GraphicSendPackets(int Operation, const QByteArray &Index, const QImage &Picture,
                            const TGraphicLimits &Limits, const QDate &Today);

// ---- read answers ----

struct TGraphicAnswer {
    int Total = 0;   // field 2
    int Offset = 0;  // field 3
    int Length = 0;  // field 4
    QByteArray Text; // after the fourth "/" up to CR
};
// The answer taken apart after its first "^f" (else its first "^F"; without either the fields are empty).
TGraphicAnswer SplitGraphicAnswer(const QByteArray &Answer);

// A read of a graphic text, chunk after chunk.
struct TGraphicRead {
    QByteArray Received;
    int Count = 0; // r, the characters received
    bool Done = false;
};
// Takes one read answer: a chunk length below 1 ends the read; so does a count that went beyond twice the
// total announced (an unprogrammed graphic is answered with the same chunk at every offset, and some devices
// announce the total in bytes), with what came kept for decoding.
void TakeGraphicAnswer(TGraphicRead &Read, const TGraphicAnswer &Answer);

// ---- the graphic header and the programmed numbers ----

inline constexpr int GraphicHeaderBlock = 128;
// One "0^f" packet per 128-byte block of the file: alignment, size, end of the block, bytes read, the whole
// 128-byte buffer as hexadecimal digits, CR. The buffer starts zeroed and keeps the previous block's bytes
// beyond a short last block.
TPackets GraphicHeaderPackets(const QByteArray &File, int Alignment);
inline const QByteArray GraphicHeaderDeletePacket = QByteArrayLiteral("1^f0/0/0/0/\r");
// The numbers of a "?f" answer: frame and check digits removed, the two-character identifier dropped, one
// number a line between the "/" (a final "/" adds no line).
QStringList ProgrammedGraphicIndexes(const QByteArray &Answer);

} // namespace console
