// Invariant: a packet built with its check characters passes the frame and check tests and unframes to data
// plus check, any one changed byte of it raises the frame or check error (only a check letter in lower case
// is the same answer), and on any bytes the tests agree with a plain reading of the frame.
#include "FiscalPrinter.DataReader.h"
#include "FuzzSupport.h"

#include <cctype>

namespace {

const QByteArray FrameStart("\x1bP");
const QByteArray FrameEnd("\x1b\\");

// The frame by a plain reading: ESC P at the start, and the first ESC \ is the last two bytes.
bool Framed(const QByteArray &Packet)
{
    return Packet.size() >= 4 && Packet.startsWith(FrameStart) &&
           Packet.indexOf(FrameEnd) == Packet.size() - FrameEnd.size();
}

// The two check characters: 0xFF xor every data byte, as two hexadecimal digits of either case.
bool CheckHolds(const QByteArray &DataAndCheck)
{
    if (DataAndCheck.size() < 2)
        return false;
    unsigned Sum = 0xFF;
    for (qsizetype i = 0; i < DataAndCheck.size() - 2; ++i)
        Sum ^= static_cast<unsigned char>(DataAndCheck[i]);
    bool Ok = false;
    const unsigned Written = DataAndCheck.right(2).toUInt(&Ok, 16);
    const auto IsHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    return Ok && IsHex(DataAndCheck[DataAndCheck.size() - 2]) && IsHex(DataAndCheck.back()) && Written == Sum;
}

// Which error ParseResponse raised: 0 none, 1 frame, 2 check. Any other exception escapes.
int Verdict(TFiscalPrinterDataReader &Reader, const QByteArray &Answer)
{
    try {
        Reader.ParseResponse(Answer);
        return 0;
    } catch (const EInvalidPacketFrame &) {
        return 1;
    } catch (const EInvalidPacketCRC &e) {
        // Long answers are shown shortened, over lines of their own; a line break comes from nowhere else.
        FUZZ_CHECK(e.Message().contains(u'\r') == (Answer.size() > 1023));
        return 2;
    }
}

// Arbitrary bytes: the tests, the unframing and the verification against the plain reading.
void CheckAnyAnswer(TFiscalPrinterDataReader &Reader, const QByteArray &Packet)
{
    const bool Frame = Framed(Packet);
    const QByteArray Inner = Frame ? Packet.mid(2, Packet.size() - 4) : Packet;
    const bool Check = CheckHolds(Inner);
    FUZZ_CHECK(TFiscalPrinterDataReader::FrameIsOK(Packet) == Frame);
    FUZZ_CHECK(TFiscalPrinterDataReader::CRCIsOK(Packet) == Check);
    QByteArray Unframed = Packet;
    TFiscalPrinterDataReader::DeleteFrame(Unframed);
    FUZZ_CHECK(Unframed == Inner);
    const int Expected = !Frame ? 1 : (Reader.CheckCRC() && !Check) ? 2 : 0;
    FUZZ_CHECK(Verdict(Reader, Packet) == Expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::TInput In(Data, Size);
    TFiscalPrinterDataReader Reader(nullptr);
    const unsigned Mode = In.Below(3);
    Reader.SetCheckCRC(In.Below(4) != 0);
    if (Mode == 0) {
        CheckAnyAnswer(Reader, In.Rest());
        return 0;
    }

    // A packet built from the data: long ones take the shortened message of the check error.
    const unsigned Position = In.Byte() | (unsigned(In.Byte()) << 8);
    const char NewByte = static_cast<char>(In.Byte());
    QByteArray Payload = In.Rest();
    if (Mode == 2 && !Payload.isEmpty())
        Payload = Payload.repeated(1100 / Payload.size() + 1);
    const QByteArray Check = TFiscalPrinterDataReader::GetCRC(Payload);
    FUZZ_CHECK(Check.size() == 2 && CheckHolds(Payload + Check));
    FUZZ_CHECK(TFiscalPrinterDataReader::GetPacket(Payload, {}) == Payload);
    FUZZ_CHECK(TFiscalPrinterDataReader::GetPacket(Payload, AddCRC) == Payload + Check);
    FUZZ_CHECK(TFiscalPrinterDataReader::GetPacket(Payload, AddFrame) == FrameStart + Payload + FrameEnd);
    FUZZ_CHECK(TFiscalPrinterDataReader::CRCIsOK(Payload + Check));

    const QByteArray Packet = TFiscalPrinterDataReader::GetPacket(Payload, TPacketFlags(AddCRC) | AddFrame);
    CheckAnyAnswer(Reader, Packet);
    if (Payload.contains(FrameEnd))
        return 0; // the data end the frame early: no answer of a device
    FUZZ_CHECK(Verdict(Reader, Packet) == 0);
    QByteArray Unframed = Packet;
    TFiscalPrinterDataReader::DeleteFrame(Unframed);
    FUZZ_CHECK(Unframed == Payload + Check);

    // One byte changed.
    const qsizetype At = Position % Packet.size();
    if (Packet[At] == NewByte)
        return 0;
    QByteArray Changed = Packet;
    Changed[At] = NewByte;
    CheckAnyAnswer(Reader, Changed);
    const bool CheckCharacter = At >= Packet.size() - 4 && At < Packet.size() - 2;
    const bool SameDigit = CheckCharacter && Packet[At] >= 'A' && Packet[At] <= 'F' &&
                           NewByte == static_cast<char>(Packet[At] - 'A' + 'a');
    if (SameDigit)
        FUZZ_CHECK(Verdict(Reader, Changed) == 0);
    else if (Reader.CheckCRC())
        FUZZ_CHECK(Verdict(Reader, Changed) != 0);
    else
        FUZZ_CHECK(Verdict(Reader, Changed) == (Framed(Changed) ? 0 : 1));
    return 0;
}
