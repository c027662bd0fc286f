/*
 * Reduces a device answer to its fields by taking off the frame first and the check digits second,
 * and shortens long packets for exception texts.
 */
#include "FrameAnswer.h"

#include "FrameBasic.h"
#include "StdUtils.h"

namespace console {

namespace {

bool IsHexDigit(char C)
{
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f');
}

} // namespace

QByteArray UnframedAnswer(const QByteArray &Answer)
{
    if (!IsFramed(Answer))
        return Answer;
    QByteArray body = Answer;
    RemoveFrame(body);
    // The size test keeps at() in range for a body of one byte or none.
    if (body.size() >= 2 && IsHexDigit(body.at(body.size() - 1)) && IsHexDigit(body.at(body.size() - 2)))
        body.chop(2);
    return body;
}

QString ShortPacketText(const QByteArray &Packet)
{
    if (Packet.size() <= 1024)
        return QString::fromLatin1(StrToPrintable(Packet));
    // Past 1024 bytes the two ends cannot overlap: 5000 bytes give 100 shown, 4800 counted and 100
    // shown.
    return QString::fromLatin1(StrToPrintable(Packet.left(100)) + " < " +
                               GroupThousands(Packet.size() - 200) + " not logged bytes > " +
                               StrToPrintable(Packet.right(100)) + " (" + GroupThousands(Packet.size()) +
                               " bytes)");
}

} // namespace console
