#pragma once

// The console's one link object. It owns the printer port (index 0) and the second port "PC2" (index 1) and
// puts each on a serial or parallel port (the console's port component), a TCP/IP connection (printer port
// only) or a channel of the port hub. It frames packets in one of four protocol variants, writes and reads
// them, asks the device's status and reports port and device errors. Everything runs on the main thread; a
// transfer waits in a local event loop that drops input, where Esc asks to stop.

#include "Common.Exception.h"
#include "Communication.Logger.h"
#include "DQX210.Commands.h"
#include "DQX210.Protocol.h"
#include "KAVRCommHubSrv_TLB.h"
#include "YLQCommDevices.h"

#include <QByteArray>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTcpSocket;
class QWidget;
class TIniFile;

// The user ended a TCP read with Esc; raising it shows the message in a box first.
class ECommError : public Exception {
public:
    explicit ECommError(const QString &Message);
};
HALVOR_DECLARE_EXCEPTION(ECanNotConnect, Exception);
HALVOR_DECLARE_EXCEPTION(EQX210CommError, Exception);
HALVOR_DECLARE_EXCEPTION(EQX210Error, Exception);
// "Wybierz port...": no printer port is selected.
HALVOR_DECLARE_EXCEPTION(ENoPortSelected, Exception);

extern QString rstrSelectPort;
extern QString rstrPortNone;
extern QString rstrCanNotOpenPort;
extern QString rstrChangePort;
extern QString rstrCanNotConnectTCP;
extern QString rstrTCPConnectionLost;
extern QString rstrTCPReadTimeout;
extern QString rstrCommunicationReset;
extern QString rstrHubTimeout;
extern QString rstrParallelRead;
extern QString rstrNoAck;
extern QString rstrBadCRC;
extern QString rstrUserBreakTCP;
extern QString rstrCommErrorCaption;
extern QString rstrTransferTimeout;
extern QString rstrSystemError;
extern QString rstrPortError;
extern QString rstrRestartNeeded;
extern QString rstrSerialCommError;
extern QString rstrCommInterrupted;
extern QString rstrBreakQuestion;
extern QString rstrCommInterruptedByUser;
extern QString rstrPrinterError;
extern QString rstrExecutionTime;
extern QString rstrGraphicProgrammingError;

// What the link shows on the main window: the port buttons, the device-variant actions, the status bar, and
// the windows it opens (hub properties, the operations window of "Sterowanie", the ".ssq" file dialog).
class IQX210Host {
public:
    virtual ~IQX210Host() = default;

    struct TPortButtons {
        bool OpenDown = false;
        QString OpenHint;
        bool CloseDown = true;
        QString CloseHint;
        bool ResetEnabled = false;
        QString CheckedComItem; // the COM menu item to check; empty: every item unchecked
    };
    virtual void ShowPortButtons(const TPortButtons &) {}
    virtual void SelectPrinterVersionAction(int /*Version*/) {}
    // The progress bar to 0, the status panel and the status bar's text emptied.
    virtual void ResetStatusDisplays() {}
    // The hub properties dialog with its two time-out texts; false when cancelled.
    virtual bool ShowHubProperties(QString & /*Standard*/, QString & /*Test*/) { return false; }
    // The operations window, modally.
    virtual void ShowOperationsWindow() {}
    // The save dialog of the sent sequences (through the console's file chooser); empty when cancelled.
    virtual QString ChooseSequenceFile();
};

// Ranges of an answer that are secrets (an answer rule of a frame).
using TAnswerSecretRule = std::function<QList<TSecretField>(const QByteArray &Answer)>;
// The key after "@NAAK" up to CR.
QList<TSecretField> NAAKKeyRule(const QByteArray &Answer);
// The e-receipt key of a "@EPAR", "2@EPAR" or "3@EPAR" packet or of an "?EPAR" answer ("1?EPAR", "3?EPAR",
// ...): after the address's CR and three "/" fields, up to CR. "1@EPAR" carries no key.
QList<TSecretField> EReceiptKeyRule(const QByteArray &Text);

class TQx210ErrorDlg;

class TQX210 : public QObject {
    Q_OBJECT
public:
    // Reads the Configuration section of Settings (or the link string of Arguments' first item) and selects
    // both ports. Settings and Host are borrowed.
    TQX210(TIniFile *Settings, const QStringList &Arguments, IQX210Host *Host, QObject *Parent = nullptr);
    ~TQX210() override;

    // ---- ports and settings ----
    void SetPrinterVersion(int Version);
    // The port a settings file or link string that names none selects: "COM1" and "COM2" on Windows, none
    // ("Brak") on other platforms, whose port names are their own.
    static QString DefaultPortName(int PortIndex);
    int GetProtocolVersion() const { return ProtocolVersion; }
    void SetProtocolVersion(int Version) { ProtocolVersion = Version; }
    void SetCharacterSet(int Index) { CharacterSet = Index; }
    QString GetHost() const { return FHost; }
    void SetHost(const QString &Host) { FHost = Host; }
    int GetTCPPort() const { return FTCPPort; }
    void SetTCPPort(int Port) { FTCPPort = Port; }
    bool IsTCP() const { return TCPMode; }
    void SetTCPMode(bool On);
    void ConnectTCP();
    bool PortIsNone(const QString &Name, bool ShowMessage, bool RaiseError) const;
    void RequirePort() const;
    void SelectPort(const QString &Name, int PortIndex);
    void ClosePort(int PortIndex);
    void ReopenPort();
    void ConfigurePort(int PortIndex);
    void ClearInput();
    // "Wyzeruj komunikacje": ClearInput; a TCP link that ended raises its lost-link error (the port is then
    // shown closed), so the technician learns that it must be opened again.
    bool ResetCommunication();
    int GetReadTimeout() const;
    void SetReadTimeout(int Value);
    // Writes the Configuration section.
    void WriteSettings();

    // ---- sending and reading ----
    bool Send(const QByteArray &Text, int Flags = 3, int PortIndex = 0,
              const QList<TSecretField> &Secrets = {});
    // Send for a frame's own status check: nothing shown, no notification.
    bool QuietSend(const QByteArray &Text, int Flags = 3);
    bool WriteBuffer(int PortIndex);
    void Read(QByteArray &Text, int MaxLength, int PortIndex = 0, bool ShowTimeout = true);
    // Reads up to MaxLength bytes from the printer port, waiting at most TimeoutMs on a serial port, TCP and
    // the hub alike: what came within it is the answer (empty when nothing came), a time-out is no error.
    void ReadWithTimeout(QByteArray &Text, int MaxLength, int TimeoutMs);
    bool ReadReply();
    void BeginBatch();
    void EndBatch();
    void CancelBatch() { Batching = false; }
    bool SendSequence(const QByteArray &Text);
    // A sequence with the ranges of it that are secrets: they stay masked in the views and the log.
    bool SendSequence(const QByteArray &Text, const QList<TSecretField> &Secrets);
    QByteArray EncodeText(const QByteArray &Text) const { return qx210::EncodeText(Text, CharacterSet); }
    QByteArray DecodeText(const QByteArray &Text) const { return qx210::DecodeText(Text, CharacterSet); }
    bool WriteDevice(const QByteArray &Text);
    bool ReadDevice(QByteArray &Text, int Count);

    // ---- command helpers (packets of DQX210.Commands.h, sent to the printer port) ----
    qx210cmd::TPacketContext PacketContext() const;
    void SendDrawerCommand(int Number, const QByteArray &Text);
    void OpenDrawer();
    void Beep();
    void SendDepositCollected(const QByteArray &Amount, const QByteArray &Number, const QByteArray &Quantity);
    void SendDepositCollectedCancel(const QByteArray &Amount, const QByteArray &Number,
                                    const QByteArray &Quantity);
    void SendDepositReturned(const QByteArray &Amount, const QByteArray &Number, const QByteArray &Quantity);
    void SendDepositReturnedCancel(const QByteArray &Amount, const QByteArray &Number,
                                   const QByteArray &Quantity);
    void SendTransactionCancel(int Number, const QByteArray &Text);
    void SendCashOut(const QByteArray &Amount, const QByteArray &Amount2, const QByteArray &Text);
    void SendDailyReport(const QByteArray &P1, const QByteArray &P2, const QByteArray &P3);
    void SendDatabaseCheck(int Kind, const QByteArray &Name, const QByteArray &Rate);
    void ShowGraphic();
    void DeleteClipProcesses();
    void DeletePlayList();
    void SendTunnelData(int Channel, const QByteArray &HexData, int PortIndex);
    void SendTunnelClose(int Channel, int Link, int PortIndex);
    int SendTunnelOpen(int Channel, int Link, int PortIndex);
    void SendTunnelQuery(int Channel, int Handle, int PortIndex, QByteArray &Text);
    void SendReceiptBegin(int LineCount, const QStringList *HeaderLines, bool Flag, bool Macedonian,
                          int ExtraNumber, const QByteArray &ExtraLine);
    void SendPharmacyReceiptBegin(int LineCount, const QStringList *Lines);
    void SendReceiptLine(const qx210cmd::TReceiptLine &Line);
    void SendPharmacyReceiptLine(const qx210cmd::TPharmacyLine &Line);
    void SendTransactionEnd(const qx210cmd::TTransactionEnd &End);
    void SendTransactionEnd2(const qx210cmd::TTransactionEnd2 &End);
    void SendTransactionEnd3(const qx210cmd::TTransactionEnd3 &End);
    void SendPharmacyTransactionEnd(const QByteArray &Code, const QByteArray &Amount2,
                                    const QByteArray &Amount1, const QByteArray &Amount3,
                                    const QStringList *Lines);
    void SendClipProcess(int P2, bool Flag, int P1, int P3, int P4, int P5, int P6, double P7, double P8,
                         double P9, double P10, int P11, int P13, int P12);
    // Raises "Błąd podczas programowania grafiki" at the first piece the device does not confirm.
    void SendClipPicture(int Process, const QImage &Bitmap);
    void SendPlayListItem(bool Flag, int Index, int P2, const QDate &Date1, const QTime &Time1,
                          const QDate &Date2, const QTime &Time2, int P3, int P4);
    void SendPlayList(bool Flag, int P1, const QDate &Date1, const QTime &Time1, const QDate &Date2,
                      const QTime &Time2, int P2, int P3, int P4);
    void ReadVersion(bool Short, QByteArray &Text, qint64 &ElapsedMs);
    void ReadInfo(int Number, QStringList &List);
    void ReadDateTime(QString &Text, qint64 &ElapsedMs);
    // Runs after every frame exchange; does nothing unless a test or a host watches it.
    void AfterExchange()
    {
        if (OnAfterExchange)
            OnAfterExchange();
    }
    std::function<void()> OnAfterExchange;

    // ---- status and errors ----
    void QueryStatusByte(char Code, unsigned char &Answer);
    void SetErrorHandling(int Mode);
    void SendErrorHandlingMode(int N);
    void ReadStatus(QStringList &List, bool Alternative22, bool Use23, bool UseU, bool SecondCurrency,
                    qint64 &ElapsedMs);
    void ReadTotalizers(QStringList &List, bool Alternative, bool Use23);
    void ReadCashInHand(QString &Text);
    void ReadTaxRateLetters(QString &Text, bool Alternative, bool Use23);
    void CheckPrinterStatus();
    bool CheckPortError(TYLQCommDevice *Port = nullptr);
    void BeginSequenceLog() { SequenceLog = true; }
    void EndSequenceLog();
    void COMPortError(TYLQCommDevice *Port);
    void COMPortUserBreak(TYLQCommDevice *Port, TYLQCommOperation &Operation, bool &Cancel);

    // Secret ranges of answers (the frames' rules; the "@NAAK" key is there from the start).
    void AddAnswerSecretRule(TAnswerSecretRule Rule) { FAnswerRules.push_back(std::move(Rule)); }
    // Where those rules find secrets in an answer (framed or not).
    QList<TSecretField> AnswerSecrets(const QByteArray &Answer) const;
    // The printable form of an answer as read (chunks and all) with what those rules find masked: what the
    // received view and the log show.
    QByteArray MaskedAnswer(const QByteArray &Text) const;
    // Called with the real bytes of every write.
    std::function<void(const QByteArray &Bytes, int PortIndex)> OnWritten;

    TQx210ErrorDlg *ErrorDialog() const { return FErrorDlg.get(); }
    // The hub of the ports (tests hand in theirs; by default the running or a new server object).
    std::function<std::shared_ptr<IKAVRCommHub>()> HubProvider;

    // ---- components and state ----
    TYLQCommDevice COMPort, PC2COMPort;
    int PrinterVersion = 0;
    QString PrinterPortName, PC2PortName;
    int PrinterPortKind = 0, PC2PortKind = 0;
    bool PrinterPortOnHub = false, PC2PortOnHub = false;
    std::shared_ptr<IKAVRCommHub> Hub;
    std::shared_ptr<IKAVRCommLink> PrinterLink, PC2Link;
    bool TCPMode = false;
    int ProtocolVersion = 0;
    int CharacterSet = 2;
    int ChannelIndex = 0;
    QByteArray OutputBuffer;
    QList<TSecretField> OutputSecrets;
    bool LastWriteResult = true;
    bool Batching = false;
    bool StatusCheck = false, FullStatusCheck = true, DLEBeforeENQ = false, ReadReplies = false;
    int LastErrorCode = 0;
    QByteArray LastErrorCommand = "  ";
    bool LastErrorPresent = false, SequenceLog = false;
    QByteArray IgnoredParameter, CashDeskName, CashierName;
    bool MeasureReceiptTime = false;
    int DiscountMethod = 0, DepositMethod = 0;
    QByteArray DeviceType, DeviceVersion;
    int StandardTimeout = 10000, TestTimeout = 60000, HubReadTimeout = 10000;
    qint64 TCPReadTimeout = 5000;
    QPointer<QPlainTextEdit> SentView, ReceivedView;
    // What the sent view was last given: the real bytes, their secret ranges and the text shown (masked).
    // A frame that sends the view again uses the real bytes while the view still shows that text.
    struct TSentViewContent {
        QByteArray Bytes;
        QList<TSecretField> Secrets;
        QString Shown;
    };
    TSentViewContent SentViewContent;
    QPointer<QLabel> TimePanel;
    int TimeMeasurement = 0;
    bool CaptureOnly = false;
    // Esc pressed during the run: set by the key anywhere in the program, cleared once when a run starts
    // (the busy guard is taken), tested after every answer (Read) and in every pause (Pause).
    bool UserAbort = false;
    // Ends the run with rstrCommInterruptedByUser when Esc was pressed during it (input is dropped first).
    void CheckUserAbort();
    // A run's pause: waits Milliseconds (any length; a negative one is none) with the window's events
    // passing, ends at once on Esc and then ends the run as CheckUserAbort does. Stop (nullptr: none) is set
    // to the wait's loop while it waits, so that a Stop button can end the wait early.
    void Pause(qint64 Milliseconds, QEventLoop **Stop = nullptr);

protected:
    // Esc sets UserAbort (never handled here); while a TCP or hub read waits, input is dropped.
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // The time-out of a running wait (WaitForData).
    void timerEvent(QTimerEvent *Event) override;

private:
    TYLQCommDevice &Component(int PortIndex) { return PortIndex == 1 ? PC2COMPort : COMPort; }
    QString &PortName(int PortIndex) { return PortIndex == 1 ? PC2PortName : PrinterPortName; }
    bool &OnHub(int PortIndex) { return PortIndex == 1 ? PC2PortOnHub : PrinterPortOnHub; }
    std::shared_ptr<IKAVRCommLink> &Link(int PortIndex) { return PortIndex == 1 ? PC2Link : PrinterLink; }
    void ShowPortOpenError(const QString &Name);
    void ShowOpenButtons(const QString &OpenHint, const QString &CloseHint, const QString &ComItem);
    void ConnectHub(const QString &Name, int PortIndex, const QString &Previous);

    bool ReadPart(QByteArray &Text, int MaxLength, int PortIndex);
    // The serial or parallel transfer with the errors it left acted on.
    bool PortTransfer(TYLQCommDevice &Port, const std::function<bool()> &Transfer);
    void ReadHub(QByteArray &Text, int MaxLength, bool ShowTimeout, int PortIndex);
    QByteArray ReadTCP(const QByteArray &Terminator, int MaxLength);
    void WriteTCP(const QByteArray &Text);
    void CheckTCPConnection();
    // The port buttons show a TCP link that ended as closed, and the status displays are reset.
    void ShowTCPClosed();
    // A TCP read that got no whole answer in TimeoutMs: raises the error that names the wait and the packet.
    [[noreturn]] void TCPReadTimedOut(qint64 TimeoutMs);
    // Waits for TCP data or the hub's notification until Done, the time-out or Esc (UserAbort); false on
    // time-out.
    bool WaitForData(const std::function<bool()> &Done, qint64 TimeoutMs, bool StopOnEsc);
    void TakeTCPData();
    void ShowReceived(const QByteArray &Text);
    void ShowSent(const QByteArray &Bytes, const QList<TSecretField> &Secrets);
    void ShowTransferError(int Kind, int Code);

    TIniFile *FSettings;
    IQX210Host *FHost_;
    IQX210Host FNoHost;
    QString FHost;
    int FTCPPort = 6001;
    std::unique_ptr<QTcpSocket> FSocket;
    QByteArray FTCPBuffer;
    // Errors the socket reported since it was made (a wait ends at a new one).
    quint64 FSocketErrors = 0;
    // The time-out timers of the waits running, innermost last (a wait can run inside another): the id and
    // whether it expired.
    std::vector<std::pair<int, bool>> FWaitTimers;
    bool FWaiting = false;
    QEventLoop *FPauseLoop = nullptr;
    bool FTiming = false;
    bool FQuiet = false;
    TYLQCommDevice *FPendingError = nullptr;
    bool FPendingBreak = false;
    // Set while ReadWithTimeout reads: the reads wait this long and end with what came, without an error.
    int FShortReadTimeout = 0;
    std::vector<TAnswerSecretRule> FAnswerRules;
    std::unique_ptr<TQx210ErrorDlg> FErrorDlg;
};

// The printer error dialog: the sequences sent and the status lines read.
class TQx210ErrorDlg : public QDialog {
    Q_OBJECT
public:
    TQx210ErrorDlg(IQX210Host *Host, QWidget *Parent = nullptr);

    // A sent sequence: the masked printable form is shown, the real bytes are kept.
    void AddSequence(const QByteArray &Bytes, const QList<TSecretField> &Secrets);
    void ClearSequences();
    // The real bytes of the sequences shown.
    const QByteArrayList &Sequences() const { return FSequences; }
    // Saves the shown (masked) lines; false when the file cannot be written.
    bool SaveSequences(const QString &FileName) const;

    QLabel *Label1, *Label2;
    QPlainTextEdit *SequencesMem, *CRInfoMem;
    QPushButton *AbortBt, *ControlBt, *SaveOperationsBT;

private:
    IQX210Host *FHost;
    QByteArrayList FSequences;
};
