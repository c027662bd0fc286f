#pragma once

// The fields of a device answer as the decoders take them apart: a framed answer loses ESC "P", ESC "\" and
// the two check digits before the end, so the last field of the answer ends where the device ended it and
// does not carry the check digits.

#include <QByteArray>
#include <QString>

namespace console {

// A framed answer (ESC "P" ... ESC "\") without its frame and without the two hexadecimal check digits before
// the frame's end. An answer without a frame is returned as it is; a framed one whose body does not end with
// two hexadecimal digits loses only its frame.
QByteArray UnframedAnswer(const QByteArray &Answer);

// A bad answer in an exception text: whole in printable form up to 1024 bytes, else its first and last 100
// bytes with the count of those between and the length.
QString ShortPacketText(const QByteArray &Packet);

} // namespace console
