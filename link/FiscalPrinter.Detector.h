#pragma once

#include "FiscalPrinter.DataReader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Finds a device that speaks the QUELMAR protocol on a list of serial ports and speeds, or on a list of
// network addresses and TCP ports. Each candidate gets the same three probes: the DLE status byte, the
// channel query and the name-and-version query.
//
// Candidates on different ports (or addresses) are probed at the same time, each on a link of its own; one
// serial port is never probed at two speeds at once. The result is the first candidate in scan order that
// answers, exactly as a scan one candidate after another would find it. Later candidates may have been probed
// meanwhile; their results are thrown away. Progress is reported per candidate in scan order.

// The user stopped an operation that shows progress.
HALVOR_DECLARE_EXCEPTION(EInterruptedByUser, Exception);

extern QString rstrQLMDetectionCaption;
extern QString rstrQLMDetectionStart;
extern QString rstrQLMSerialDetectionProgress;
extern QString rstrQLMNetworkDetectionProgress;
extern QString rstrNoQLMSerialProtocolDetected;
extern QString rstrNoQLMNetworkProtocolDetected;

// What the detector needs of the dialog panel: the progress display and the error message. The main window
// implements it; without one the detector shows nothing and cannot be interrupted.
class TDetectorDialogs {
public:
    virtual ~TDetectorDialogs() = default;
    virtual void ShowProgressInfo(const QString &Caption, const QString &Info, int Min, int Max, int Pos) = 0;
    // Processes user input; Interrupted tells whether the user asked to stop.
    virtual void UpdateProgressInfo(const QString &Info, int Min, int Max, int Pos, bool &Interrupted) = 0;
    virtual void HideProgressInfo() = 0;
    // Closes the progress display and raises EInterruptedByUser.
    virtual void InterruptProgress() = 0;
    virtual void ShowError(const QString &Error, const QString &Details, bool HideButtons) = 0;
};

class TFiscalPrinterDetector : public TFiscalPrinterDataReader {
public:
    // Makes the private link of one parallel probe.
    using TLinkFactory = std::function<std::unique_ptr<TCommunication>()>;

    // ACommunication is the borrowed link; it is left closed, holding the probe string of the found
    // candidate.
    explicit TFiscalPrinterDetector(TCommunication *ACommunication, TDetectorDialogs *Dialogs = nullptr);
    ~TFiscalPrinterDetector() override;

    bool PC2() const { return FPC2; }
    void SetPC2(bool Value) { FPC2 = Value; }
    QStringList &Ports() { return FPorts; }
    QStringList &Speeds() { return FSpeeds; }
    QStringList &IPAddresses() { return FIPAddresses; }
    QList<int> &TCPIPPorts() { return FTCPIPPorts; }
    QString Port() const { return FPort; }
    QString Speed() const { return FSpeed; }
    QString IPAddress() const { return FIPAddress; }
    int TCPIPPort() const { return FTCPIPPort; }

    TDetectorDialogs *Dialogs() const { return FDialogs; }
    void SetDialogs(TDetectorDialogs *Value) { FDialogs = Value; }

    // How many candidates may be probed at once; 1 probes one after another on the borrowed link.
    int MaxParallelProbes() const { return FMaxParallelProbes; }
    void SetMaxParallelProbes(int Value) { FMaxParallelProbes = Value < 1 ? 1 : Value; }
    void SetLinkFactory(TLinkFactory Factory) { FLinkFactory = std::move(Factory); }

    // Network search when IPAddresses is not empty, else serial search; true when a device was found.
    // Raises EInterruptedByUser when the user stops it. It stands in for the reader's Execute, which the
    // search calls itself for the device found, so hiding it is intended.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
    bool Execute();
#ifdef __clang__
#pragma clang diagnostic pop
#endif

    // The speed that a speed text names: its decimal digits taken together; 0 without digits.
    static int SpeedOf(const QString &SpeedText);
    static QString SerialProbeConfig(const QString &PortName, const QString &SpeedText);
    static QString NetworkProbeConfig(const QString &Address, int TCPPort);

    // Probes one candidate on Link: true when a device on the wanted channel answered all three probes.
    // Failures of the link and of the protocol only make the probe fail.
    static bool QLMActive(TCommunication &Link, const QString &ConfigString, bool PC2);

private:
    struct TCandidate {
        QString ConfigString;
        QString ProgressText;
        QString Key; // candidates with the same key are never probed at once
        int First;   // index in Ports / IPAddresses
        int Second;  // index in Speeds / TCPIPPorts
    };

    bool DetectSerial();
    bool DetectNetwork();
    // Runs the scan over the candidates in scan order; the index of the first that answered, or -1.
    int Scan(const QList<TCandidate> &Candidates);
    int ScanSequential(const QList<TCandidate> &Candidates);
    int ScanParallel(const QList<TCandidate> &Candidates);
    // Reports progress for candidate Index; calls InterruptProgress when the user asked to stop.
    void ReportCandidate(const QList<TCandidate> &Candidates, int Index);

    bool FPC2;
    QStringList FPorts;
    QStringList FSpeeds;
    QString FPort;
    QString FSpeed;
    QStringList FIPAddresses;
    QList<int> FTCPIPPorts;
    QString FIPAddress;
    int FTCPIPPort;

    TDetectorDialogs *FDialogs;
    int FMaxParallelProbes;
    TLinkFactory FLinkFactory;
};
