#pragma once

#include "Common.Exception.h"
#include "Communication.Logger.h"

#include <QByteArray>
#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QString>
#include <functional>

class TCommunication;

// Base of every device request: packet framing and check characters, sending a packet and reading its answer,
// answer verification, the DLE and ENQ status queries, the device's last error, polling until a command has
// finished, the code-page conversion of text fields and a tokenizer with typed field readers for answers.
//
// Wire data (packets and answers) are byte strings; program text is QString and crosses to the wire only
// through StrToPrnStr / PrnStrToStr.

// The packets of one request, in sending order, without frame or check characters.
using TPackets = QList<QByteArray>;

enum TPacketFlag { AddCRC = 0x1, AddFrame = 0x2 };
Q_DECLARE_FLAGS(TPacketFlags, TPacketFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPacketFlags)

// Progress of a long exchange (minimum, maximum, position).
using TOnDataTransferProgress = std::function<void(int Min, int Max, int Position)>;

constexpr int DEFAULT_DATA_READER_TIMEOUT = 10000;
constexpr int MAX_DLE_RETRY_COUNT = 10;
constexpr int MAX_ENQ_RETRY_COUNT = 10;
// How long CheckContinuously waits for a command to finish (ms).
constexpr int DEFAULT_STATUS_WAIT_LIMIT = 60000;
// "Sprzedaż musi być zerowa": the day's sales must be closed by a daily report first.
constexpr int DAILY_REPORT_REQUIRED_ERROR = 8;

// What one round of packets sent with SendAndWait came to.
struct TWaitRound {
    // The packet the round stopped at; -1 when the device confirmed every packet.
    int FailedPacket = -1;
    // The code the device reported for that packet in this round; -1 when it reported none (the wait ran
    // out).
    int ErrorCode = -1;
    bool Done() const { return FailedPacket < 0; }
};

// Whether a code the device reported for packet Packet of a round still lets the packet count as done.
using TAcceptDeviceError = std::function<bool(int Packet, int ErrorCode)>;
// Called before packet Packet of Count is sent.
using TBeforePacket = std::function<void(int Packet, int Count)>;

HALVOR_DECLARE_EXCEPTION(ECommunicationObjectNotAssigned, Exception);
HALVOR_DECLARE_EXCEPTION(EInvalidPacketFrame, Exception);
HALVOR_DECLARE_EXCEPTION(EInvalidPacketCRC, Exception);
HALVOR_DECLARE_EXCEPTION(ECanNotWriteToDevice, Exception);
HALVOR_DECLARE_EXCEPTION(ECanNotReadFromDevice, Exception);
// A read or write that failed because the link is gone (the device closed the connection, the serial device
// went away): the same message as the plain failure, and caught where that is, but a program can tell the
// technician that the connection is lost.
HALVOR_DECLARE_EXCEPTION(EReadOnLostLink, ECanNotReadFromDevice);
HALVOR_DECLARE_EXCEPTION(EWriteOnLostLink, ECanNotWriteToDevice);
HALVOR_DECLARE_EXCEPTION(ENoENQAnswer, Exception);
HALVOR_DECLARE_EXCEPTION(ENoDLEAnswer, Exception);
HALVOR_DECLARE_EXCEPTION(ELastCommandError, Exception);
HALVOR_DECLARE_EXCEPTION(ESetErrorModeFailed, Exception);
HALVOR_DECLARE_EXCEPTION(EInvalidIntegerInResponse, Exception);
HALVOR_DECLARE_EXCEPTION(EInvalidFloatInResponse, Exception);
HALVOR_DECLARE_EXCEPTION(EInvalidDateTimeInResponse, Exception);

extern QString rstrCommunicationObjectNotAssigned;
extern QString rstrInvalidPacketFrame;
extern QString rstrInvalidPacketCRC;
extern QString rstrCanNotWriteToDevice;
extern QString rstrCanNotReadFromDevice;
extern QString rstrNoENQAnswer;
extern QString rstrNoDLEAnswer;
extern QString rstrLastCommandError;
extern QString rstrSetErrorModeFailed;
extern QString rstrInvalidIntegerInResponse;
extern QString rstrInvalidFloatInResponse;
extern QString rstrInvalidDateTimeInResponse;

class TFiscalPrinterDataReader {
public:
    // The link is borrowed, never freed here; it may be none.
    explicit TFiscalPrinterDataReader(TCommunication *ACommunication);
    virtual ~TFiscalPrinterDataReader() = default;

    TFiscalPrinterDataReader(const TFiscalPrinterDataReader &) = delete;
    TFiscalPrinterDataReader &operator=(const TFiscalPrinterDataReader &) = delete;

    int Timeout() const { return FTimeout; }
    void SetTimeout(int Value) { FTimeout = Value; }
    bool CheckCRC() const { return FCheckCRC; }
    void SetCheckCRC(bool Value) { FCheckCRC = Value; }
    int ErrorCode() const { return FErrorCode; }
    int InputCodePage() const { return FInputCodePage; }
    void SetInputCodePage(int Value) { FInputCodePage = Value; }
    int OutputCodePage() const { return FOutputCodePage; }
    void SetOutputCodePage(int Value) { FOutputCodePage = Value; }
    TCommunication *Communication() const { return FCommunication; }
    // The link failed while open (a dropped connection, a pulled adapter).
    bool LinkLost() const;
    // How long CheckContinuously waits for a command to finish (ms); DEFAULT_STATUS_WAIT_LIMIT.
    int StatusWaitLimit() const { return FStatusWaitLimit; }
    void SetStatusWaitLimit(int Value) { FStatusWaitLimit = Value; }
    // The computer's date the daily report carries: today, unless a test sets one.
    QDate DailyReportDate() const;
    void SetDailyReportDate(const QDate &Value) { FDailyReportDate = Value; }
    // The daily report "1;YY;MM;DD#r" for DailyReportDate.
    QByteArray GetDailyReportPacket() const;

    // Framing and checking; no link needed.
    static QByteArray GetCRC(const QByteArray &Data);
    static QByteArray GetPacket(const QByteArray &Data, TPacketFlags Flags);
    static bool FrameIsOK(const QByteArray &Packet);
    static bool CRCIsOK(const QByteArray &Packet);
    static void DeleteFrame(QByteArray &Buffer);

    // Exchange over the link.
    bool Send(const QByteArray &Data);
    bool Read(QByteArray &Response);
    bool ReadDLEStatus(bool &IsOnline, bool &PaperOut, bool &Error);
    bool ReadENQStatus(bool &PrinterIsFiscal, bool &LastCommandOK, bool &ReceiptIsOpen, bool &LastReceiptOK);
    bool ReadLastNativeError(bool IgnoreError);

    virtual TPackets GetRequests();
    virtual void ParseResponse(const QByteArray &Response);
    virtual bool Check(bool IgnoreError);
    // Polls every 500 ms until the last command has finished, for at most StatusWaitLimit(); a lost link ends
    // the wait at once with ECanNotReadFromDevice naming the packet waited for (already sent).
    virtual bool CheckContinuously(bool &Aborted, const TOnDataTransferProgress &OnProgress);
    virtual bool ClearLastNativeError();
    virtual bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress());

    // Sends the packets in order, each followed by CheckContinuously, and stops at the first one the device
    // does not confirm. Only a code the device reports while a packet of this round is waited for is the
    // round's answer: a code read before (a pending error dropped at the start) never is, and a wait that
    // runs out gives -1. A code that Accept takes lets the packet count as done.
    TWaitRound SendAndWait(const TPackets &Packets, const TAcceptDeviceError &Accept = TAcceptDeviceError(),
                           const TBeforePacket &BeforePacket = TBeforePacket());
    // Writes GetRequests() with SendAndWait. When the device reports error 8 for a packet of the round,
    // PerformDailyReport is set and the requests (now led by the daily report, see GetDailyReportPacket) go
    // once more; error 8 again, any other reported code and a wait that ran out raise the device error (-1:
    // the unknown error). PerformDailyReport is cleared first.
    bool WriteWithDailyReport(bool &PerformDailyReport,
                              const TAcceptDeviceError &Accept = TAcceptDeviceError());

    // Code pages: 0 Mazovia, 1 Windows-1250, 2 ISO-8859-2, 3 CP852.
    QByteArray StrToPrnStr(const QString &Str) const;
    QString PrnStrToStr(const QByteArray &Str) const;

protected:
    // The answer as the verification messages show it. A request whose answers carry passwords returns them
    // masked; the base shows the answer as it came.
    virtual QByteArray MaskedAnswer(const QByteArray &Response) const { return Response; }

    TCommunication *FCommunication;
    int FTimeout;
    bool FCheckCRC;
    int FErrorCode;
    int FInputCodePage;
    int FOutputCodePage;
    QByteArray FLastRequest;
    int FStatusWaitLimit = DEFAULT_STATUS_WAIT_LIMIT;
    QDate FDailyReportDate;
};

void AddPacket(TPackets &Packets, const QByteArray &Packet);

// Answer tokenizer. One process-wide state: one answer is tokenized at a time (main thread only).
// With pstr given, the state becomes a copy of *pstr. Returns the part of the state before the first tok and
// keeps the part after it; without tok, returns the whole state and empties it.
QByteArray StrToken(const QByteArray *pstr, const QByteArray &tok);

// Field readers on the tokenizer state; Response serves only the failure message.
QByteArray ExtractString(const QByteArray &Separator);
int ExtractInteger(const QByteArray &Response, const QByteArray &Separator);
qint64 ExtractInt64(const QByteArray &Response, const QByteArray &Separator);
// "." is the decimal point whatever the locale.
double ExtractFloat(const QByteArray &Response, const QByteArray &Separator);
// "YYYY-MM-DD HH:NN:SS"; an empty field and an impossible date or time give a null date-time.
QDateTime ExtractDateTime(const QByteArray &Response, const QByteArray &Separator);
// The same readers for an answer that carries secrets: a failure message shows the answer and the failing
// field with the Secrets (places in Response) masked. Response is the text the tokenizer state was set from.
int ExtractInteger(const QByteArray &Response, const QList<TSecretField> &Secrets,
                   const QByteArray &Separator);
qint64 ExtractInt64(const QByteArray &Response, const QList<TSecretField> &Secrets,
                    const QByteArray &Separator);
QDateTime ExtractDateTime(const QByteArray &Response, const QList<TSecretField> &Secrets,
                          const QByteArray &Separator);
// Hundredths of a percent; 100 gives -1 (exempt), 101 gives -2 (not in use). Halves go to even.
int ExtractTaxRate(const QByteArray &Response, const QByteArray &Separator);
// Hundredths; halves go to even.
qint64 ExtractTotalizer(const QByteArray &Response, const QByteArray &Separator);

// One-level cursor replacement around device exchanges; does nothing without a GUI application.
void ReplaceCursor(Qt::CursorShape NewCursor);
void RestoreCursor();

// For the span of one request: the wait cursor, an emptied link and the request's own time-out. The link's
// time-out and the cursor come back however the request ends. The link must be there.
class TRequestScope {
public:
    TRequestScope(TCommunication *Link, int Timeout);
    ~TRequestScope();

    TRequestScope(const TRequestScope &) = delete;
    TRequestScope &operator=(const TRequestScope &) = delete;

private:
    TCommunication *FLink;
};

// Sets the device's error-handling mode.
QByteArray GetCommandSetErrorMode(int ErrorMode);
