#pragma once

// The console's own serial (COM) or parallel (LPT) port component. Its Write and Read block the caller while
// the windows stay painted: they run a local event loop that drops every input but the cancel key, whose
// action (OnUserBreak) runs from that loop. Failures are reported by an error kind and code:
//   kind 0 none; 1 user break (code -1); 2 time-out (code -1); 3 system error (errno; a device that vanished
//   reports 22 and sets DeviceGone); 4 device error (the communication-error flags: 1 input overflow,
//   2 overrun, 4 parity, 8 framing, 16 break).

#include "Common.Exception.h"

#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QEventLoop;

class QSocketNotifier;
class QWidget;

// An open that failed, or a port name the component refuses.
HALVOR_DECLARE_EXCEPTION(EYLQCommError, Exception);

enum TYLQCommBaudRate {
    cbr110,
    cbr300,
    cbr600,
    cbr1200,
    cbr2400,
    cbr4800,
    cbr9600,
    cbr14400,
    cbr19200,
    cbr38400,
    cbr56000,
    cbr57600,
    cbr115200,
    cbr128000,
    cbr256000
};
int BaudRateValue(TYLQCommBaudRate Rate);

// Bits of the flags word of the device-control block.
enum TYLQDCBFlag : unsigned {
    dcbBinary = 1u << 0,
    dcbParity = 1u << 1,
    dcbOutxCtsFlow = 1u << 2,
    dcbOutxDsrFlow = 1u << 3,
    dcbDtrEnable = 1u << 4,
    dcbDtrHandshake = 1u << 5,
    dcbDsrSensitivity = 1u << 6,
    dcbTXContinueOnXoff = 1u << 7,
    dcbOutX = 1u << 8,
    dcbInX = 1u << 9,
    dcbErrorChar = 1u << 10,
    dcbNull = 1u << 11,
    dcbRtsEnable = 1u << 12,
    dcbRtsHandshake = 1u << 13,
    dcbAbortOnError = 1u << 14
};
using TYLQDCBFlags = unsigned;

enum TYLQCommParity { cprNone, cprOdd, cprEven, cprMark, cprSpace };
enum TYLQCommStopBits { csb1, csb1_5, csb2 };
enum TYLQCommThreadSyncMode { ctsmNone, ctsmVCLThread, ctsmThread };

enum TYLQCommErrorKind { ekNone = 0, ekUserBreak = 1, ekTimeout = 2, ekSystem = 3, ekDevice = 4 };
constexpr int DEVICE_GONE_ERROR_CODE = 22;

enum TYLQPortKind { pkNone = 0, pkSerial = 1, pkParallel = 2 };

// Port names. On Windows: trimmed and upper-cased, at most six characters, "COM" or "LPT" and a non-zero
// number. Here: trimmed; a port the system lists, or a terminal or printer device (/dev/tty*, /dev/pts/*,
// /dev/serial/*, /dev/rfcomm*, /dev/lp*, /dev/usb/lp*), never a path with "..".
enum class TPortPlatform { Windows, Posix };
struct TPortNameCheck {
    bool Accepted = false;
    QString Name;
    TYLQPortKind Kind = pkNone;
};
TPortNameCheck CheckPortName(const QString &Name, TPortPlatform Platform, const QStringList &ListedPorts);
TPortPlatform CurrentPortPlatform();

class TYLQCommDevice;

struct TYLQCommOperation {
    TYLQCommDevice *Device = nullptr;
    int Kind = 0; // 0 read, 1 write, 2 one-shot read, 3 one-shot write, 4 read ended by a set of characters
    QString StatusText;
    QByteArray Text;
    int Count = 0;
    QByteArray Terminator;
    int ErrorKind = ekNone;
    int ErrorCode = 0;
    TYLQCommThreadSyncMode SyncMode = ctsmNone;
    int TotalTimeout = -1;
    bool Done = false;
};

// Communication-error counters of a serial line (the kernel's counts since the port was opened).
struct TCommErrorCounters {
    int BufferOverrun = 0;
    int Overrun = 0;
    int Parity = 0;
    int Frame = 0;
    int Break = 0;
};
// Reads the counters of an open descriptor; false where the driver keeps none (a pseudo-terminal).
using TCommErrorCounterReader = std::function<bool(int Fd, TCommErrorCounters &Counters)>;
bool ReadKernelErrorCounters(int Fd, TCommErrorCounters &Counters);

class TYLQCommDevice : public QObject {
    Q_OBJECT
public:
    using TYLQCommEvent = std::function<void(TYLQCommDevice *Sender, TYLQCommOperation &Operation)>;
    using TYLQCommBreakEvent =
        std::function<void(TYLQCommDevice *Sender, TYLQCommOperation &Operation, bool &Cancel)>;
    using TNotifyEvent = std::function<void(TYLQCommDevice *Sender)>;

    explicit TYLQCommDevice(QObject *Parent = nullptr);
    ~TYLQCommDevice() override;

    bool Active() const;
    // Opening tries three times, 500 ms apart; a failure calls OnOpenError or raises
    // "Can't open " + name + " port!".
    void SetActive(bool Value);

    const QString &PortName() const { return FPortName; }
    TYLQPortKind PortKind() const { return FKind; }
    // A refused name calls OnSetupError; without one it raises like a failed open. A new name closes the
    // port, takes the name and reopens it when it was open.
    void SetPortName(const QString &Value);
    // Puts a name back after a failed change: never raises; a refused name or a failed reopen leaves the
    // component closed.
    void RestorePortName(const QString &Value);

    TYLQDCBFlags DCBFlags() const { return FDCBFlags; }
    void SetDCBFlags(TYLQDCBFlags Value);
    TYLQCommBaudRate BaudRate() const { return FBaudRate; }
    void SetBaudRate(int Value);
    TYLQCommParity Parity() const { return FParity; }
    void SetParity(int Value);
    TYLQCommStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TYLQCommStopBits Value);
    int DataBits() const { return FDataBits; }
    void SetDataBits(int Value);
    quint16 XonLimit() const { return FXonLimit; }
    void SetXonLimit(quint16 Value) { FXonLimit = Value; }
    quint16 XoffLimit() const { return FXoffLimit; }
    void SetXoffLimit(quint16 Value) { FXoffLimit = Value; }
    char XonChar() const { return FXonChar; }
    void SetXonChar(char Value);
    char XoffChar() const { return FXoffChar; }
    void SetXoffChar(char Value);
    char EofChar() const { return FEofChar; }
    void SetEofChar(char Value) { FEofChar = Value; }
    char EvtChar() const { return FEvtChar; }
    void SetEvtChar(char Value) { FEvtChar = Value; }

    QStatusBar *StatusBar() const { return FStatusBar; }
    void SetStatusBar(QStatusBar *Value) { FStatusBar = Value; }
    int StatusBarPanel() const { return FStatusBarPanel; }
    void SetStatusBarPanel(int Value) { FStatusBarPanel = Value; }
    QString TaskInfo, BreakInfo;
    bool AutoInfos = true;
    QString AutoRdInfo = QStringLiteral("Receiving... ");
    QString AutoWrInfo = QStringLiteral("Transmiting... ");
    int RdTimeout = 5000, WrTimeout = 5000;
    int RdByteTimeout = 250, WrByteTimeout = 250;
    bool UseRdTimeouts = false, UseWrTimeouts = false;
    QKeySequence CancelShortcut{Qt::Key_Escape};
    TYLQCommThreadSyncMode SyncMode = ctsmNone;
    bool DllMode = false;

    TYLQCommEvent OnWriteCompleted, OnReadCompleted, OnCompleted;
    TYLQCommBreakEvent OnWriteError, OnReadError, OnWriteUserBreak, OnReadUserBreak, OnUserBreak;
    TNotifyEvent OnOpenError, OnSetupError, OnError;

    // The port configuration dialog; on OK the speed, parity, stop and data bits are applied.
    void SystemCommSetup();
    // Both directions emptied, the settings applied again, errors and a break condition cleared, output
    // released as after an XON.
    void Purge();

    bool Write(const QByteArray &Text);
    // Count bytes, or with a Terminator the bytes up to and including it (at most Count); later bytes stay
    // for the next read. A parallel port or a closed component gives false at once.
    bool Read(QByteArray &Text, int Count, const QByteArray &Terminator = QByteArray());

    int LastErrorKind() const { return FLastErrorKind; }
    int LastErrorCode() const { return FLastErrorCode; }
    // The device went away under an open port (unplugged, the far end of a pty closed).
    bool DeviceGone() const { return FDeviceGone; }
    const QString &StatusText() const { return FStatusText; }

    // Where the communication-error counters come from (tests inject theirs).
    void SetErrorCounterReader(TCommErrorCounterReader Reader) { FErrorCounters = std::move(Reader); }
    // The system's port list that names are checked against (tests inject theirs).
    void SetListedPorts(std::function<QStringList()> Lister) { FListedPorts = std::move(Lister); }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    bool OpenOnce(QString &Error);
    void CloseHandle();
    void ApplySettings();
    bool RunTransfer(TYLQCommOperation &Operation, bool IsRead);
    void BeginStatus(const QString &AutoInfo);
    void EndStatus();
    void HandleBreak(TYLQCommOperation &Operation, bool IsRead);
    void SetSystemError(TYLQCommOperation &Operation, int Errno);
    // Ends the transfer in progress with the error kind and code (0, 0: success).
    void Finish(int Kind, int Code);
    void FinishWithSystemError(int Errno);
    int CommErrorFlags() const;
    int FileDescriptor() const;

    QString FPortName = QStringLiteral("COM1");
    TYLQPortKind FKind = pkSerial;
    TYLQDCBFlags FDCBFlags = dcbBinary | dcbOutX | dcbInX;
    TYLQCommBaudRate FBaudRate = cbr9600;
    TYLQCommParity FParity = cprNone;
    TYLQCommStopBits FStopBits = csb1;
    int FDataBits = 8;
    quint16 FXonLimit = 0, FXoffLimit = 0;
    char FXonChar = 17, FXoffChar = 19, FEofChar = 0, FEvtChar = 0;
    QPointer<QStatusBar> FStatusBar;
    int FStatusBarPanel = 0;
    QString FStatusText;

    std::unique_ptr<QSerialPort> FSerial;
    int FParallelFd = -1;
    std::unique_ptr<QSocketNotifier> FParallelNotifier;

    TYLQCommOperation FOperation;
    int FLastErrorKind = ekNone;
    int FLastErrorCode = 0;
    bool FDeviceGone = false;
    TCommErrorCounters FCountersAtStart;
    bool FCountersKnown = false;

    // The wait in progress: input is dropped except the cancel key, whose action runs from the loop.
    bool FWaiting = false;
    QEventLoop *FLoop = nullptr;
    bool FInBreakHandler = false;
    bool FBreakPending = false;
    bool FBreakGranted = false;

    TCommErrorCounterReader FErrorCounters = ReadKernelErrorCounters;
    std::function<QStringList()> FListedPorts;
};

// The port configuration dialog of SystemCommSetup: speed, data bits, parity and stop bits of one port.
class TYLQCommSetupDialog : public QDialog {
    Q_OBJECT
public:
    TYLQCommSetupDialog(const TYLQCommDevice &Device, QWidget *Owner);

    int BaudRate() const;
    int DataBits() const;
    TYLQCommParity Parity() const;
    TYLQCommStopBits StopBits() const;

    QComboBox *BaudRateBox;
    QComboBox *DataBitsBox;
    QComboBox *ParityBox;
    QComboBox *StopBitsBox;
};
