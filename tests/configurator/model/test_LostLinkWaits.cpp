// The waits that poll the device after a command has gone out, against the device emulator: a lost link ends
// them at once with the message that the command was already sent, and no wait polls, or logs, faster than
// one round per time-out.
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Fiscalization.Writer.h"
#include "FiscalPrinter.LockedArticlesReport.Writer.h"
#include "FiscalPrinter.ServiceInspectionDate.Writer.h"
#include "FiscalizationSample.h"
#include "LinkLogCapture.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Drops every connection of the emulator from another thread after a delay, as a device switched off in the
// middle of a wait, and notes when and how long the log was then.
class DelayedDrop {
public:
    DelayedDrop(DeviceEmulator &emu, const TLinkLogCapture &log, int delayMs)
        : FThread([this, &emu, &log, delayMs] {
              std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
              FLinesAtDrop = log.LineCount();
              emu.dropConnections();
              FDropped = Clock::now();
              FDone = true;
          })
    {
    }
    ~DelayedDrop() { Join(); }
    void Join()
    {
        if (FThread.joinable())
            FThread.join();
    }
    bool Done() const { return FDone; }
    Clock::time_point Dropped() const { return FDropped; }
    int LinesAtDrop() const { return FLinesAtDrop; }

private:
    std::atomic<bool> FDone{false};
    Clock::time_point FDropped;
    int FLinesAtDrop = 0;
    std::thread FThread;
};

class LostLinkWaits : public EmulatorLinkTest {};

} // namespace

TEST_F(LostLinkWaits, ALostLinkEndsTheWaitWithinOneRound)
{
    struct Case {
        const char *name;
        std::function<void(DeviceEmulator &)> arrange; // a device that keeps the writer waiting
        std::function<std::unique_ptr<TFiscalPrinterDataReader>(TCommunication *)> make;
        QString message; // what the error names: the command already sent
        int roundMs;     // the longest status round of the wait
    } cases[] = {
        {"fiscalization",
         [](DeviceEmulator &e) { e.withState([](EmulatorState &s) { s.fiscalizationRounds = 1000000; }); },
         [](TCommunication *l) {
             return std::make_unique<TFiscalPrinterFiscalizationWriter>(
                 l, SampleFiscalization(TCreatorMode::Fiscalization));
         },
         rstrFiscalizationCommandAlreadySent, 250},
        {"inspection date",
         [](DeviceEmulator &e) {
             e.withState([](EmulatorState &s) { s.values["inspection.confirm"] = "-1"; });
         },
         [](TCommunication *l) {
             return std::make_unique<TFiscalPrinterServiceInspectionDateWriter>(
                 l, QDateTime(QDate(2027, 6, 14), QTime(0, 0)), QStringLiteral("600100200"));
         },
         QStringLiteral("1^t27/06/14/600100200"), 250},
        {"locked-articles printout",
         [](DeviceEmulator &e) { e.withState([](EmulatorState &s) { s.busyAfter = "#b"; }); },
         [](TCommunication *l) { return std::make_unique<TFiscalPrinterLockedArticlesReportWriter>(l); },
         QStringLiteral("4#b"), 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        emu.withState([](EmulatorState &s) { s = EmulatorState(); });
        c.arrange(emu);
        open(QStringLiteral("Mazovia"));
        TLinkLogCapture log;
        std::unique_ptr<TFiscalPrinterDataReader> writer = c.make(&link);
        QString message;
        {
            DelayedDrop drop(emu, log, 900);
            try {
                writer->Execute();
                ADD_FAILURE() << "the wait did not fail";
            } catch (const ECanNotReadFromDevice &e) {
                message = e.Message();
            }
            const Clock::time_point ended = Clock::now();
            drop.Join();
            ASSERT_TRUE(drop.Done());
            const auto afterDrop =
                std::chrono::duration_cast<std::chrono::milliseconds>(ended - drop.Dropped()).count();
            EXPECT_LE(afterDrop, c.roundMs + 750) << "the wait went on after the link was lost";
            // The round that finds the loss: its query and the loss, nothing repeated.
            EXPECT_LE(log.LineCount() - drop.LinesAtDrop(), 4) << log.Text().toStdString();
        }
        EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
        // Before the drop the wait polled once per round, not in a loop: at most a query, its answer and, for
        // an unanswered ENQ, the DLE pair per round.
        EXPECT_LE(log.LineCount(), 8 + 4 * (900 / c.roundMs + 1)) << log.Text().toStdString();
    }
}

// A device that answers at once is still polled only once per time-out of the wait's link.
TEST_F(LostLinkWaits, EachRoundLastsAtLeastItsTimeOut)
{
    emu.withState([](EmulatorState &s) { s.fiscalizationRounds = 4; });
    TLinkLogCapture log;
    const int linesBefore = log.LineCount();
    TFiscalPrinterFiscalizationWriter writer(&link, SampleFiscalization(TCreatorMode::Fiscalization));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(writer.Execute());
    EXPECT_GE(clock.elapsed(), 4 * 250 - 20);
    // The packet, then a query and its answer per round (and a DLE pair for an ENQ a loaded machine answered
    // late), not hundreds of rounds.
    EXPECT_LE(log.LineCount() - linesBefore, 1 + 4 * 2 + 4) << log.Text().toStdString();
}
