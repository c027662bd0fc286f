#include "FrameAnswer.h"

#include "FrameBasic.h"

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
    if (body.size() >= 2 && IsHexDigit(body.at(body.size() - 1)) && IsHexDigit(body.at(body.size() - 2)))
        body.chop(2);
    return body;
}

} // namespace console
