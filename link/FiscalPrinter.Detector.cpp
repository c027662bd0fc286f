/*
 * Finds a device by trying every configured combination of connection settings until one answers
 * like the expected device. Execute chooses network or serial, the chosen branch lists its
 * candidates in scan order, and Scan hands back an index that the branch turns into the detected
 * settings, or -1. Both scan styles judge a candidate with QLMActive and yield the earliest
 * success in list order; one uses the borrowed link, the other gives each worker thread a link of
 * its own. Dialogs are touched only from the calling thread.
 */
#include "FiscalPrinter.Detector.h"

#include "Communication.Config.Utils.h"
#include "Communication.h"
#include "FiscalPrinter.ErrorList.h"

#include <QHash>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

QString rstrQLMDetectionCaption = QStringLiteral("POSZUKIWANIE URZĄDZENIA");
QString rstrQLMDetectionStart = QStringLiteral("Protokół QUELMAR...");
QString rstrQLMSerialDetectionProgress = QStringLiteral("Protokół QUELMAR (%s, %s)...");
QString rstrQLMNetworkDetectionProgress = QStringLiteral("Protokół QUELMAR (%s:%d)...");
QString rstrNoQLMSerialProtocolDetected =
    QStringLiteral("Nie wykryto drukarki podłączonej do portu szeregowego.\r\n"
                   "Sprawdź kable i ustawienia komunikacyjne w urządzeniu.\r\n"
                   "\r\n"
                   "• Połącz komputer z portem COM, BT lub USB urządzenia.\r\n"
                   "• W opcji » \"Komunikacja\" » \"Połączenia\" ustaw PC albo\r\n"
                   "  PC2 na tym porcie.\r\n"
                   "• Sprawdź, czy jakiś inny program nie używa już tego portu.\r\n"
                   "• Sprawdź, czy drukarka nie jest w menu albo nie wyświetla\r\n"
                   "  jakiegoś komunikatu. Upewnij się, że wyświetlacz drukarki\r\n"
                   "  pokazuje datę i godzinę.\r\n"
                   "• Sprawdź, czy ustawiony w drukarce protokół to QUELMAR\r\n"
                   "  albo QUELMAR zgodny.");
QString rstrNoQLMNetworkProtocolDetected =
    QStringLiteral("Nie wykryto urządzenia połączonego z siecią.\r\n"
                   "Sprawdź kable i ustawienia komunikacyjne w urządzeniu.\r\n"
                   "\r\n"
                   "• Zapewnij połączenie komputera i urządzenia z siecią.\r\n"
                   "• W opcji » \"Komunikacja\" » \"Połączenia\" ustaw PC albo\r\n"
                   "  PC2 na porcie TCP.\r\n"
                   "• Sprawdź, czy drukarka nie jest w menu albo nie wyświetla\r\n"
                   "  jakiegoś komunikatu. Upewnij się, że wyświetlacz drukarki\r\n"
                   "  pokazuje datę i godzinę.\r\n"
                   "• Sprawdź, czy ustawiony w drukarce protokół to QUELMAR\r\n"
                   "  albo QUELMAR zgodny.");

namespace {

constexpr int DefaultParallelProbes = 16;
// Far below the base's default of 10000, because the speeds of one serial port are tried one after
// another and each silent one costs its full wait.
constexpr int ProbeTimeout = 250;
constexpr int ProbeConnectionTimeout = 1000;
const QString ProbeCodePage = QStringLiteral("Mazovia");

// Sends the probes of one candidate with the request base's framing and answer reading.
class TProbe : public TFiscalPrinterDataReader {
public:
    using TFiscalPrinterDataReader::TFiscalPrinterDataReader;

    // Asks for the status byte first, then for the channel name, and gives up at the first answer
    // that does not fit. The checks judge the bytes received, so an empty answer is simply a miss.
    bool Run(bool PC2)
    {
        FCommunication->Clear();

        // The detector's own status test: bits 4, 5 and 6 set, bit 7 clear; bit 3 is not looked at and there
        // is no retry.
        if (!FCommunication->Write(QByteArray(1, '\x10')))
            return false;
        QByteArray status;
        // The mask keeps the upper four bits: 0x74 and 0x78 both give 0x70 and pass, while 0xF0
        // keeps bit 7 and fails.
        if (!FCommunication->Read(status, 1) || status.size() != 1 || (quint8(status[0]) & 0xF0) != 0x70)
            return false;

        QByteArray answer;
        Send("50$i");
        Read(answer);
        // The search is case-sensitive, so an echo of the request "50$i" is not taken for the
        // answer.
        const qsizetype marker = answer.indexOf("50$I");
        if (marker < 0)
            return false;
        // Takes the text between the marker and the carriage return: "50$IPC2\r" leaves "PC2".
        // Without a carriage return the whole rest is compared.
        QByteArray channel = answer.mid(marker + 4);
        const qsizetype cr = channel.indexOf('\r');
        if (cr >= 0)
            channel.truncate(cr);
        if (channel.toUpper() != (PC2 ? "PC2" : "PC1"))
            return false;

        // The content of this answer is not examined, but an exception here still keeps the
        // candidate from counting as found.
        Send("#v");
        Read(answer);
        return true;
    }
};

} // namespace

// Dialogs may be null, and each use checks for that. The link factory is called from worker
// threads, possibly several at once, so a replacement must tolerate concurrent calls.
TFiscalPrinterDetector::TFiscalPrinterDetector(TCommunication *ACommunication, TDetectorDialogs *Dialogs)
    : TFiscalPrinterDataReader(ACommunication), FPC2(false), FTCPIPPort(0), FDialogs(Dialogs),
      FMaxParallelProbes(DefaultParallelProbes),
      FLinkFactory([] { return std::make_unique<TCommunication>(); })
{
}

TFiscalPrinterDetector::~TFiscalPrinterDetector() = default;

// Collects the digits and skips everything else, so "115 200" gives 115200 and a text without
// digits gives 0.
int TFiscalPrinterDetector::SpeedOf(const QString &SpeedText)
{
    // 64 bits leave room for one more digit before the range check: "9999999999" reaches
    // 9999999999, exceeds the int limit and returns 0 instead of overflowing.
    qint64 speed = 0;
    for (QChar c : SpeedText) {
        if (c >= u'0' && c <= u'9') {
            speed = speed * 10 + (c.unicode() - u'0');
            // A speed that no port knows opens at the default speed, like 0.
            if (speed > std::numeric_limits<int>::max())
                return 0;
        }
    }
    return static_cast<int>(speed);
}

QString TFiscalPrinterDetector::SerialProbeConfig(const QString &PortName, const QString &SpeedText)
{
    return BuildRS232ConfigString(PortName, 8, SpeedOf(SpeedText), QStringLiteral("N"), 1,
                                  QStringLiteral("N"), ProbeTimeout, ProbeTimeout, ProbeTimeout, 0, QString(),
                                  0, 0, QString(), 0, ProbeCodePage, ProbeCodePage);
}

QString TFiscalPrinterDetector::NetworkProbeConfig(const QString &Address, int TCPPort)
{
    return BuildTCPIPConfigString(QStringLiteral("TCP/IP"), Address, TCPPort, ProbeConnectionTimeout,
                                  ProbeTimeout, ProbeTimeout, 0, QString(), 0, 0, QString(), 0, ProbeCodePage,
                                  ProbeCodePage);
}

// Opens the link with one candidate's settings, probes it and closes it again. The exceptions
// listed below, and those derived from them, mean "not here"; other exceptions reach the caller
// and end the scan.
bool TFiscalPrinterDetector::QLMActive(TCommunication &Link, const QString &ConfigString, bool PC2)
{
    Link.SetConfigString(ConfigString);
    bool found = false;
    try {
        if (Link.Open()) {
            try {
                TProbe probe(&Link);
                found = probe.Run(PC2);
            } catch (...) {
                // The rethrow skips the normal Close below, and the link must be closed before the
                // next candidate reconfigures it.
                Link.Close();
                throw;
            }
        }
        Link.Close();
    } catch (const ECanNotOpenCOMPort &) {
    } catch (const ETCPIPConnectError &) {
    } catch (const ERangeError &) {
    } catch (const ELinkLost &) {
    } catch (const ECommunicationObjectNotAssigned &) {
    } catch (const EInvalidPacketFrame &) {
    } catch (const EInvalidPacketCRC &) {
    } catch (const ECanNotWriteToDevice &) {
    } catch (const ECanNotReadFromDevice &) {
    } catch (const ENoENQAnswer &) {
    } catch (const ENoDLEAnswer &) {
    } catch (const ELastCommandError &) {
    } catch (const ESetErrorModeFailed &) {
    } catch (const EFiscalPrinterError &) {
    }
    return found;
}

bool TFiscalPrinterDetector::Execute()
{
    TFiscalPrinterDataReader::Execute();
    // Addresses take precedence: with at least one given, the serial ports are not scanned.
    return FIPAddresses.isEmpty() ? DetectSerial() : DetectNetwork();
}

bool TFiscalPrinterDetector::DetectSerial()
{
    QList<TCandidate> candidates;
    // Goes from the last speed to the first and tries all ports at each: ports A, B with speeds 1,
    // 2 give A2, B2, A1, B1. The port name is the key, which keeps two speeds of one port from
    // being probed at the same time.
    for (int s = FSpeeds.size() - 1; s >= 0; --s) {
        for (int p = 0; p < FPorts.size(); ++p) {
            candidates.append({SerialProbeConfig(FPorts[p], FSpeeds[s]),
                               FormatMessage(rstrQLMSerialDetectionProgress, {FPorts[p], FSpeeds[s]}),
                               FPorts[p], p, s});
        }
    }
    const int found = Scan(candidates);
    if (found >= 0) {
        // First and Second are the list positions stored with the candidate. The detected settings
        // are assigned only on success.
        FPort = FPorts[candidates[found].First];
        FSpeed = FSpeeds[candidates[found].Second];
        return true;
    }
    if (FDialogs)
        FDialogs->ShowError(rstrNoQLMSerialProtocolDetected, QString(), false);
    return false;
}

bool TFiscalPrinterDetector::DetectNetwork()
{
    QList<TCandidate> candidates;
    for (int a = 0; a < FIPAddresses.size(); ++a) {
        for (int p = 0; p < FTCPIPPorts.size(); ++p) {
            const QString port = QString::number(FTCPIPPorts[p]);
            // The key includes the TCP port, so different ports of one address may be probed in
            // parallel, unlike the speeds of a serial port.
            candidates.append({NetworkProbeConfig(FIPAddresses[a], FTCPIPPorts[p]),
                               FormatMessage(rstrQLMNetworkDetectionProgress, {FIPAddresses[a], port}),
                               FIPAddresses[a] + u':' + port, a, p});
        }
    }
    const int found = Scan(candidates);
    if (found >= 0) {
        FIPAddress = FIPAddresses[candidates[found].First];
        FTCPIPPort = FTCPIPPorts[candidates[found].Second];
        return true;
    }
    if (FDialogs)
        FDialogs->ShowError(rstrNoQLMNetworkProtocolDetected, QString(), false);
    return false;
}

void TFiscalPrinterDetector::ReportCandidate(const QList<TCandidate> &Candidates, int Index)
{
    if (!FDialogs)
        return;
    bool interrupted = false;
    FDialogs->UpdateProgressInfo(Candidates[Index].ProgressText, 0, static_cast<int>(Candidates.size()),
                                 Index + 1, interrupted);
    // If InterruptProgress throws, the exception travels up through Scan, which hides the progress
    // first; if it returns, the scan goes on.
    if (interrupted)
        FDialogs->InterruptProgress();
}

int TFiscalPrinterDetector::Scan(const QList<TCandidate> &Candidates)
{
    if (FDialogs)
        FDialogs->ShowProgressInfo(rstrQLMDetectionCaption, rstrQLMDetectionStart, 0,
                                   static_cast<int>(Candidates.size()), 0);
    try {
        const int found = FMaxParallelProbes <= 1 ? ScanSequential(Candidates) : ScanParallel(Candidates);
        if (FDialogs)
            FDialogs->HideProgressInfo();
        return found;
    } catch (...) {
        if (FDialogs)
            FDialogs->HideProgressInfo();
        throw;
    }
}

int TFiscalPrinterDetector::ScanSequential(const QList<TCandidate> &Candidates)
{
    for (int i = 0; i < Candidates.size(); ++i) {
        ReportCandidate(Candidates, i);
        if (QLMActive(*FCommunication, Candidates[i].ConfigString, FPC2))
            return i;
    }
    return -1;
}

// Workers claim and probe candidates while the calling thread follows the results in list order,
// so a later candidate that answers sooner cannot win over an earlier one.
int TFiscalPrinterDetector::ScanParallel(const QList<TCandidate> &Candidates)
{
    enum class TState { Pending, Running, Failed, Succeeded };
    const int count = static_cast<int>(Candidates.size());

    // Guards the states, busy keys, success bound, stop flag and stored exception for as long as
    // workers run.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<TState> states(count, TState::Pending);
    QHash<QString, bool> busy;
    int firstSuccess = count; // no candidate after a success in scan order is started
    bool stop = false;
    std::exception_ptr failure;

    // Each worker takes the earliest candidate whose port is free, so the candidates of one port are probed
    // in scan order, one at a time.
    auto worker = [&] {
        // Created at the worker's first probe and reused for its later ones.
        std::unique_ptr<TCommunication> link;
        std::unique_lock lock(mutex);
        for (;;) {
            int next = -1;
            bool pendingLeft = false;
            for (int i = 0; i < firstSuccess && !stop; ++i) {
                if (states[i] != TState::Pending)
                    continue;
                pendingLeft = true;
                if (!busy.value(Candidates[i].Key)) {
                    next = i;
                    break;
                }
            }
            if (next < 0) {
                // A worker may leave once nothing below the success bound is pending, since a
                // running candidate never becomes pending again. If pending ones remain but their
                // keys are busy, it waits for a probe to end.
                if (!pendingLeft || stop)
                    return;
                changed.wait(lock);
                continue;
            }
            states[next] = TState::Running;
            busy[Candidates[next].Key] = true;
            // Probing without the lock is what lets the other workers and the calling thread
            // proceed.
            lock.unlock();

            bool ok = false;
            std::exception_ptr error;
            try {
                if (!link)
                    link = FLinkFactory();
                ok = QLMActive(*link, Candidates[next].ConfigString, FPC2);
            } catch (...) {
                // An exception leaving a thread function would terminate the program, so it is
                // carried to the calling thread instead.
                error = std::current_exception();
            }

            lock.lock();
            busy[Candidates[next].Key] = false;
            states[next] = ok ? TState::Succeeded : TState::Failed;
            // The bound only falls: successes at 5 and then 2 leave 2, and candidates 0 and 1 are
            // still probed because either could win.
            if (ok)
                firstSuccess = std::min(firstSuccess, next);
            if (error && !failure) {
                failure = error;
                stop = true;
            }
            changed.notify_all();
        }
    };

    // Serves only to count distinct keys. Three ports at four speeds make twelve candidates but
    // three keys, hence at most three workers; more would just wait.
    QHash<QString, int> keys;
    for (const TCandidate &c : Candidates)
        keys.insert(c.Key, 0);
    const int workerCount = std::min<int>(FMaxParallelProbes, static_cast<int>(keys.size()));
    std::vector<std::thread> workers;
    // Running probes finish before join returns. Joining is required on each path, as the workers
    // refer to local variables and destroying a joinable thread terminates the program.
    auto stopWorkers = [&] {
        {
            std::lock_guard guard(mutex);
            stop = true;
        }
        changed.notify_all();
        for (std::thread &t : workers)
            t.join();
        workers.clear();
    };

    int found = -1;
    int reached = -1;
    try {
        for (int i = 0; i < workerCount; ++i)
            workers.emplace_back(worker);
        for (int i = 0; i < count && found < 0; ++i) {
            ReportCandidate(Candidates, i);
            reached = i;
            std::unique_lock lock(mutex);
            // This cannot wait for a skipped candidate: all those before the earliest success get
            // started, and the loop ends at that success.
            changed.wait(lock, [&] {
                return failure || states[i] == TState::Failed || states[i] == TState::Succeeded;
            });
            if (failure)
                break;
            if (states[i] == TState::Succeeded)
                found = i;
        }
    } catch (...) {
        stopWorkers();
        // An interruption while candidate 3 is being reported leaves reached at 2, because it is
        // set only after the report returns.
        if (reached >= 0)
            FCommunication->SetConfigString(Candidates[reached].ConfigString);
        FCommunication->Close();
        throw;
    }
    stopWorkers();
    // Rethrown only after the workers are joined, so no probe is still running when the caller
    // sees the exception.
    if (failure)
        std::rethrow_exception(failure);
    // The borrowed link ends as a scan one candidate after another leaves it: closed, with the string of the
    // last candidate probed.
    if (reached >= 0)
        FCommunication->SetConfigString(Candidates[reached].ConfigString);
    FCommunication->Close();
    return found;
}
