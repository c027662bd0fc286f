/*
 * Talks to a fiscal printer over a TCommunication link and takes its answers apart. Requests leave
 * through Send, framed and with two check characters; Read brings back a whole answer and
 * ParseResponse verifies it. After a packet the printer is polled with one-byte status queries,
 * and the code of a failed command goes to FErrorCode, on which SendAndWait and
 * WriteWithDailyReport act. The Extract functions cut fields from one shared tokenizer state, so
 * StrToken must be given the answer first and two answers cannot be parsed in turns. TRequestScope
 * clears the link and sets time-out and busy cursor around an exchange.
 */
#include "FiscalPrinter.DataReader.h"

#include "Common.Conversions.h"
#include "Communication.Config.Utils.h"
#include "Communication.h"
#include "FiscalPrinter.ErrorList.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

QString rstrCommunicationObjectNotAssigned = QStringLiteral("Obiekt komunikacyjny nie został przypisany.");
QString rstrInvalidPacketFrame = QStringLiteral("Odebrany pakiet %s ma nieprawidłową ramkę.");
QString rstrInvalidPacketCRC = QStringLiteral("Odebrany pakiet %s ma nieprawidłową sumę kontrolną.");
QString rstrCanNotWriteToDevice = QStringLiteral("Nie powiódł się zapis %s do urządzenia.");
QString rstrCanNotReadFromDevice =
    QStringLiteral("Odczyt informacji z drukarki nie powiódł się.\r\n\r\n(Ostatnie zapytanie: %s)");
QString rstrNoENQAnswer = QStringLiteral("To nie jest odpowiedź na pytanie ENQ");
QString rstrNoDLEAnswer = QStringLiteral("To nie jest odpowiedź na pytanie DLE");
QString rstrLastCommandError = QStringLiteral("Nie powiodło sie wykonanie ostatniej komendy");
QString rstrSetErrorModeFailed =
    QStringLiteral("Nie powiodło sie ustawienie trybu obsługi błędów w urządzeniu.");
QString rstrInvalidIntegerInResponse =
    QStringLiteral("Nie powiodła się konwersja \"%s\" z odpowiedzi \"%s\" do liczby całkowitej.");
QString rstrInvalidFloatInResponse =
    QStringLiteral("Nie powiodła się konwersja \"%s\" z odpowiedzi \"%s\" do liczby zmiennoprzecinkowej.");
QString rstrInvalidDateTimeInResponse =
    QStringLiteral("Nie powiodła się konwersja \"%s\" z odpowiedzi \"%s\" do daty i czasu.");

namespace {

const QByteArray FrameStart("\x1b"
                            "P");
const QByteArray FrameEnd("\x1b\\");
constexpr char DLE = '\x10';
constexpr char ENQ = '\x05';

// Answers longer than this are shown shortened in the check-character message.
constexpr int MaxWholeAnswerInMessage = 1023;
constexpr int AnswerEdgeInMessage = 100;

QString Printable(const QByteArray &Bytes)
{
    return TConverter::StrToPrintable(Bytes, false);
}

// Optional sign and decimal digits, nothing else.
template <typename T> bool ParseDecimal(const QByteArray &Text, T &Value)
{
    // from_chars accepts a leading minus but no plus, so the plus is skipped by hand. A second
    // sign after it is refused here, or "+-5" would be read as -5.
    const char *begin = Text.constData();
    const char *end = begin + Text.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '-' || *begin == '+'))
            return false;
    }
    if (begin == end)
        return false;
    const auto [ptr, ec] = std::from_chars(begin, end, Value, 10);
    return ec == std::errc() && ptr == end;
}

// The power of ten of the first significant digit of a well-formed unsigned decimal number ("123.4" gives 2,
// "0.05" gives -2, "1e400" gives 400); very negative for zero.
qint64 DecimalExponent(const QByteArray &Number)
{
    qint64 exponent = 0;
    const qsizetype e = std::max(Number.indexOf('e'), Number.indexOf('E'));
    if (e >= 0) {
        const QByteArray digits = Number.mid(e + 1);
        // Clamped: a longer exponent is far out of range either way.
        const bool negative = digits.startsWith('-');
        const QByteArray magnitude = digits.mid(negative || digits.startsWith('+') ? 1 : 0);
        qint64 value = 0;
        for (char c : magnitude)
            value = std::min<qint64>(value * 10 + (c - '0'), qint64(1) << 40);
        exponent = negative ? -value : value;
    }
    const QByteArray mantissa = e >= 0 ? Number.left(e) : Number;
    const qsizetype point = mantissa.indexOf('.');
    const QByteArray whole = point >= 0 ? mantissa.left(point) : mantissa;
    const QByteArray fraction = point >= 0 ? mantissa.mid(point + 1) : QByteArray();
    const auto nonZero = [](char c) { return c != '0'; };
    const auto w = std::find_if(whole.begin(), whole.end(), nonZero);
    // With a non-zero digit in the whole part, the digits that follow it there count up: "1234.5"
    // gives 3, and "1234.5e2" gives 5.
    if (w != whole.end())
        return exponent + (whole.end() - w - 1);
    const auto f = std::find_if(fraction.begin(), fraction.end(), nonZero);
    if (f == fraction.end())
        return std::numeric_limits<qint32>::min();
    // Otherwise the leading zeros of the fraction count down: in "0.05e3" the 5 is at index 1, so
    // the result is 3 - 2 = 1.
    return exponent - (f - fraction.begin() + 1);
}

// A decimal number with "." as the decimal point and an optional exponent; blanks around it are ignored.
bool ParseFloat(const QByteArray &Field, double &Value)
{
    // The syntax is checked by hand before from_chars sees the text, because from_chars would also
    // accept words such as "inf" or "nan".
    const QByteArray text = Field.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    const qsizetype mantissaStart = i;
    qsizetype digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        const qsizetype expStart = i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == expStart)
            return false;
    }
    if (i != n)
        return false;
    // from_chars takes no leading "+"; it is locale-independent, unlike strtod.
    const char *begin = text.constData() + mantissaStart;
    const bool negative = mantissaStart > 0 && text[0] == '-';
    double v = 0;
    const auto [ptr, ec] = std::from_chars(begin, text.constData() + n, v, std::chars_format::general);
    if (ptr != text.constData() + n || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return false;
    // Out of range leaves v untouched: a number too large for a double ("1e400", 400 digits) is refused, one
    // too close to zero reads as 0.
    if (ec == std::errc::result_out_of_range && DecimalExponent(text.mid(mantissaStart)) > 0)
        return false;
    if (!std::isfinite(v))
        return false;
    Value = negative ? -v : v;
    return true;
}

[[noreturn]] void RaiseConversionError(const QString &Format, const QByteArray &Field,
                                       const QByteArray &Response, int Kind)
{
    const QString message = FormatMessage(Format, {Printable(Field), Printable(Response)});
    switch (Kind) {
    case 0:
        throw EInvalidIntegerInResponse(message);
    case 1:
        throw EInvalidFloatInResponse(message);
    default:
        throw EInvalidDateTimeInResponse(message);
    }
}

// The same with the secret fields of Response masked in the answer and in the field shown. State is the
// tokenizer state the field was taken from: when it is a tail of Response the field's place is known, else
// the whole field is masked.
[[noreturn]] void RaiseConversionError(const QString &Format, const QByteArray &Field,
                                       const QByteArray &State, const QByteArray &Response,
                                       const QList<TSecretField> &Secrets, int Kind)
{
    if (Secrets.isEmpty())
        RaiseConversionError(Format, Field, Response, Kind);
    QByteArray field = MaskSecretFields(Field, {{0, Field.size()}});
    if (Response.endsWith(State)) {
        const qsizetype at = Response.size() - State.size();
        // Offsets in Response are turned into offsets in the field: with 20 bytes of answer and 12
        // of state the field starts at 8, so a secret at offset 10 lies at offset 2 of the field.
        // Secrets before the field get negative offsets.
        QList<TSecretField> inField;
        for (const TSecretField &s : Secrets)
            inField.append({s.Offset - at, s.Length});
        field = MaskSecretFields(Field, inField);
    }
    RaiseConversionError(Format, field, MaskSecretFields(Response, Secrets), Kind);
}

// Nearest integer, halves to the even neighbour; refuses what does not fit.
bool RoundToInt64(double Value, qint64 &Result)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The limits below are uneven
    // because -2^63 itself fits in qint64 while 2^63 does not; casting a value outside them would
    // be undefined.
    const double r = std::nearbyint(Value);
    // 2^63 is exactly representable; every double below it fits.
    if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0)
        return false;
    Result = static_cast<qint64>(r);
    return true;
}

// Sends the one-byte status query until the answer byte matches Pattern under Mask and gives that byte;
// after MaxRetryCount further wrong answers raises ENoAnswer. When no byte comes back at all, raises
// ECanNotReadFromDevice if SilenceRaises and gives nothing otherwise.
template <class ENoAnswer>
std::optional<quint8> QueryStatus(TCommunication *Link, char Query, quint8 Mask, quint8 Pattern,
                                  int MaxRetryCount, const QString &NoAnswerMessage, bool SilenceRaises)
{
    const QByteArray query(1, Query);
    for (int retryCount = 0;;) {
        // Bytes left over from an earlier exchange would otherwise be taken for the answer to this
        // query, as the answer is a single byte without a frame.
        Link->ClearReadBuffer();
        if (!Link->Write(query)) {
            const QString message = FormatMessage(rstrCanNotWriteToDevice, {Printable(query)});
            if (Link->IsLost())
                throw EWriteOnLostLink(message);
            throw ECanNotWriteToDevice(message);
        }
        QByteArray answer;
        if (!Link->Read(answer, 1) || answer.size() != 1) {
            if (SilenceRaises) {
                const QString message = FormatMessage(rstrCanNotReadFromDevice, {Printable(query)});
                if (Link->IsLost())
                    throw EReadOnLostLink(message);
                throw ECanNotReadFromDevice(message);
            }
            return std::nullopt;
        }
        const quint8 status = static_cast<quint8>(answer[0]);
        if ((status & Mask) == Pattern)
            return status;
        // A byte that does not fit may belong to a longer, late answer, so what else has arrived
        // is dropped before asking again. With MaxRetryCount 2 the query goes out at most three
        // times, and the third wrong byte raises.
        Link->RemoveAllWaitingData();
        if (++retryCount > MaxRetryCount)
            throw ENoAnswer(NoAnswerMessage);
    }
}

// The part of the answer not yet cut up, kept between calls of StrToken and the Extract functions.
// There is one for the whole process, so parsing has to stay on one thread at a time.
QByteArray CurrString;
bool CursorReplaced = false;

bool CursorServiceAvailable()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

} // namespace

TFiscalPrinterDataReader::TFiscalPrinterDataReader(TCommunication *ACommunication)
    : FCommunication(ACommunication), FTimeout(DEFAULT_DATA_READER_TIMEOUT), FCheckCRC(true), FErrorCode(-1),
      FInputCodePage(0), FOutputCodePage(0)
{
    // The code pages are taken from the link's configuration string as it stands at construction.
    // Without a link they stay 0, and Execute raises.
    if (FCommunication) {
        FInputCodePage = ExtractedInputCodePage(FCommunication->ConfigString());
        FOutputCodePage = ExtractedOutputCodePage(FCommunication->ConfigString());
    }
}

QByteArray TFiscalPrinterDataReader::GetCRC(const QByteArray &Data)
{
    // An XOR over the bytes, started at 0xFF and written as two upper-case hex digits. For "#n" it
    // is FF ^ 23 ^ 6E = B2, so the result is "B2"; empty data gives "FF".
    quint8 crc = 0xFF;
    for (char c : Data)
        crc ^= static_cast<quint8>(c);
    static const char digits[] = "0123456789ABCDEF";
    QByteArray result(2, '0');
    result[0] = digits[crc >> 4];
    result[1] = digits[crc & 0x0F];
    return result;
}

QByteArray TFiscalPrinterDataReader::GetPacket(const QByteArray &Data, TPacketFlags Flags)
{
    // The check characters are computed before the frame goes on, as they cover the data alone;
    // CRCIsOK relies on that. With both flags "#n" becomes ESC P, then "#nB2", then ESC and a
    // backslash.
    QByteArray result = Data;
    if (Flags.testFlag(AddCRC))
        result += GetCRC(Data);
    if (Flags.testFlag(AddFrame))
        result = FrameStart + result + FrameEnd;
    return result;
}

bool TFiscalPrinterDataReader::FrameIsOK(const QByteArray &Packet)
{
    if (!Packet.startsWith(FrameStart))
        return false;
    // The first closing pair has to be the last two bytes, so two answers run together are refused
    // even though they begin and end like a frame.
    const qsizetype end = Packet.indexOf(FrameEnd);
    return end >= 0 && end == Packet.size() - FrameEnd.size();
}

bool TFiscalPrinterDataReader::CRCIsOK(const QByteArray &Packet)
{
    QByteArray data;
    QByteArray check;
    if (FrameIsOK(Packet)) {
        const qsizetype inner = Packet.size() - FrameStart.size() - FrameEnd.size();
        if (inner < 2)
            return false;
        data = Packet.mid(FrameStart.size(), inner - 2);
        check = Packet.mid(FrameStart.size() + inner - 2, 2);
    } else {
        // Without a valid frame the packet is taken as bare data followed by its check characters.
        // Passing this check therefore does not prove that a frame was there, which is why
        // ParseResponse tests the frame first.
        if (Packet.size() < 2)
            return false;
        data = Packet.left(Packet.size() - 2);
        check = Packet.right(2);
    }
    return check.toUpper() == GetCRC(data);
}

void TFiscalPrinterDataReader::DeleteFrame(QByteArray &Buffer)
{
    // The check characters stay in Buffer, just the frame goes; a buffer without a valid frame is
    // left as it is.
    if (FrameIsOK(Buffer))
        Buffer = Buffer.mid(FrameStart.size(), Buffer.size() - FrameStart.size() - FrameEnd.size());
}

bool TFiscalPrinterDataReader::Send(const QByteArray &Data)
{
    FLastRequest = GetPacket(Data, TPacketFlags(AddCRC) | AddFrame);
    if (!FCommunication->Write(FLastRequest)) {
        const QString message = FormatMessage(rstrCanNotWriteToDevice, {Printable(FLastRequest)});
        if (LinkLost())
            throw EWriteOnLostLink(message);
        throw ECanNotWriteToDevice(message);
    }
    return true;
}

bool TFiscalPrinterDataReader::Read(QByteArray &Response)
{
    // The answer comes back with its frame, closing pair included. Neither frame nor check
    // characters are verified here; that is the work of ParseResponse.
    if (!FCommunication->Read(Response, QList<QByteArray>{FrameEnd})) {
        const QString message = FormatMessage(rstrCanNotReadFromDevice, {Printable(FLastRequest)});
        if (LinkLost())
            throw EReadOnLostLink(message);
        throw ECanNotReadFromDevice(message);
    }
    return true;
}

bool TFiscalPrinterDataReader::ReadDLEStatus(bool &IsOnline, bool &PaperOut, bool &Error)
{
    // 0111 0xxx
    const quint8 status = *QueryStatus<ENoDLEAnswer>(FCommunication, DLE, 0xF8, 0x70, MAX_DLE_RETRY_COUNT,
                                                     rstrNoDLEAnswer, true);
    // The optional can be dereferenced above because silence raises in this call. Status 0x74
    // passes the pattern (0x74 & 0xF8 = 0x70) and sets IsOnline, with PaperOut and Error false.
    IsOnline = status & 0x04;
    PaperOut = status & 0x02;
    Error = status & 0x01;
    return true;
}

bool TFiscalPrinterDataReader::ReadENQStatus(bool &PrinterIsFiscal, bool &LastCommandOK, bool &ReceiptIsOpen,
                                             bool &LastReceiptOK)
{
    // 0110 xxxx
    const std::optional<quint8> status = QueryStatus<ENoENQAnswer>(
        FCommunication, ENQ, 0xF0, 0x60, MAX_ENQ_RETRY_COUNT, rstrNoENQAnswer, false);
    // Silence is reported as false and not raised, so CheckContinuously can go on to ask with DLE.
    // An answer of 0x6C sets PrinterIsFiscal and LastCommandOK and clears the other two.
    if (!status)
        return false;
    PrinterIsFiscal = *status & 0x08;
    LastCommandOK = *status & 0x04;
    ReceiptIsOpen = *status & 0x02;
    LastReceiptOK = *status & 0x01;
    return true;
}

bool TFiscalPrinterDataReader::ReadLastNativeError(bool IgnoreError)
{
    Send("#n");
    QByteArray answer;
    Read(answer);
    DeleteFrame(answer);
    // Cutting out the marker leaves the number: "1#E12" becomes "12" and gives code 12. An answer
    // that is then no plain integer returns false and leaves FErrorCode as it was.
    const qsizetype marker = answer.indexOf("1#E");
    if (marker >= 0)
        answer.remove(marker, 3);
    int code = 0;
    if (!ParseDecimal(answer, code))
        return false;
    FErrorCode = code;
    if (!IgnoreError)
        RaiseDeviceErrorException(FErrorCode);
    return true;
}

bool TFiscalPrinterDataReader::Check(bool IgnoreError)
{
    bool fiscal = false, lastCommandOK = false, receiptOpen = false, lastReceiptOK = false;
    if (!ReadENQStatus(fiscal, lastCommandOK, receiptOpen, lastReceiptOK))
        throw ECanNotReadFromDevice(FormatMessage(rstrCanNotReadFromDevice, {Printable(QByteArray(1, ENQ))}));
    if (!lastCommandOK && !ReadLastNativeError(IgnoreError))
        throw ELastCommandError(rstrLastCommandError);
    return true;
}

bool TFiscalPrinterDataReader::CheckContinuously(bool &Aborted, const TOnDataTransferProgress &OnProgress)
{
    constexpr int PollInterval = 500;
    Aborted = false;
    QElapsedTimer started;
    started.start();
    // The command waited for; the status queries below overwrite FLastRequest.
    const QByteArray waitedFor = FLastRequest;
    // A lost link cannot come back within the wait: end it at once, naming the command already sent.
    auto raiseLost = [&waitedFor]() {
        throw EReadOnLostLink(FormatMessage(rstrCanNotReadFromDevice, {Printable(waitedFor)}));
    };
    if (OnProgress)
        OnProgress(0, FStatusWaitLimit, 0);
    do {
        if (LinkLost())
            raiseLost();
        try {
            bool fiscal = false, lastCommandOK = false, receiptOpen = false, lastReceiptOK = false;
            if (ReadENQStatus(fiscal, lastCommandOK, receiptOpen, lastReceiptOK)) {
                if (lastCommandOK)
                    return true;
                if (!ReadLastNativeError(false))
                    throw ELastCommandError(rstrLastCommandError);
            } else {
                if (LinkLost())
                    raiseLost();
                // A device silent to ENQ may still be at work: as long as it answers DLE the wait
                // goes on, and the flags read are not used. Silence on DLE as well raises and ends
                // the wait.
                bool online = false, paperOut = false, error = false;
                ReadDLEStatus(online, paperOut, error);
            }
        } catch (const ECanNotReadFromDevice &) {
            if (LinkLost())
                raiseLost();
            throw;
        } catch (const ELinkLost &) {
            raiseLost();
        }
        QThread::msleep(PollInterval);
        if (OnProgress)
            OnProgress(0, FStatusWaitLimit, static_cast<int>(started.elapsed()));
    } while (started.elapsed() <= FStatusWaitLimit);
    // Reached only when the time runs out; device errors and lost links leave by exception. The
    // limit is tested after the pause, so the device is asked at least once whatever the limit.
    Aborted = true;
    return false;
}

bool TFiscalPrinterDataReader::LinkLost() const
{
    return FCommunication && FCommunication->IsLost();
}

QDate TFiscalPrinterDataReader::DailyReportDate() const
{
    return FDailyReportDate.isValid() ? FDailyReportDate : QDate::currentDate();
}

QByteArray TFiscalPrinterDataReader::GetDailyReportPacket() const
{
    // Built without check characters and frame, which Send adds. For 3 February 2001 it is
    // "1;01;02;03#r".
    return "1;" + DailyReportDate().toString(QStringLiteral("yy;MM;dd")).toLatin1() + "#r";
}

TWaitRound TFiscalPrinterDataReader::SendAndWait(const TPackets &Packets, const TAcceptDeviceError &Accept,
                                                 const TBeforePacket &BeforePacket)
{
    // Sends the packets in order, each one waited for before the next, and stops at the first
    // failure that Accept does not take; the packets after it are not sent.
    const int count = static_cast<int>(Packets.size());
    for (int i = 0; i < count; ++i) {
        if (BeforePacket)
            BeforePacket(i, count);
        // Only a code read while this packet is waited for is the device's answer to it.
        FErrorCode = -1;
        Send(Packets[i]);
        bool done = false;
        bool reported = false;
        try {
            bool aborted = false;
            done = CheckContinuously(aborted, TOnDataTransferProgress());
        } catch (const EFiscalPrinterError &) {
            reported = true;
        }
        if (done)
            continue;
        TWaitRound round;
        round.FailedPacket = i;
        // -1 stands for no code: the wait timed out, or the error was raised before a code was
        // read. Accept is asked just about reported errors, so a time-out ends the round without
        // it.
        round.ErrorCode = reported ? FErrorCode : -1;
        if (reported && Accept && Accept(i, round.ErrorCode))
            continue;
        return round;
    }
    return TWaitRound();
}

bool TFiscalPrinterDataReader::WriteWithDailyReport(bool &PerformDailyReport,
                                                    const TAcceptDeviceError &Accept)
{
    PerformDailyReport = false;
    for (;;) {
        // GetRequests is called anew in each round, after PerformDailyReport was set in the
        // caller's variable, so the second round can have a different list. That round starts
        // again from the first packet.
        const TWaitRound round = SendAndWait(GetRequests(), Accept);
        if (round.Done())
            return true;
        // The daily report is a fiscal printout that cannot be undone: sent once per write, and only when the
        // device asked for it in this round.
        if (round.ErrorCode == DAILY_REPORT_REQUIRED_ERROR && !PerformDailyReport) {
            PerformDailyReport = true;
            continue;
        }
        // Reached for a time-out (code -1), an error not accepted, and a second demand for the
        // daily report within the same write.
        RaiseDeviceErrorException(round.ErrorCode);
    }
}

bool TFiscalPrinterDataReader::ClearLastNativeError()
{
    return Check(true);
}

TPackets TFiscalPrinterDataReader::GetRequests()
{
    return {};
}

void TFiscalPrinterDataReader::ParseResponse(const QByteArray &Response)
{
    if (!FrameIsOK(Response))
        throw EInvalidPacketFrame(FormatMessage(rstrInvalidPacketFrame, {Printable(MaskedAnswer(Response))}));
    if (FCheckCRC && !CRCIsOK(Response)) {
        // Shortened or not by the length received, as the link log does.
        const QByteArray masked = MaskedAnswer(Response);
        // An answer of 2000 bytes is shown as its first and last 100 bytes and its size. The edges
        // are cut from the bytes already masked, so a secret that crosses a cut stays masked.
        QString shown;
        if (Response.size() <= MaxWholeAnswerInMessage) {
            shown = Printable(masked);
        } else {
            shown = QStringLiteral("\r\n\r\n") + Printable(masked.left(AnswerEdgeInMessage)) +
                    QStringLiteral("\r\n...\r\n") + Printable(masked.right(AnswerEdgeInMessage)) +
                    QStringLiteral("\r\n\r\no rozmiarze ") +
                    TConverter::IntToStrSep(static_cast<int>(Response.size()), u' ') +
                    QStringLiteral(" bajtów");
        }
        throw EInvalidPacketCRC(FormatMessage(rstrInvalidPacketCRC, {shown}));
    }
}

bool TFiscalPrinterDataReader::Execute(const TOnDataTransferProgress &)
{
    if (!FCommunication)
        throw ECommunicationObjectNotAssigned(rstrCommunicationObjectNotAssigned);
    return true;
}

QByteArray TFiscalPrinterDataReader::StrToPrnStr(const QString &Str) const
{
    // The numbers 0 to 3 name the same code pages here and in PrnStrToStr, but this direction
    // follows FOutputCodePage and the other FInputCodePage, so the two can differ.
    switch (FOutputCodePage) {
    case 0:
        return TConverter::WinToMazovia(Str);
    case 1:
        return TConverter::StrToAnsi(Str);
    case 2:
        return TConverter::WinToISO8859_2(Str);
    case 3:
        return TConverter::WinToCP852(Str);
    default:
        return TConverter::CharsToBytes(Str);
    }
}

QString TFiscalPrinterDataReader::PrnStrToStr(const QByteArray &Str) const
{
    switch (FInputCodePage) {
    case 0:
        return TConverter::MazoviaToWin(Str);
    case 1:
        return TConverter::AnsiToStr(Str);
    case 2:
        return TConverter::ISO8859_2ToWin(Str);
    case 3:
        return TConverter::CP852ToWin(Str);
    default:
        return TConverter::CharsOf(Str);
    }
}

void AddPacket(TPackets &Packets, const QByteArray &Packet)
{
    Packets.append(Packet);
}

QByteArray StrToken(const QByteArray *pstr, const QByteArray &tok)
{
    // Works like strtok with a kept state, except that tok is matched as a whole and empty fields
    // are returned. From "12;;7" with ";" the fields are "12", an empty one and "7"; after the
    // end, further calls give empty fields.
    if (pstr)
        CurrString = *pstr;
    const qsizetype pos = tok.isEmpty() ? -1 : CurrString.indexOf(tok);
    QByteArray result;
    if (pos >= 0) {
        result = CurrString.left(pos);
        CurrString = CurrString.mid(pos + tok.size());
    } else {
        result = CurrString;
        CurrString.clear();
    }
    return result;
}

QByteArray ExtractString(const QByteArray &Separator)
{
    return StrToken(nullptr, Separator);
}

namespace {

// The next field as a number of type T; a field that is not one raises the conversion error of its kind.
template <typename T>
T ExtractNumber(const QByteArray &Response, const QByteArray &Separator,
                const QList<TSecretField> &Secrets = {})
{
    constexpr bool isFloat = std::is_floating_point_v<T>;
    // Kept from before the field is cut off, since the error path derives the field's place in
    // Response from it. The field is used up even when its conversion fails.
    const QByteArray state = CurrString;
    const QByteArray field = StrToken(nullptr, Separator);
    T value = 0;
    bool parsed;
    if constexpr (isFloat)
        parsed = ParseFloat(field, value);
    else
        parsed = ParseDecimal(field, value);
    if (!parsed)
        RaiseConversionError(isFloat ? rstrInvalidFloatInResponse : rstrInvalidIntegerInResponse, field,
                             state, Response, Secrets, isFloat ? 1 : 0);
    return value;
}

} // namespace

int ExtractInteger(const QByteArray &Response, const QByteArray &Separator)
{
    // The field comes from the state last given to StrToken; Response serves for the error message
    // alone and is not parsed.
    return ExtractNumber<int>(Response, Separator);
}

qint64 ExtractInt64(const QByteArray &Response, const QByteArray &Separator)
{
    return ExtractNumber<qint64>(Response, Separator);
}

double ExtractFloat(const QByteArray &Response, const QByteArray &Separator)
{
    return ExtractNumber<double>(Response, Separator);
}

int ExtractInteger(const QByteArray &Response, const QList<TSecretField> &Secrets,
                   const QByteArray &Separator)
{
    return ExtractNumber<int>(Response, Separator, Secrets);
}

qint64 ExtractInt64(const QByteArray &Response, const QList<TSecretField> &Secrets,
                    const QByteArray &Separator)
{
    return ExtractNumber<qint64>(Response, Separator, Secrets);
}

QDateTime ExtractDateTime(const QByteArray &Response, const QByteArray &Separator)
{
    return ExtractDateTime(Response, {}, Separator);
}

QDateTime ExtractDateTime(const QByteArray &Response, const QList<TSecretField> &Secrets,
                          const QByteArray &Separator)
{
    const QByteArray state = CurrString;
    const QByteArray field = StrToken(nullptr, Separator);
    // An empty field gives a null QDateTime, and so does an impossible date such as "2001-02-30
    // 00:00:00"; a field that is not six integers raises instead.
    if (field.isEmpty())
        return QDateTime();
    QList<QByteArray> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= field.size(); ++i) {
        if (i == field.size() || field[i] == '-' || field[i] == ' ' || field[i] == ':') {
            parts.append(field.mid(start, i - start));
            start = i + 1;
        }
    }
    int v[6];
    bool allIntegers = parts.size() == 6;
    for (int i = 0; allIntegers && i < 6; ++i)
        allIntegers = ParseDecimal(parts[i], v[i]);
    if (!allIntegers)
        RaiseConversionError(rstrInvalidDateTimeInResponse, field, state, Response, Secrets, 2);
    if (v[0] < 1 || v[0] > 9999 || !QDate::isValid(v[0], v[1], v[2]) || !QTime::isValid(v[3], v[4], v[5]))
        return QDateTime();
    return TConverter::DateTimeOf(QDate(v[0], v[1], v[2]), QTime(v[3], v[4], v[5]));
}

int ExtractTaxRate(const QByteArray &Response, const QByteArray &Separator)
{
    const double rate = ExtractFloat(Response, Separator);
    // The rates 100 and 101 are returned as -1 and -2; other rates come in hundredths, so 23.00
    // gives 2300. The comparison uses the rounded rate, so 100.2 counts as 100 too.
    const double whole = std::nearbyint(rate);
    if (whole == 100)
        return -1;
    if (whole == 101)
        return -2;
    qint64 hundredths = 0;
    if (!RoundToInt64(rate * 100, hundredths) || hundredths > std::numeric_limits<int>::max() ||
        hundredths < std::numeric_limits<int>::min())
        RaiseConversionError(rstrInvalidFloatInResponse, QByteArray::number(rate), Response, 1);
    return static_cast<int>(hundredths);
}

qint64 ExtractTotalizer(const QByteArray &Response, const QByteArray &Separator)
{
    const double amount = ExtractFloat(Response, Separator);
    qint64 hundredths = 0;
    // Rounding, not truncating, is needed after the multiplication: 19.99 * 100 is slightly below
    // 1999 as a double and would lose a hundredth if cut off.
    if (!RoundToInt64(amount * 100, hundredths))
        RaiseConversionError(rstrInvalidFloatInResponse, QByteArray::number(amount), Response, 1);
    return hundredths;
}

void ReplaceCursor(Qt::CursorShape NewCursor)
{
    if (!CursorServiceAvailable())
        return;
    // While an override cursor is set it is changed in place, so one RestoreCursor undoes several
    // calls in a row. Calling setOverrideCursor each time would leave entries on Qt's cursor
    // stack.
    if (CursorReplaced) {
        QGuiApplication::changeOverrideCursor(QCursor(NewCursor));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(NewCursor));
        CursorReplaced = true;
    }
}

void RestoreCursor()
{
    if (!CursorReplaced || !CursorServiceAvailable())
        return;
    QGuiApplication::restoreOverrideCursor();
    CursorReplaced = false;
}

TRequestScope::TRequestScope(TCommunication *Link, int Timeout) : FLink(Link)
{
    // The time-out is replaced last: when Clear raises, the destructor will not run, and there is
    // just the cursor to put back.
    ReplaceCursor(Qt::WaitCursor);
    try {
        FLink->Clear();
    } catch (...) {
        // A lost serial link raises here; the cursor must not stay busy.
        RestoreCursor();
        throw;
    }
    FLink->ReplaceTimeout(Timeout);
}

TRequestScope::~TRequestScope()
{
    FLink->RestoreTimeout();
    RestoreCursor();
}

QByteArray GetCommandSetErrorMode(int ErrorMode)
{
    // Mode 1 gives "1#e", still without check characters and frame; Send adds both.
    return QByteArray::number(ErrorMode) + "#e";
}
