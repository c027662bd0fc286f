// The fault matrix: every main-road exchange with the device, against every fault the emulator injects, over
// TCP on 127.0.0.1 and over a pseudo-terminal. Each cell's outcome is written in the table below: success, or
// the error the user is shown. Besides the outcome every cell checks that the exchange ends within a bound
// worked out from its time-outs, that success is never reported for a command the device did not execute,
// and that no command that cannot be undone (daily report, fiscalization, tax rates) went out a second time.
#include "../configurator/creator/FiscalizationRunFixture.h"
#include "../console/link/ConsoleLinkOnEmulator.h"
#include "../link/DetectorDialogs.h"
#include "Common.Conversions.h"
#include "Communication.Config.Utils.h"
#include "Communication.h"
#include "Data.Utils.h"
#include "Dialog.Warning.h"
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.DateTime.Writer.h"
#include "FiscalPrinter.DeviceInfo.Reader.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Fiscalization.Writer.h"
#include "FiscalPrinter.Graphic.Writer.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.Parameters.Writer.h"
#include "FiscalPrinter.TaxRates.Writer.h"
#include "FiscalPrinter.TextHeader.Reader.h"
#include "FiscalPrinter.TextHeader.Writer.h"
#include "FiscalizationSample.h"
#include "Frame.Creator.Fiscalization.h"
#include "Frame.RS232Params.h"
#include "FrameCheckEAN.h"
#include "FrameContribution.h"
#include "FrameDescription.h"
#include "FrameSendAndRead.h"
#include "MessageBoxes.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace {

using Break = EmulatorFault::FrameBreak;

enum class Fault {
    Silence,
    BadCheck,
    MissingStart,
    MissingEnd,
    BytesAfterEnd,
    GarbageBefore,
    SplitBelowTimeout,
    SplitAboveTimeout,
    Late,
    DeviceError,
    DropMidAnswer,
    // Garbage before the first answer only: where the exchange repeats a query, success after the repeat.
    GarbageBeforeOnce,
};
constexpr Fault AllFaults[] = {Fault::Silence,           Fault::BadCheck,          Fault::MissingStart,
                               Fault::MissingEnd,        Fault::BytesAfterEnd,     Fault::GarbageBefore,
                               Fault::SplitBelowTimeout, Fault::SplitAboveTimeout, Fault::Late,
                               Fault::DeviceError,       Fault::DropMidAnswer,     Fault::GarbageBeforeOnce};
// The faults whose outcome the exchange rows give by transport; the one-off garbage has a table of its own.
constexpr int FaultCount = 11;

const char *NameOf(Fault f)
{
    static const char *names[] = {"Silence",       "BadCheck",      "MissingStart",      "MissingEnd",
                                  "BytesAfterEnd", "GarbageBefore", "SplitBelowTimeout", "SplitAboveTimeout",
                                  "Late",          "DeviceError",   "DropMidAnswer",     "GarbageBeforeOnce"};
    return names[static_cast<int>(f)];
}

enum class Transport { Tcp, Pty };

// The device error every cell of that column injects ("Błąd modułu fiskalnego").
constexpr int InjectedError = 6;

// What a cell must end with: success, or an error whose message is the given text with anything in place of
// its "%s" and "%d" placeholders. The texts are taken when a cell runs (the message variables are globals of
// other files, and a translation may change them).
struct Outcome {
    const char *name;
    QString (*format)(); // none: success
    QString (*alternative)() = nullptr;
};
const Outcome Ok{"success", nullptr};
const Outcome ReadFailed{"rstrCanNotReadFromDevice", [] { return rstrCanNotReadFromDevice; }};
// The fiscalization's own form: the command has gone out, the device must be checked before another try.
const Outcome ReadFailedAfterSending{"rstrCanNotReadFromDevice + rstrFiscalizationCommandAlreadySent", [] {
                                         return rstrCanNotReadFromDevice + QStringLiteral("\r\n\r\n") +
                                                rstrFiscalizationCommandAlreadySent;
                                     }};
// A pty that closes: the loss is seen either while an answer is awaited, or by the purge of the port before
// the next request (which raises the lost link); which one comes first is a matter of microseconds.
const Outcome ReadFailedOrLost{"rstrCanNotReadFromDevice or rstrLinkLost",
                               [] { return rstrCanNotReadFromDevice; }, [] { return rstrLinkLost; }};
const Outcome LinkLost{"rstrLinkLost", [] { return rstrLinkLost; }};
// The creator's run shows its failures in the dialog panel: the title, then the details.
const Outcome FiscalizationFailed{"rstrFiscalizationErrorTitle / rstrFiscalizationErrorDetails", [] {
                                      return rstrFiscalizationErrorTitle + u'\n' +
                                             fiscalizationrun::RunSteps::Flat(rstrFiscalizationErrorDetails);
                                  }};
// On the pty a status answer held back past its time-out reaches the next request: the fiscal-flag query
// that opens the run's next attempt then fails on it and names that, or the fiscalization's wait gives up.
const Outcome FiscalizationFailedOrNoENQ{
    "rstrFiscalizationErrorTitle / rstrFiscalizationErrorDetails or rstrNoENQAnswer",
    [] {
        return rstrFiscalizationErrorTitle + u'\n' +
               fiscalizationrun::RunSteps::Flat(rstrFiscalizationErrorDetails);
    },
    [] { return rstrFiscalizationErrorTitle + u'\n' + rstrNoENQAnswer; }};
const Outcome PrintoutNotConfirmed{"the error panel with rstrFiscalPrintoutNotConfirmed",
                                   [] { return QStringLiteral("%s\n") + rstrFiscalPrintoutNotConfirmed; }};
const Outcome FiscalizationFailedOnOpen{"rstrFiscalizationErrorTitle / rstrCOMPortIsNotOpen", [] {
                                            return rstrFiscalizationErrorTitle + u'\n' + rstrCOMPortIsNotOpen;
                                        }};
const Outcome CommInterrupted{"rstrCommInterrupted", [] { return rstrCommInterrupted; }};
const Outcome TCPConnectionLost{"rstrTCPConnectionLost", [] { return rstrTCPConnectionLost; }};
// Over TCP the console's time-out names the wait and the packet (no serial port's box).
const Outcome TCPReadTimeout{"rstrTCPReadTimeout", [] { return rstrTCPReadTimeout; }};
// The console names the system's error number of a serial port that failed.
const Outcome SystemError{"rstrSystemError", [] { return rstrSystemError + QStringLiteral("%d"); }};
const Outcome BadFrame{"rstrInvalidPacketFrame", [] { return rstrInvalidPacketFrame; }};
const Outcome BadCRC{"rstrInvalidPacketCRC", [] { return rstrInvalidPacketCRC; }};
const Outcome NoENQ{"rstrNoENQAnswer", [] { return rstrNoENQAnswer; }};
const Outcome Refused{"rstrDeviceError with the injected code's text",
                      [] { return FormatMessage(rstrDeviceError, {GetStdErrorMessage(InjectedError)}); }};
const Outcome NotFoundTcp{"rstrNoQLMNetworkProtocolDetected",
                          [] { return rstrNoQLMNetworkProtocolDetected; }};
const Outcome NotFoundPty{"rstrNoQLMSerialProtocolDetected", [] { return rstrNoQLMSerialProtocolDetected; }};

bool MatchesFormat(const QString &format, const QString &error)
{
    static const QRegularExpression placeholder(QStringLiteral("%[sd]"));
    QString pattern;
    const QStringList pieces = format.split(placeholder);
    for (int i = 0; i < pieces.size(); ++i)
        pattern += (i ? QStringLiteral(".*") : QString()) + QRegularExpression::escape(pieces[i]);
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                                QRegularExpression::DotMatchesEverythingOption);
    return re.match(error).hasMatch();
}

bool Matches(const Outcome &expected, const std::optional<QString> &error)
{
    if (!expected.format)
        return !error;
    return error && (MatchesFormat(expected.format(), *error) ||
                     (expected.alternative && MatchesFormat(expected.alternative(), *error)));
}

class NoWarnings : public TWarningDialog {
public:
    void ShowWarning(const QString &) override {}
};

class FaultMatrix;

// What one run of an exchange works with.
struct ExchangeRun {
    DeviceEmulator &emu;
    TCommunication &link;
    Transport transport;
    FaultMatrix &fixture;
};

// An exchange of the table: how it runs, which request the faults hit, and the outcome of each fault.
struct Exchange {
    const char *name;
    // The requests whose answers the faults break ("*": every answer, for the writers whose own commands get
    // no answer: their status queries and last-error reads are what a fault can hit), and the command a
    // device error is injected for.
    QByteArray target;
    QByteArray command;
    // The silence time-out of the reads the faults hit (ms), and the bound the whole exchange must end
    // within.
    int timeoutMs;
    int boundMs;
    // Commands that cannot be undone: each may go out once.
    QList<QByteArray> irreversible;
    std::function<void(DeviceEmulator &)> prepare;
    // Runs the exchange; false or an exception is its failure (the message as the user sees it).
    std::function<bool(ExchangeRun &)> run;
    // By fault, over TCP and over the pty.
    Outcome tcp[FaultCount];
    Outcome pty[FaultCount];
    // The exchange opens the link it uses itself.
    bool ownLink = false;
    // How long a wait of the exchange goes on without an answer, when that is longer than one read's
    // time-out (a status wait that polls); 0: the read's time-out. An answer later than that comes after the
    // exchange has given up; one that is late by less is a race between the wait and the answer.
    int silenceMs = 0;
    int longestSilence() const { return std::max(timeoutMs, silenceMs); }
    // The exchange tells the user it succeeded (a console frame that shows no success text only sends).
    bool reportsSuccess = true;
};

QImage SmallLogo()
{
    QImage image(16, 4, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFF);
    image.setPixel(0, 0, 0xFF000000);
    image.setPixel(15, 3, 0xFF000000);
    return image;
}

struct Cell {
    int exchange;
    Fault fault;
    Transport transport;
};

// The cells that run on the main window use its fixture (program folder, settings); the others ignore it.
class FaultMatrix : public MainFormTest, public ::testing::WithParamInterface<Cell> {
public:
    void TearDown() override
    {
        MainFormTest::TearDown();
        fiscalizationrun::UninstallRunSteps();
    }
    // The main window, its link leading to the emulator over the cell's transport.
    TMainForm &WindowOn(DeviceEmulator &emu, Transport transport)
    {
        // No web service is asked about the device's updates.
        OnlineSettings().DeviceServicesPrimaryURL.clear();
        OnlineSettings().DeviceServicesFallbackURL.clear();
        MakeForm();
        if (transport == Transport::Tcp) {
            UseDeviceOverTCP(emu.tcpPort());
        } else {
            UseDeviceOverSerial(emu.ptyPath());
        }
        return *Form;
    }
};

// The writers poll the status for at most this long here (the default is a minute).
constexpr int StatusWait = 2000;
// Runs a writer with the time-out and status wait of the writer cells (a daily report, if one is asked for,
// carries a fixed date).
bool RunWriter(TFiscalPrinterDataReader &Writer)
{
    Writer.SetTimeout(1000);
    Writer.SetStatusWaitLimit(StatusWait);
    Writer.SetDailyReportDate(QDate(2029, 12, 31));
    return Writer.Execute();
}

// Slack for the threads and the emulator. The sanitizer builds run our code several times slower, and their
// suite runs on every core at once.
#ifdef HALVOR_SANITIZED_BUILD
constexpr int Slack = 6000;
#else
constexpr int Slack = 2000;
#endif

// Runs a console frame made from Spec on the console's own link to the emulator (time-out 1000 ms): Fill sets
// its controls, Execute runs it, Done tells whether it did what it is for. The console shows some failures in
// a message box; the box's text is the run's failure then.
bool RunConsoleFrame(ExchangeRun &r, const console::FrameSpec &Spec,
                     const std::function<void(TBasicFrame &)> &Fill,
                     const std::function<bool(TBasicFrame &)> &Done)
{
    console::TScriptedMessageBoxes boxes;
    TLinkOnEmulator on(r.emu, r.transport == Transport::Tcp);
    if (!on.Connected)
        return false;
    on.Link->SetReadTimeout(1000);
    std::unique_ptr<TBasicFrame> frame(console::CreateSpecFrame(Spec, nullptr));
    frame->SetCommunicationObject(on.Link.get());
    if (Fill)
        Fill(*frame);
    frame->Execute();
    if (!boxes.Requests().isEmpty()) {
        QStringList texts;
        for (const console::TMessageRequest &request : boxes.Requests())
            texts << request.Text;
        throw Exception(texts.join(u'\n'));
    }
    return Done(*frame);
}

std::vector<Exchange> Exchanges()
{
    std::vector<Exchange> x;
    // Detection: each probe waits 250 ms of silence; a failing candidate is given up after one connection
    // attempt (1000 ms) and three waits. Neither frame nor check characters of the answers are verified.
    x.push_back(
        {"Detection",
         "50$i",
         "50$i",
         250,
         1000 + 3 * 250 + Slack,
         {},
         nullptr,
         [](ExchangeRun &r) {
             RecordingDetectorDialogs dialogs;
             TFiscalPrinterDetector detector(&r.link, &dialogs);
             if (r.transport == Transport::Tcp) {
                 detector.IPAddresses() << QStringLiteral("127.0.0.1");
                 detector.TCPIPPorts() << r.emu.tcpPort();
             } else {
                 detector.Ports() << r.emu.ptyPath();
                 detector.Speeds() << QStringLiteral("115200");
             }
             if (detector.Execute())
                 return true;
             throw Exception(dialogs.Errors.value(0));
         },
         {NotFoundTcp, Ok, Ok, NotFoundTcp, Ok, Ok, Ok, NotFoundTcp, NotFoundTcp, NotFoundTcp, NotFoundTcp},
         {NotFoundPty, Ok, Ok, NotFoundPty, Ok, Ok, Ok, NotFoundPty, NotFoundPty, NotFoundPty, NotFoundPty},
         true});
    // The device information: every query waits 5 s.
    x.push_back({"InfoRead",
                 "10$i",
                 "10$i",
                 5000,
                 2 * 5000 + Slack,
                 {},
                 nullptr,
                 [](ExchangeRun &r) {
                     TDeviceInfo info;
                     return TFiscalPrinterInfoReader(&r.link, &info).Execute();
                 },
                 {ReadFailed, BadCRC, BadFrame, ReadFailed, BadFrame, BadFrame, Ok, ReadFailed, ReadFailed,
                  ReadFailed, ReadFailed},
                 {ReadFailed, BadCRC, BadFrame, ReadFailed, BadFrame, BadFrame, Ok, ReadFailed, ReadFailed,
                  ReadFailed, ReadFailed}});
    // The parameters: one read of the whole range and the name query, 1000 ms each.
    x.push_back({"ParamRead",
                 "^c",
                 "^c",
                 1000,
                 2 * 1000 + Slack,
                 {},
                 nullptr,
                 [](ExchangeRun &r) {
                     TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
                     return TFiscalPrinterParamsReader(&r.link, &params).Execute();
                 },
                 {ReadFailed, BadCRC, BadFrame, ReadFailed, Ok, BadFrame, Ok, ReadFailed, ReadFailed,
                  ReadFailed, ReadFailed},
                 {ReadFailed, BadCRC, BadFrame, ReadFailed, Ok, BadFrame, Ok, ReadFailed, ReadFailed,
                  ReadFailed, ReadFailed}});
    // The parameter write waits 10 s for its status answers.
    x.push_back({"ParamWrite",
                 "*",
                 "^c",
                 10000,
                 2 * 10000 + Slack,
                 {},
                 nullptr,
                 [](ExchangeRun &r) {
                     TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({64});
                     params[0]->SetValue(QStringLiteral("0"));
                     return TFiscalPrinterParamsWriter(&r.link, &params).Execute();
                 },
                 {ReadFailed, Ok, Ok, Ok, Ok, NoENQ, Ok, Ok, ReadFailed, Refused, ReadFailed},
                 {ReadFailed, Ok, Ok, Ok, Ok, NoENQ, Ok, Ok, ReadFailed, Refused, ReadFailedOrLost}});
    // The header: one query, 1000 ms.
    x.push_back({"HeaderRead",
                 "^h",
                 "^h",
                 1000,
                 1000 + Slack,
                 {},
                 nullptr,
                 [](ExchangeRun &r) {
                     auto lines = THeaderLines::CreateUnbound(42);
                     return TFiscalPrinterHeaderReader(&r.link, lines.get()).Execute();
                 },
                 {ReadFailed, BadCRC, BadFrame, ReadFailed, Ok, BadFrame, Ok, ReadFailed, ReadFailed,
                  ReadFailed, ReadFailed},
                 {ReadFailed, BadCRC, BadFrame, ReadFailed, Ok, BadFrame, Ok, ReadFailed, ReadFailed,
                  ReadFailed, ReadFailed}});
    // The writers below run with a 1000 ms time-out and a status wait of StatusWait.
    x.push_back({"HeaderWrite",
                 "*",
                 "#a",
                 1000,
                 2 * 1000 + StatusWait + Slack,
                 {"#r"},
                 nullptr,
                 [](ExchangeRun &r) {
                     auto lines = THeaderLines::CreateUnbound(42);
                     lines->Items(0)->AddField(QStringLiteral("Zakład Usług"), TInformationType::Name);
                     TFiscalPrinterHeaderWriter writer(&r.link, lines.get());
                     return RunWriter(writer);
                 },
                 {ReadFailed, Ok, Ok, Ok, Ok, NoENQ, Ok, Ok, ReadFailed, Refused, ReadFailed},
                 {ReadFailed, Ok, Ok, Ok, Ok, NoENQ, Ok, Ok, ReadFailed, Refused, ReadFailedOrLost}});
    x.push_back({"TaxRatesWrite",
                 "*",
                 "$p",
                 1000,
                 2 * 1000 + StatusWait + Slack,
                 {"$p", "#r"},
                 nullptr,
                 [](ExchangeRun &r) {
                     TTaxRates rates;
                     const int values[] = {2300, 800, 500, 0, -1, -2, 1000};
                     for (int i = 0; i < 7; ++i)
                         rates[QChar(u'A' + i)] = values[i];
                     NoWarnings warnings;
                     TFiscalPrinterTaxRatesWriter writer(&r.link, &rates, &warnings);
                     return RunWriter(writer);
                 },
                 {ReadFailed, Ok, Ok, Ok, Ok, NoENQ, Ok, Ok, ReadFailed, Refused, ReadFailed},
                 {ReadFailed, Ok, Ok, Ok, Ok, NoENQ, Ok, Ok, ReadFailed, Refused, ReadFailedOrLost}});
    x.push_back({"ClockWrite",
                 "*",
                 "$c",
                 1000,
                 2 * 1000 + StatusWait + Slack,
                 {"#r"},
                 nullptr,
                 [](ExchangeRun &r) {
                     TFiscalPrinterDateTimeWriter writer(&r.link);
                     writer.SetDateTime(QDateTime(QDate(2027, 6, 14), QTime(9, 5, 0)));
                     return RunWriter(writer);
                 },
                 {ReadFailed, Ok, Ok, Ok, Ok, NoENQ, Ok, Ok, ReadFailed, Refused, ReadFailed},
                 {ReadFailed, Ok, Ok, Ok, Ok, NoENQ, Ok, Ok, ReadFailed, Refused, ReadFailedOrLost}});
    x.push_back({"LogoWrite",
                 "*",
                 "^f",
                 1000,
                 2 * 1000 + StatusWait + Slack,
                 {},
                 nullptr,
                 [](ExchangeRun &r) {
                     const QImage logo = SmallLogo();
                     TFiscalPrinterGraphicWriter writer(&r.link, &logo, 0);
                     return RunWriter(writer);
                 },
                 {ReadFailed, Ok, Ok, Ok, Ok, NoENQ, Ok, Ok, ReadFailed, Refused, ReadFailed},
                 {ReadFailed, Ok, Ok, Ok, Ok, NoENQ, Ok, Ok, ReadFailed, Refused, ReadFailedOrLost}});
    // Fiscalization: status rounds of 250 ms until the device is fiscal, given up after 2 s of silence.
    x.push_back(
        {"Fiscalization",
         "*",
         "@f",
         250,
         2000 + 2 * 250 + Slack,
         {"@f"},
         [](DeviceEmulator &emu) { emu.withState([](EmulatorState &s) { s.fiscalizationRounds = 1; }); },
         [](ExchangeRun &r) {
             TFiscalPrinterFiscalizationWriter writer(&r.link,
                                                      SampleFiscalization(TCreatorMode::Fiscalization));
             writer.SetSilenceLimit(2000);
             return writer.Execute();
         },
         {ReadFailedAfterSending, Ok, Ok, Ok, Ok, NoENQ, Ok, Ok, ReadFailedAfterSending, Refused,
          ReadFailedAfterSending},
         {ReadFailedAfterSending, Ok, Ok, Ok, Ok, NoENQ, Ok, Ok, ReadFailedAfterSending, Refused,
          ReadFailedAfterSending},
         false,
         2000});
    // The main page's refresh: its eight steps on the process's link; the faults hit the header read of the
    // last step (1000 ms), after the device-kind check, the information (5 s per query), the parameters, the
    // e-receipt settings, the network interfaces and the graphics checksums went through.
    x.push_back({"MainPageRefresh",
                 "^h",
                 "^h",
                 1000,
                 3 * 1000 + Slack,
                 {},
                 nullptr,
                 [](ExchangeRun &r) {
                     TMainForm &window = r.fixture.WindowOn(r.emu, r.transport);
                     window.MainFrame->RefreshData();
                     return true;
                 },
                 {ReadFailed, BadCRC, BadFrame, ReadFailed, Ok, BadFrame, Ok, ReadFailed, ReadFailed,
                  ReadFailed, ReadFailed},
                 {ReadFailed, BadCRC, BadFrame, ReadFailed, Ok, BadFrame, Ok, ReadFailed, ReadFailed,
                  ReadFailed, LinkLost},
                 true});
    // The creator's run: the fiscalization command, the wait until the device is fiscal (given up after 2 s
    // of silence), the wait for the fiscal printout (status reads every 50 ms, given up after 2 s without a
    // good one) and the logo restore. The faults hit the status answers of the printout wait (and the one
    // read when the run is confirmed); the device error, the command. On the pty the device answers in order,
    // so a status answer split over seconds holds back the answers to the fiscalization's wait.
    x.push_back({"CreatorRun",
                 "SUB",
                 "@f",
                 50,
                 2000 + 2000 + 5000 + Slack,
                 {"@f"},
                 nullptr,
                 [](ExchangeRun &r) {
                     fiscalizationrun::InstallRunSteps();
                     TMainForm &window = r.fixture.WindowOn(r.emu, r.transport);
                     fiscalizationrun::RunSteps steps;
                     steps.Prepare(window, r.emu);
                     if (::testing::Test::HasFatalFailure())
                         return false;
                     steps.Creator->FFiscalizationSilenceLimit = 2000;
                     steps.Creator->FPrintoutSilenceLimit = 2000;
                     steps.UseMode(TCreatorMode::Fiscalization);
                     steps.GiveLogo();
                     steps.Start();
                     if (steps.DialogOpen())
                         throw Exception(steps.DialogText() + u'\n' + steps.DialogDetails());
                     return steps.Creator->FiscalizationPopup3->isVisible() &&
                            steps.Creator->QLMLabel25->Text() == rstrPrinterReadyToWork;
                 },
                 {PrintoutNotConfirmed, PrintoutNotConfirmed, PrintoutNotConfirmed, PrintoutNotConfirmed, Ok,
                  PrintoutNotConfirmed, Ok, PrintoutNotConfirmed, PrintoutNotConfirmed, FiscalizationFailed,
                  PrintoutNotConfirmed},
                 {PrintoutNotConfirmed, PrintoutNotConfirmed, PrintoutNotConfirmed, PrintoutNotConfirmed, Ok,
                  PrintoutNotConfirmed, Ok, FiscalizationFailedOrNoENQ, FiscalizationFailedOrNoENQ,
                  FiscalizationFailed, FiscalizationFailedOnOpen},
                 true,
                 2000});
    // The console's runs through a frame description, on the console's own link with a 1000 ms time-out. The
    // send run (cash in) shows no success and checks nothing after its one packet, so nothing a device
    // answers can fail it; the read run (the goods query) checks the answer's frame but not its check digits.
    x.push_back({"ConsoleSend",
                 "*",
                 "#i",
                 1000,
                 1000 + Slack,
                 {},
                 nullptr,
                 [](ExchangeRun &r) {
                     return RunConsoleFrame(r, TContributionFrameSpec, nullptr,
                                            [&r](TBasicFrame &) { return r.emu.waitForRequests(1); });
                 },
                 {Ok, Ok, Ok, Ok, Ok, Ok, Ok, Ok, Ok, Ok, Ok},
                 {Ok, Ok, Ok, Ok, Ok, Ok, Ok, Ok, Ok, Ok, Ok},
                 true,
                 0,
                 false});
    x.push_back({"ConsoleRead",
                 "?a",
                 "?a",
                 1000,
                 2 * 1000 + Slack,
                 {},
                 [](DeviceEmulator &emu) {
                     emu.withState([](EmulatorState &s) { s.values["goods 123"] = "0/455/"; });
                 },
                 [](ExchangeRun &r) {
                     return RunConsoleFrame(
                         r, TCheckEANFrameSpec,
                         [](TBasicFrame &f) {
                             f.findChild<QLineEdit *>(QStringLiteral("EAN"))->setText(QStringLiteral("123"));
                         },
                         [](TBasicFrame &f) {
                             return f.findChild<QLineEdit *>(QStringLiteral("Price"))->text() ==
                                    QStringLiteral("455");
                         });
                 },
                 {TCPReadTimeout, Ok, BadFrame, TCPReadTimeout, Ok, BadFrame, Ok, TCPReadTimeout,
                  TCPReadTimeout, TCPReadTimeout, TCPConnectionLost},
                 {CommInterrupted, Ok, BadFrame, CommInterrupted, Ok, BadFrame, Ok, CommInterrupted,
                  CommInterrupted, CommInterrupted, SystemError},
                 true});
    return x;
}

const std::vector<Exchange> &Table()
{
    static const std::vector<Exchange> table = Exchanges();
    return table;
}

// Garbage before the first answer the faults hit, over either transport. The status queries (ENQ, DLE) are
// asked again after a wrong answer, so the writers, whose first request is one, end in success after the
// repeat; the detector does not look at what stands before the name; a reader's own query is not repeated.
const Outcome &GarbageOnceOutcome(const std::string &Exchange)
{
    static const std::map<std::string, const Outcome *> outcomes = {
        {"Detection", &Ok},
        {"InfoRead", &BadFrame},
        {"ParamRead", &BadFrame},
        {"ParamWrite", &Ok},
        {"HeaderRead", &BadFrame},
        {"HeaderWrite", &Ok},
        {"TaxRatesWrite", &Ok},
        {"ClockWrite", &Ok},
        {"LogoWrite", &Ok},
        {"Fiscalization", &Ok},
        {"MainPageRefresh", &BadFrame},
        {"CreatorRun", &Ok},
        {"ConsoleSend", &Ok},
        {"ConsoleRead", &BadFrame},
    };
    return *outcomes.at(Exchange);
}

std::vector<Cell> Cells()
{
    std::vector<Cell> cells;
    for (int e = 0; e < int(Table().size()); ++e)
        for (Transport t : {Transport::Tcp, Transport::Pty})
            for (Fault f : AllFaults)
                cells.push_back({e, f, t});
    return cells;
}

void PrintTo(const Cell &cell, std::ostream *os)
{
    *os << Table()[cell.exchange].name << " / " << NameOf(cell.fault) << " / "
        << (cell.transport == Transport::Tcp ? "TCP" : "pty");
}

std::string CellName(const ::testing::TestParamInfo<Cell> &info)
{
    return std::string(Table()[info.param.exchange].name) + "_" + NameOf(info.param.fault) + "_" +
           (info.param.transport == Transport::Tcp ? "Tcp" : "Pty");
}

EmulatorFault FaultFor(const Exchange &x, Fault f)
{
    const QByteArray &s = x.target;
    switch (f) {
    case Fault::Silence:
        return EmulatorFault::silence(s);
    case Fault::BadCheck:
        return EmulatorFault::badCheck(s);
    case Fault::MissingStart:
        return EmulatorFault::brokenFrame(s, Break::MissingStart);
    case Fault::MissingEnd:
        return EmulatorFault::brokenFrame(s, Break::MissingEnd);
    case Fault::BytesAfterEnd: {
        EmulatorFault fault = EmulatorFault::brokenFrame(s, Break::BytesAfterEnd);
        fault.bytes = "XX";
        return fault;
    }
    case Fault::GarbageBefore:
        return EmulatorFault::garbageBefore(s, "\x15\x06garbage\r\n");
    case Fault::SplitBelowTimeout:
        return EmulatorFault::split(s, 64, x.timeoutMs / 4);
    case Fault::SplitAboveTimeout:
        return EmulatorFault::split(s, 5, x.longestSilence() + 400);
    case Fault::Late:
        return EmulatorFault::late(s, x.longestSilence() + 400);
    case Fault::DeviceError:
        return EmulatorFault::deviceError(x.command, InjectedError);
    case Fault::GarbageBeforeOnce:
        return EmulatorFault::garbageBefore(s, "\x15\x06garbage\r\n", 1);
    case Fault::DropMidAnswer:
        return EmulatorFault::dropMidAnswer(s, 3);
    }
    return EmulatorFault::silence(s);
}

TEST_P(FaultMatrix, Cell)
{
    const Cell cell = GetParam();
    const Exchange &x = Table()[cell.exchange];
    const Outcome &expected =
        cell.fault == Fault::GarbageBeforeOnce
            ? GarbageOnceOutcome(x.name)
            : (cell.transport == Transport::Tcp ? x.tcp : x.pty)[static_cast<int>(cell.fault)];

    DeviceEmulator emu(cell.transport == Transport::Tcp ? linktest::tcpOnly() : linktest::ptyOnly());
    if (x.prepare)
        x.prepare(emu);
    TCommunication link;
    if (cell.transport == Transport::Tcp)
        link.SetConfigString(BuildTCPIPConfigString(QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.1"),
                                                    emu.tcpPort(), 1000, x.timeoutMs, x.timeoutMs, 0,
                                                    QString(), 0, 0, QString(), 0, QStringLiteral("Mazovia"),
                                                    QStringLiteral("Mazovia")));
    else
        link.SetConfigString(BuildRS232ConfigString(emu.ptyPath(), 8, 115200, QStringLiteral("N"), 1,
                                                    QStringLiteral("N"), x.timeoutMs, 1000, x.timeoutMs, 0,
                                                    QString(), 0, 0, QString(), 0, QStringLiteral("Mazovia"),
                                                    QStringLiteral("Mazovia")));
    // The detector opens its own links, the main window takes the process's link; every other exchange
    // borrows an open one.
    if (!x.ownLink) {
        ASSERT_TRUE(link.Open());
    }
    emu.addFault(FaultFor(x, cell.fault));

    ExchangeRun run{emu, link, cell.transport, *this};
    std::optional<QString> error;
    QElapsedTimer clock;
    clock.start();
    try {
        if (!x.run(run))
            error = QStringLiteral("(the exchange returned false)");
    } catch (const Exception &e) {
        error = e.Message();
    } catch (const std::exception &e) {
        error = QStringLiteral("(not a project exception) ") + QString::fromUtf8(e.what());
    }
    const qint64 elapsed = clock.elapsed();
    link.Close();

    const QList<EmulatorTranscriptEntry> transcript = emu.transcript();
    EXPECT_TRUE(Matches(expected, error))
        << "expected " << expected.name << ", got "
        << (error ? "error: " + TConverter::StrToPrintable(error->toUtf8(), false).toStdString()
                  : std::string("success"))
        << "\nthe device saw:" << [&transcript] {
               std::string seen;
               for (const EmulatorTranscriptEntry &e : transcript)
                   seen += "\n  " + std::to_string(e.elapsedNs / 1000000) + " ms " +
                           TConverter::StrToPrintable(e.request.raw, false).toStdString() + " [" +
                           e.note.toStdString() + "] -> " +
                           TConverter::StrToPrintable(e.answer, false).toStdString();
               return seen;
           }();
    // A sanitized build runs several times slower: its bound is twice as long.
#ifdef HALVOR_SANITIZED_BUILD
    constexpr int slowdown = 2;
#else
    constexpr int slowdown = 1;
#endif
    EXPECT_LE(elapsed, x.boundMs * slowdown) << "the exchange took " << elapsed << " ms";

    // Success only when the device executed the command the exchange stands for (its last try).
    if (!error && x.reportsSuccess) {
        const EmulatorTranscriptEntry *last = nullptr;
        for (const EmulatorTranscriptEntry &e : transcript)
            if (e.request.kind == EmulatorRequestKind::Frame && e.request.selectedBy(x.command))
                last = &e;
        ASSERT_NE(last, nullptr) << "success without the command " << x.command.toStdString();
        EXPECT_TRUE(last->executed) << "success reported, but the device did not execute "
                                    << last->request.key().toStdString();
    }
    // A command that cannot be undone goes out once (the faults here are not the daily-report demand).
    for (const QByteArray &command : x.irreversible) {
        int sent = 0;
        for (const EmulatorTranscriptEntry &e : transcript)
            if (e.request.kind == EmulatorRequestKind::Frame && e.request.command == command)
                ++sent;
        EXPECT_LE(sent, 1) << command.toStdString() << " went out " << sent << " times";
    }
}

INSTANTIATE_TEST_SUITE_P(Matrix, FaultMatrix, ::testing::ValuesIn(Cells()), CellName);

} // namespace

// The purge before each status query on a serial port races the port's read notification for bytes that
// have just arrived (garbage, bytes after a frame, a late answer): the notification then reads nothing, and
// the port reports a read error with a stale system message. The link must not take that for a lost port.
TEST(SerialPurge, BytesPurgedBeforeTheirReadNotificationLeaveTheLinkOpen)
{
    DeviceEmulator emu(linktest::ptyOnly());
    TCommunication link;
    link.SetConfigString(BuildRS232ConfigString(
        emu.ptyPath(), 8, 115200, QStringLiteral("N"), 1, QStringLiteral("N"), 1000, 1000, 1000, 0, QString(),
        0, 0, QString(), 0, QStringLiteral("Mazovia"), QStringLiteral("Mazovia")));
    ASSERT_TRUE(link.Open());
    for (int i = 0; i < 300 && !link.IsLost(); ++i) {
        ASSERT_TRUE(link.Write(QByteArray(1, '\x05')));
        QThread::usleep(200 + (i % 10) * 100);
        link.ClearReadBuffer();
    }
    EXPECT_FALSE(link.IsLost());
    link.Close();
}
