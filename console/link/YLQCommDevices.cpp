/*
 * Drives a serial line or a printer port and turns asynchronous transfers into calls that return
 * when the transfer has ended. Write and Read fill the shared FOperation and pass it to
 * RunTransfer, which runs a nested event loop until a handler, a deadline, an error or a user
 * break calls Finish. While it runs, FWaiting makes further transfers refuse and, outside DllMode,
 * the event filter drops user input. SetActive opens through OpenOnce; ApplySettings puts the
 * stored line settings on an open serial port, and settings changed while closed wait for the next
 * open. The setup dialog at the end edits these settings.
 */
#include "YLQCommDevices.h"

#include "Communication.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Indexed by TYLQCommBaudRate and also the order of the setup dialog's list, so entries cannot be
// moved without changing the enum.
constexpr int BaudRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                             19200, 38400, 56000, 57600, 115200, 128000, 256000};

// Attempts of an open and the pause between them.
constexpr int OPEN_ATTEMPTS = 3;
// Three attempts have two pauses between them, so a failing open waits about one second in all.
constexpr int OPEN_RETRY_MS = 500;
// Major device numbers of the parallel printer port and of USB printers.
constexpr unsigned LP_MAJOR = 6;
constexpr unsigned USB_LP_MAJOR = 180;

// Something must follow the prefix: for "/dev/tty" the name "/dev/ttyS0" passes and "/dev/tty"
// itself does not. Without AllowSlash the rest must lie in the same directory.
bool HasPrefix(const QString &Name, const char *Prefix, bool AllowSlash)
{
    const QString prefix = QLatin1String(Prefix);
    if (!Name.startsWith(prefix) || Name.size() == prefix.size())
        return false;
    return AllowSlash || !Name.mid(prefix.size()).contains(QLatin1Char('/'));
}

// Error numbers taken to mean that the device itself has vanished, not just that one transfer
// failed.
bool IsGoneErrno(int Err)
{
    return Err == EIO || Err == ENXIO || Err == ENODEV;
}

// Waits in a nested event loop, so timers and repaints go on and other code may run meanwhile.
// User input is held back until the loop has ended, not discarded.
void PauseWithoutInput(int Ms)
{
    QEventLoop loop;
    QTimer::singleShot(Ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Lists just user input; painting, timers and the rest pass, so windows stay drawn during a
// transfer.
bool IsDroppedInput(QEvent::Type Type)
{
    switch (Type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

int BaudRateValue(TYLQCommBaudRate Rate)
{
    return BaudRates[Rate];
}

TPortPlatform CurrentPortPlatform()
{
#ifdef Q_OS_WIN
    return TPortPlatform::Windows;
#else
    return TPortPlatform::Posix;
#endif
}

// Name is filled in its normalized form even when the port is refused, because SetPortName
// compares it and puts it in its message.
TPortNameCheck CheckPortName(const QString &Name, TPortPlatform Platform, const QStringList &ListedPorts)
{
    TPortNameCheck check;
    if (Platform == TPortPlatform::Windows) {
        check.Name = Name.trimmed().toUpper();
        // "com12 " becomes "COM12" and passes; "COM1234" is too long with 7 characters, and "COM0"
        // is refused for its zero.
        if (check.Name.size() > 6)
            return check;
        const QString prefix = check.Name.left(3);
        bool ok = false;
        const int number = check.Name.mid(3).toInt(&ok);
        if ((prefix == QLatin1String("COM") || prefix == QLatin1String("LPT")) && ok && number != 0) {
            check.Accepted = true;
            check.Kind = prefix == QLatin1String("COM") ? pkSerial : pkParallel;
        }
        return check;
    }
    check.Name = Name.trimmed();
    // The later tests look at the beginning of the path, so ".." is refused first:
    // "/dev/serial/../sda" would otherwise pass the prefix that allows slashes.
    if (check.Name.isEmpty() || check.Name.contains(QLatin1String("..")))
        return check;
    // Tested before the listed ports, so a printer device stays parallel even if the list contains
    // it.
    if (HasPrefix(check.Name, "/dev/lp", false) || HasPrefix(check.Name, "/dev/usb/lp", false)) {
        check.Accepted = true;
        check.Kind = pkParallel;
    } else if (ListedPorts.contains(check.Name) || HasPrefix(check.Name, "/dev/tty", false) ||
               HasPrefix(check.Name, "/dev/pts/", false) || HasPrefix(check.Name, "/dev/serial/", true) ||
               HasPrefix(check.Name, "/dev/rfcomm", false)) {
        check.Accepted = true;
        check.Kind = pkSerial;
    }
    return check;
}

bool ReadKernelErrorCounters(int Fd, TCommErrorCounters &Counters)
{
    // Some drivers, such as pseudo-terminals, do not support this request; then false comes back
    // and Counters stays untouched. The values are running totals, so a transfer is judged by
    // their difference.
    serial_icounter_struct icount{};
    if (Fd < 0 || ::ioctl(Fd, TIOCGICOUNT, &icount) != 0)
        return false;
    Counters.BufferOverrun = icount.buf_overrun;
    Counters.Overrun = icount.overrun;
    Counters.Parity = icount.parity;
    Counters.Frame = icount.frame;
    Counters.Break = icount.brk;
    return true;
}

TYLQCommDevice::TYLQCommDevice(QObject *Parent) : QObject(Parent)
{
    // Kept as a function, not a list, so each name check asks the system again and sees ports that
    // were plugged in later.
    FListedPorts = [] {
        QStringList ports;
        GetSystemSerialPorts(ports);
        return ports;
    };
}

TYLQCommDevice::~TYLQCommDevice()
{
    // The object may be destroyed while a transfer still waits; the application must not keep a
    // filter that is gone.
    if (FWaiting)
        qApp->removeEventFilter(this);
    CloseHandle();
}

bool TYLQCommDevice::Active() const
{
    // Derived from the two handles, with no flag of its own that could disagree with them.
    return (FSerial && FSerial->isOpen()) || FParallelFd >= 0;
}

int TYLQCommDevice::FileDescriptor() const
{
    if (FSerial && FSerial->isOpen())
        return static_cast<int>(FSerial->handle());
    return FParallelFd;
}

bool TYLQCommDevice::OpenOnce(QString &Error)
{
    // The name is checked again at each attempt, since the list of ports may have changed after it
    // was set.
    const TPortNameCheck check = CheckPortName(FPortName, CurrentPortPlatform(), FListedPorts());
    if (!check.Accepted) {
        Error = QStringLiteral("not a port name");
        return false;
    }
    const QByteArray path = QFile::encodeName(check.Name);
    struct stat st {};
    // Refuses a missing path or a plain file before anything is opened.
    if (::stat(path.constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        Error = QStringLiteral("not a device");
        return false;
    }
    if (FKind == pkParallel) {
        // O_NONBLOCK makes a busy printer answer EAGAIN, which the write in RunTransfer relies on
        // to wait in the event loop. O_NOCTTY keeps the device from becoming the controlling
        // terminal, and O_CLOEXEC keeps the descriptor out of started programs.
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            Error = QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        struct stat fst {};
        // The open descriptor is examined, not the path, which could name another device by now.
        // The major number tells a printer from other character devices.
        if (::fstat(fd, &fst) != 0 || !S_ISCHR(fst.st_mode) ||
            (major(fst.st_rdev) != LP_MAJOR && major(fst.st_rdev) != USB_LP_MAJOR)) {
            ::close(fd);
            Error = QStringLiteral("not a printer port");
            return false;
        }
        FParallelFd = fd;
        return true;
    }
    // The port stays in a local until the tests are passed, so a failed attempt leaves FSerial
    // empty and Active() false.
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(check.Name);
    if (!port->open(QIODevice::ReadWrite)) {
        Error = port->errorString();
        return false;
    }
    if (!::isatty(static_cast<int>(port->handle()))) {
        port->close();
        Error = QStringLiteral("not a terminal");
        return false;
    }
    FSerial = std::move(port);
    FDeviceGone = false;
    // Must follow the move into FSerial, because ApplySettings works on that member.
    ApplySettings();
    return true;
}

void TYLQCommDevice::SetActive(bool Value)
{
    if (Value == Active())
        return;
    if (!Value) {
        CloseHandle();
        return;
    }
    QString error;
    for (int attempt = 0; attempt < OPEN_ATTEMPTS; ++attempt) {
        if (attempt > 0)
            PauseWithoutInput(OPEN_RETRY_MS);
        if (OpenOnce(error)) {
            FDeviceGone = false;
            return;
        }
    }
    // With a handler set, a failed open returns normally, so the caller has to look at Active();
    // without one it throws.
    if (OnOpenError) {
        OnOpenError(this);
        return;
    }
    throw EYLQCommError("Can't open " + FPortName + " port!");
}

void TYLQCommDevice::CloseHandle()
{
    if (FSerial) {
        FSerial->close();
        FSerial.reset();
    }
    FParallelNotifier.reset(); // before its descriptor goes
    if (FParallelFd >= 0) {
        ::close(FParallelFd);
        FParallelFd = -1;
    }
}

void TYLQCommDevice::SetPortName(const QString &Value)
{
    const TPortNameCheck check = CheckPortName(Value, CurrentPortPlatform(), FListedPorts());
    // Compared after normalizing, so the same name with blanks around it neither closes nor
    // reopens the port.
    if (check.Name == FPortName)
        return;
    if (!check.Accepted) {
        // With a handler set, a refused name leaves the old name and the old open port as they
        // were.
        if (OnSetupError) {
            OnSetupError(this);
            return;
        }
        // Keeping the old port open under the new name would send the user's commands to the wrong device.
        throw EYLQCommError("Can't open " + check.Name + " port!");
    }
    // The old port is closed before the name changes and is reopened under the new one just if it
    // was open. That reopening can fail or throw as in SetActive.
    const bool wasOpen = Active();
    SetActive(false);
    FPortName = check.Name;
    FKind = check.Kind;
    if (wasOpen)
        SetActive(true);
}

// Differs from SetPortName: a refused name raises nothing but leaves the port closed, and an
// unchanged name is still closed and reopened.
void TYLQCommDevice::RestorePortName(const QString &Value)
{
    const TPortNameCheck check = CheckPortName(Value, CurrentPortPlatform(), FListedPorts());
    const bool wasOpen = Active();
    SetActive(false);
    if (!check.Accepted)
        return;
    FPortName = check.Name;
    FKind = check.Kind;
    if (!wasOpen)
        return;
    // An empty handler stands in during the reopening, so a failure is neither reported nor thrown
    // by SetActive; the caller's handler is put back afterwards.
    const TNotifyEvent openError = std::move(OnOpenError);
    OnOpenError = [](TYLQCommDevice *) {};
    SetActive(true);
    OnOpenError = openError;
}

void TYLQCommDevice::ApplySettings()
{
    if (!FSerial || !FSerial->isOpen())
        return;
    QSerialPort &port = *FSerial;
    // In the lines below "&& ok" stands after the call, so one refused setting does not keep the
    // others from being tried.
    bool ok = port.setBaudRate(BaudRateValue(FBaudRate));
    // SetDataBits also accepts 4, which the serial port does not offer; it is applied as 5.
    ok = port.setDataBits(static_cast<QSerialPort::DataBits>(std::clamp(FDataBits, 5, 8))) && ok;
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    // The tables here are indexed by the enum values, so their order must follow TYLQCommParity
    // and TYLQCommStopBits.
    ok = port.setParity(parities[FParity]) && ok;
    static const QSerialPort::StopBits stops[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                  QSerialPort::TwoStop};
    ok = port.setStopBits(stops[FStopBits]) && ok;
    // Software flow control wins when flags of both kinds are set.
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (FDCBFlags & (dcbOutX | dcbInX))
        flow = QSerialPort::SoftwareControl;
    else if (FDCBFlags & (dcbOutxCtsFlow | dcbRtsHandshake))
        flow = QSerialPort::HardwareControl;
    ok = port.setFlowControl(flow) && ok;
    // DTR and RTS: a pseudo-terminal has neither and refuses them, which is harmless.
    port.setDataTerminalReady((FDCBFlags & dcbDtrEnable) != 0);
    // Under hardware flow control the driver moves RTS itself, so it is not set by hand.
    if (flow != QSerialPort::HardwareControl)
        port.setRequestToSend((FDCBFlags & dcbRtsEnable) != 0);
    const int fd = static_cast<int>(port.handle());
    termios tio{};
    // Qt switches both directions of XON/XOFF together. Here they are separated, so dcbOutX alone
    // gives IXON without IXOFF, and the own XON and XOFF characters are put in. This has to come
    // after setFlowControl, which would overwrite it.
    if (::tcgetattr(fd, &tio) == 0) {
        tio.c_cc[VSTART] = static_cast<cc_t>(FXonChar);
        tio.c_cc[VSTOP] = static_cast<cc_t>(FXoffChar);
        if (FDCBFlags & dcbOutX)
            tio.c_iflag |= IXON;
        else
            tio.c_iflag &= ~tcflag_t(IXON);
        if (FDCBFlags & dcbInX)
            tio.c_iflag |= IXOFF;
        else
            tio.c_iflag &= ~tcflag_t(IXOFF);
        tio.c_iflag &= ~tcflag_t(IXANY); // only XON restarts the output
        if (::tcsetattr(fd, TCSANOW, &tio) != 0)
            ok = false;
    }
    // A setting the port merely does not support is passed over; other failures are recorded and
    // reported, but the port stays open.
    if (!ok && port.error() != QSerialPort::UnsupportedOperationError) {
        FLastErrorKind = ekSystem;
        FLastErrorCode = errno;
        if (OnSetupError)
            OnSetupError(this);
    }
    // Clears what a refused setting left behind, so the next test of port.error() does not see it.
    port.clearError();
}

void TYLQCommDevice::SetDCBFlags(TYLQDCBFlags Value)
{
    FDCBFlags = Value;
    ApplySettings();
}

void TYLQCommDevice::SetBaudRate(int Value)
{
    // Value is an index, not a speed: 6 stands for 9600. Anything out of range is ignored, which
    // keeps the lookup in BaudRates valid.
    if (Value < cbr110 || Value > cbr256000)
        return;
    FBaudRate = static_cast<TYLQCommBaudRate>(Value);
    ApplySettings();
}

void TYLQCommDevice::SetParity(int Value)
{
    // Out-of-range values are ignored, since ApplySettings uses the parity as a table index.
    if (Value < cprNone || Value > cprSpace)
        return;
    FParity = static_cast<TYLQCommParity>(Value);
    ApplySettings();
}

void TYLQCommDevice::SetStopBits(TYLQCommStopBits Value)
{
    FStopBits = Value;
    ApplySettings();
}

void TYLQCommDevice::SetDataBits(int Value)
{
    if (Value < 4 || Value > 8)
        return;
    FDataBits = Value;
    ApplySettings();
}

void TYLQCommDevice::SetXonChar(char Value)
{
    FXonChar = Value;
    ApplySettings();
}

void TYLQCommDevice::SetXoffChar(char Value)
{
    FXoffChar = Value;
    ApplySettings();
}

void TYLQCommDevice::Purge()
{
    if (!FSerial || !FSerial->isOpen())
        return;
    // Only what came in is dropped: every write has waited until the driver's output queue was empty, so
    // there is nothing to abort on a serial line, while on a pseudo-terminal flushing the output would throw
    // away what the peer has not read yet (the packet of a send just before).
    FSerial->clear(QSerialPort::Input);
    // Brings the line back to a state in which it can send: the settings are put on again, a break
    // condition is ended, and TCOON resumes output that was suspended. The errors of these steps
    // are cleared on the way.
    ApplySettings();
    FSerial->clearError();
    FSerial->setBreakEnabled(false);
    FSerial->clearError();
    ::tcflow(static_cast<int>(FSerial->handle()), TCOON);
}

void TYLQCommDevice::SystemCommSetup()
{
    TYLQCommSetupDialog dialog(*this, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog returns the speed itself, so its index is looked up again. The fields are set
    // directly, not through the setters, so that the port is configured once with the complete
    // set.
    for (int i = 0; i <= cbr256000; ++i)
        if (BaudRates[i] == dialog.BaudRate())
            FBaudRate = static_cast<TYLQCommBaudRate>(i);
    FParity = dialog.Parity();
    FStopBits = dialog.StopBits();
    FDataBits = dialog.DataBits();
    ApplySettings();
}

// ---- transfers ----

void TYLQCommDevice::BeginStatus(const QString &AutoInfo)
{
    QString text = AutoInfos ? AutoInfo : TaskInfo;
    // With Esc as the shortcut and no BreakInfo, " (Esc-STOP)" is appended.
    if (!CancelShortcut.isEmpty())
        text += " (" + CancelShortcut.toString(QKeySequence::NativeText) + "-" +
                (BreakInfo.isEmpty() ? QStringLiteral("STOP") : BreakInfo) + ")";
    FStatusText = text;
    if (DllMode)
        return;
    if (FStatusBar)
        FStatusBar->showMessage(text);
    // Override cursors are stacked, so each BeginStatus needs its EndStatus, with DllMode
    // unchanged in between.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void TYLQCommDevice::EndStatus()
{
    FStatusText = QStringLiteral("OK");
    if (DllMode)
        return;
    if (FStatusBar)
        FStatusBar->showMessage(FStatusText);
    QGuiApplication::restoreOverrideCursor();
}

// Compares the counters with those taken when the transfer began and gives one bit to each kind
// that changed: a parity and a framing error together give 4 + 8 = 12. Returns 0 when the driver
// has no counters.
int TYLQCommDevice::CommErrorFlags() const
{
    TCommErrorCounters now;
    if (!FCountersKnown || !FErrorCounters || !FErrorCounters(FileDescriptor(), now))
        return 0;
    int flags = 0;
    if (now.BufferOverrun != FCountersAtStart.BufferOverrun)
        flags |= 1;
    if (now.Overrun != FCountersAtStart.Overrun)
        flags |= 2;
    if (now.Parity != FCountersAtStart.Parity)
        flags |= 4;
    if (now.Frame != FCountersAtStart.Frame)
        flags |= 8;
    if (now.Break != FCountersAtStart.Break)
        flags |= 16;
    return flags;
}

void TYLQCommDevice::SetSystemError(TYLQCommOperation &Operation, int Errno)
{
    bool gone = IsGoneErrno(Errno);
    const int fd = FileDescriptor();
    if (!gone && fd >= 0) {
        // The error number alone may not show that the device is gone. A poll that asks for no
        // events still reports a hang-up or an error, and with a time-out of 0 it does not wait.
        pollfd p{fd, 0, 0};
        gone = ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
    }
    Operation.ErrorKind = ekSystem;
    if (gone) {
        FDeviceGone = true;
        Operation.ErrorCode = DEVICE_GONE_ERROR_CODE;
    } else {
        // An error number of 0 becomes EIO, so a failure does not carry the code of a success.
        Operation.ErrorCode = Errno ? Errno : EIO;
    }
}

bool TYLQCommDevice::eventFilter(QObject *Watched, QEvent *Event)
{
    // While a break handler runs, input passes again; otherwise a box it opens could not be
    // answered.
    if (!FWaiting || FInBreakHandler || !IsDroppedInput(Event->type()))
        return QObject::eventFilter(Watched, Event);
    if (Event->type() == QEvent::KeyPress && !CancelShortcut.isEmpty()) {
        const auto *key = static_cast<QKeyEvent *>(Event);
        // The two flags let a repeated key press queue just one break.
        if (QKeySequence(key->keyCombination()) == CancelShortcut && !FBreakPending && !FBreakGranted) {
            FBreakPending = true;
            // The break action may open a box; it runs from the wait's loop, not inside this filter.
            QMetaObject::invokeMethod(
                this, [this] { HandleBreak(FOperation, FOperation.Kind == 0); }, Qt::QueuedConnection);
        }
    }
    return true; // input is dropped while a transfer waits
}

void TYLQCommDevice::HandleBreak(TYLQCommOperation &Operation, bool IsRead)
{
    FBreakPending = false;
    // The call was queued, so the transfer may have ended before it gets here.
    if (!FWaiting || Operation.Done || FBreakGranted)
        return;
    // The break goes through unless a handler refuses it; the handler for the direction is asked
    // first, then the general one, which sees the first one's decision.
    bool cancel = true;
    FInBreakHandler = true;
    if (IsRead && OnReadUserBreak)
        OnReadUserBreak(this, Operation, cancel);
    if (!IsRead && OnWriteUserBreak)
        OnWriteUserBreak(this, Operation, cancel);
    if (OnUserBreak)
        OnUserBreak(this, Operation, cancel);
    FInBreakHandler = false;
    // Tested again, because the transfer can finish while a handler's box is open; its own result
    // then stands.
    if (!cancel || Operation.Done)
        return;
    FBreakGranted = true;
    if (FSerial)
        FSerial->clear(IsRead ? QSerialPort::Input : QSerialPort::Output);
    Finish(ekUserBreak, -1);
}

// The first result wins: later calls from a deadline, an error or a break find Done set and change
// nothing.
void TYLQCommDevice::Finish(int Kind, int Code)
{
    if (FOperation.Done)
        return;
    FOperation.ErrorKind = Kind;
    FOperation.ErrorCode = Code;
    FOperation.Done = true;
    if (FLoop)
        FLoop->quit();
}

void TYLQCommDevice::FinishWithSystemError(int Errno)
{
    if (FOperation.Done)
        return;
    // The error is worked out on a scratch operation, so that Finish remains the place where the
    // result is set and the loop is ended.
    TYLQCommOperation probe;
    SetSystemError(probe, Errno);
    Finish(probe.ErrorKind, probe.ErrorCode);
}

bool TYLQCommDevice::RunTransfer(TYLQCommOperation &Operation, bool IsRead)
{
    // Operation is FOperation, filled by Read or Write.
    BeginStatus(IsRead ? AutoRdInfo : AutoWrInfo);
    Operation.StatusText = FStatusText;
    // Taken before the first byte moves, as the baseline for CommErrorFlags.
    FCountersKnown = FErrorCounters && FErrorCounters(FileDescriptor(), FCountersAtStart);

    // Also serves as the context object of the connections below, which ties the handlers to this
    // one transfer.
    QEventLoop loop;
    FLoop = &loop;
    FWaiting = true;
    FBreakPending = false;
    FBreakGranted = false;
    if (!DllMode)
        qApp->installEventFilter(this);

    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QTimer drain; // a serial driver's own output queue has no notification: looked at until it is empty
    drain.setSingleShot(true);
    // What the handlers below fill while the loop runs: they outlive the blocks that connect them, so every
    // handler holds what it needs at this level or by value.
    QByteArray result;
    qsizetype written = 0;

    if (FSerial) {
        connect(FSerial.get(), &QSerialPort::errorOccurred, &loop, [this](QSerialPort::SerialPortError e) {
            // Saved first, before another call can change errno.
            const int err = errno;
            if (e == QSerialPort::ReadError || e == QSerialPort::WriteError ||
                e == QSerialPort::ResourceError)
                FinishWithSystemError(err);
        });
    }
    if (IsRead) {
        const bool withTerminator = !Operation.Terminator.isEmpty();
        // With a terminator the bytes are taken one at a time, so the first terminator can only end at the
        // last byte taken: looking at the end keeps a long answer's read linear.
        const auto complete = [&result, &Operation, withTerminator] {
            // With a terminator, Count is just an upper limit, and 0 means no limit; without one,
            // Count is the exact length to read.
            if (withTerminator)
                return result.endsWith(Operation.Terminator) ||
                       (Operation.Count > 0 && result.size() >= Operation.Count);
            return result.size() >= Operation.Count;
        };
        const auto consume = [this, &result, &Operation, withTerminator, complete] {
            while (!Operation.Done && !complete() && FSerial->bytesAvailable() > 0) {
                if (withTerminator)
                    result += FSerial->read(1); // the bytes after the terminator stay for the next read
                else
                    result += FSerial->read(Operation.Count - result.size());
            }
            if (complete())
                Finish(ekNone, 0);
        };
        connect(FSerial.get(), &QSerialPort::readyRead, &loop, consume);
        if (UseRdTimeouts) {
            Operation.TotalTimeout = Operation.Count * RdByteTimeout + RdTimeout;
            connect(&deadline, &QTimer::timeout, &loop, [this] {
                FSerial->clear(QSerialPort::Input);
                // Line errors counted during the read explain the silence better than a plain
                // time-out, so they are reported instead.
                const int flags = CommErrorFlags();
                if (flags)
                    Finish(ekDevice, flags);
                else
                    Finish(ekTimeout, -1);
            });
            deadline.start(RdTimeout);
        }
        // Bytes that are already buffered may raise no new readyRead, so they are taken before any
        // waiting.
        consume();
    } else {
        if (UseWrTimeouts) {
            // With 100 bytes, 2 ms per byte and a base of 500 ms the limit is 700 ms.
            Operation.TotalTimeout = static_cast<int>(Operation.Text.size()) * WrByteTimeout + WrTimeout;
            connect(&deadline, &QTimer::timeout, &loop, [this] {
                if (FSerial)
                    FSerial->clear(QSerialPort::Output);
                Finish(ekTimeout, -1);
            });
            deadline.start(Operation.TotalTimeout);
        }
        if (FSerial) {
            // A write is done in two stages: first Qt's buffer must be empty, then the driver's
            // output queue, which is looked at again every 5 ms. If the driver cannot tell its
            // queue, the write counts as finished.
            const auto check = [&] {
                if (Operation.Done || FSerial->bytesToWrite() > 0)
                    return;
                int queued = 0;
                if (::ioctl(static_cast<int>(FSerial->handle()), TIOCOUTQ, &queued) == 0 && queued > 0)
                    drain.start(5);
                else
                    Finish(ekNone, 0);
            };
            connect(FSerial.get(), &QSerialPort::bytesWritten, &loop, check);
            connect(&drain, &QTimer::timeout, &loop, check);
            if (FSerial->write(Operation.Text) != Operation.Text.size())
                FinishWithSystemError(errno);
            // Needed for a text that is already out or empty, for which no bytesWritten would
            // come.
            check();
        } else {
            // Writes until the printer takes no more; written keeps the place, so the next call
            // goes on after the last accepted byte.
            const auto push = [this, &written, &Operation] {
                while (!Operation.Done && written < Operation.Text.size()) {
                    const ssize_t n = ::write(FParallelFd, Operation.Text.constData() + written,
                                              static_cast<size_t>(Operation.Text.size() - written));
                    if (n > 0) {
                        written += n;
                    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                        FParallelNotifier->setEnabled(true); // the printer is busy: wait until it takes more
                        return;
                    } else {
                        FinishWithSystemError(n < 0 ? errno : EIO);
                        return;
                    }
                }
                if (written == Operation.Text.size())
                    Finish(ekNone, 0);
            };
            FParallelNotifier = std::make_unique<QSocketNotifier>(FParallelFd, QSocketNotifier::Write);
            // Stays off until a write meets a busy printer; a writable descriptor would otherwise
            // wake the loop without end.
            FParallelNotifier->setEnabled(false);
            connect(FParallelNotifier.get(), &QSocketNotifier::activated, &loop, [this, push] {
                FParallelNotifier->setEnabled(false);
                push();
            });
            push();
        }
    }

    // Finish may already have run above, and a quit sent before exec is lost, so the loop would
    // wait for nothing.
    if (!Operation.Done)
        loop.exec();

    if (!DllMode)
        qApp->removeEventFilter(this);
    FWaiting = false;
    FLoop = nullptr;
    // The handlers refer to locals of this call and must not run once it is being left.
    if (FSerial)
        disconnect(FSerial.get(), nullptr, &loop, nullptr);
    FParallelNotifier.reset();
    // Also done after a failure, so the handlers and the caller see the bytes that came before it.
    if (IsRead)
        Operation.Text = result;

    FLastErrorKind = Operation.ErrorKind;
    FLastErrorCode = Operation.ErrorCode;
    bool ignored = false;
    if (Operation.ErrorKind == ekNone) {
        if (IsRead && OnReadCompleted)
            OnReadCompleted(this, Operation);
        if (!IsRead && OnWriteCompleted)
            OnWriteCompleted(this, Operation);
        if (OnCompleted)
            OnCompleted(this, Operation);
    } else {
        if (IsRead && OnReadError)
            OnReadError(this, Operation, ignored);
        if (!IsRead && OnWriteError)
            OnWriteError(this, Operation, ignored);
        if (OnError)
            OnError(this);
    }
    if (FDeviceGone)
        CloseHandle(); // a vanished device is not used again; the next open finds it or fails
    EndStatus();
    return Operation.ErrorKind == ekNone;
}

bool TYLQCommDevice::Write(const QByteArray &Text)
{
    // The nested loop lets other code run, which could call in here again; such a call gets false,
    // and the running operation is not disturbed.
    if (!Active() || FWaiting)
        return false;
    // A fresh operation clears the Done flag of the previous transfer, without which Finish would
    // do nothing.
    FOperation = TYLQCommOperation();
    FOperation.Device = this;
    FOperation.Kind = 1;
    FOperation.Text = Text;
    FOperation.Count = static_cast<int>(Text.size());
    FOperation.SyncMode = SyncMode;
    return RunTransfer(FOperation, false);
}

bool TYLQCommDevice::Read(QByteArray &Text, int Count, const QByteArray &Terminator)
{
    // Needs the serial port: a parallel one is opened for writing alone.
    if (!FSerial || !FSerial->isOpen() || FWaiting)
        return false;
    FOperation = TYLQCommOperation();
    FOperation.Device = this;
    FOperation.Kind = 0;
    FOperation.Count = Count;
    FOperation.Terminator = Terminator;
    FOperation.SyncMode = SyncMode;
    const bool ok = RunTransfer(FOperation, true);
    // Set even when the read failed, then with the part that arrived; a call refused above leaves
    // Text unchanged.
    Text = FOperation.Text;
    return ok;
}

// ---- the port configuration dialog ----

TYLQCommSetupDialog::TYLQCommSetupDialog(const TYLQCommDevice &Device, QWidget *Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("CommSetupDialog"));
    setWindowTitle(QStringLiteral("Właściwości: ") + Device.PortName());
    auto *form = new QFormLayout;
    BaudRateBox = new QComboBox(this);
    BaudRateBox->setObjectName(QStringLiteral("BaudRateBox"));
    // The position in the list equals the enum value, while the speed itself travels as the item's
    // data.
    for (const int rate : BaudRates)
        BaudRateBox->addItem(QString::number(rate), rate);
    BaudRateBox->setCurrentIndex(Device.BaudRate());
    DataBitsBox = new QComboBox(this);
    DataBitsBox->setObjectName(QStringLiteral("DataBitsBox"));
    for (int bits = 4; bits <= 8; ++bits)
        DataBitsBox->addItem(QString::number(bits), bits);
    // The list begins at 4 bits, so 8 bits is index 4.
    DataBitsBox->setCurrentIndex(Device.DataBits() - 4);
    ParityBox = new QComboBox(this);
    ParityBox->setObjectName(QStringLiteral("ParityBox"));
    // Parity() casts the list index to the enum, so the items must stay in the order of
    // TYLQCommParity.
    ParityBox->addItems({QStringLiteral("Brak"), QStringLiteral("Nieparzysta"), QStringLiteral("Parzysta"),
                         QStringLiteral("Znacznik"), QStringLiteral("Odstęp")});
    ParityBox->setCurrentIndex(Device.Parity());
    StopBitsBox = new QComboBox(this);
    StopBitsBox->setObjectName(QStringLiteral("StopBitsBox"));
    // The same holds here for StopBits() and TYLQCommStopBits.
    StopBitsBox->addItems({QStringLiteral("1"), QStringLiteral("1,5"), QStringLiteral("2")});
    StopBitsBox->setCurrentIndex(Device.StopBits());
    form->addRow(QStringLiteral("Liczba bitów na sekundę:"), BaudRateBox);
    form->addRow(QStringLiteral("Bity danych:"), DataBitsBox);
    form->addRow(QStringLiteral("Parzystość:"), ParityBox);
    form->addRow(QStringLiteral("Bity stopu:"), StopBitsBox);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

int TYLQCommSetupDialog::BaudRate() const
{
    // Gives the speed in bits per second, not the index that SetBaudRate takes.
    return BaudRateBox->currentData().toInt();
}

int TYLQCommSetupDialog::DataBits() const
{
    return DataBitsBox->currentData().toInt();
}

TYLQCommParity TYLQCommSetupDialog::Parity() const
{
    return static_cast<TYLQCommParity>(ParityBox->currentIndex());
}

TYLQCommStopBits TYLQCommSetupDialog::StopBits() const
{
    return static_cast<TYLQCommStopBits>(StopBitsBox->currentIndex());
}
