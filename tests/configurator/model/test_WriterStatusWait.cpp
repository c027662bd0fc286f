// How every writer that sends packets and then waits for the device acts on what the device reports, against
// the device emulator: only a code reported for a packet of the writer's own round counts, never one left
// from an earlier command or a wait that ran out, and the daily report (a fiscal printout that cannot be
// undone) is sent at most once, and only when the device asked for it.
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.DateTime.Writer.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Graphic.Writer.h"
#include "FiscalPrinter.LockedArticlesReport.Writer.h"
#include "FiscalPrinter.ServiceInspection.Writer.h"
#include "FiscalPrinter.TaxRates.Writer.h"
#include "FiscalPrinter.TextHeader.Writer.h"

#include <QElapsedTimer>
#include <QImage>

#include <memory>

namespace {

enum class Writer { Clock, Header, TaxRates, Graphic, Inspection, LockedArticles };

struct WriterInfo {
    const char *name;
    QByteArray command; // the command identifier of the writer's own packet
};

WriterInfo infoOf(Writer w)
{
    static const WriterInfo infos[] = {{"clock", "$c"},   {"header", "#a"},     {"tax rates", "$p"},
                                       {"graphic", "^f"}, {"inspection", "$o"}, {"locked articles", "#b"}};
    return infos[static_cast<int>(w)];
}

enum class Situation {
    Plain,              // the device takes every packet
    StalePending,       // a code of an earlier command is pending when the write starts
    StaleThenTimeout,   // the same, and the wait for the writer's packet runs out
    DeviceError,        // the device refuses the writer's packet with error 10
    Error8Once,         // the device wants the day closed first, once
    Error8Twice,        // ... and again after the daily report
    Programmed1076Once, // graphic: programmed already (1076), the delete makes room
    Programmed1076Twice // graphic: 1076 again after the delete
};

const char *nameOf(Situation s)
{
    static const char *const names[] = {
        "plain",        "stale code pending", "stale code, then a wait that runs out",
        "device error", "error 8 once",       "error 8 twice",
        "1076 once",    "1076 twice"};
    return names[static_cast<int>(s)];
}

const QString Success;
const QString SalesNotZero = QString::fromUtf8("Sprzedaż musi być zerowa (8)");
const QString TimeChangeRefused = QString::fromUtf8("Niedozwolona zmiana czasu (10)");
const QString Unknown = QString::fromUtf8("Nieznany błąd (-1)");
const QString ProgrammedAlready = QString::fromUtf8("Grafika już zaprogramowana (1076)");

struct Row {
    Writer writer;
    Situation situation;
    QString error; // empty: Execute returns true; otherwise the text the device error names
    int dailyReports;
    int deletes = 0; // graphic: delete packets sent
};

const Row Rows[] = {
    {Writer::Clock, Situation::Plain, Success, 0},
    {Writer::Clock, Situation::StalePending, Success, 0},
    {Writer::Clock, Situation::StaleThenTimeout, Unknown, 0},
    {Writer::Clock, Situation::DeviceError, TimeChangeRefused, 0},
    {Writer::Clock, Situation::Error8Once, Success, 1},
    {Writer::Clock, Situation::Error8Twice, SalesNotZero, 1},

    {Writer::Header, Situation::Plain, Success, 0},
    {Writer::Header, Situation::StalePending, Success, 0},
    {Writer::Header, Situation::StaleThenTimeout, Unknown, 0},
    {Writer::Header, Situation::DeviceError, TimeChangeRefused, 0},
    {Writer::Header, Situation::Error8Once, Success, 1},
    {Writer::Header, Situation::Error8Twice, SalesNotZero, 1},

    {Writer::TaxRates, Situation::Plain, Success, 0},
    {Writer::TaxRates, Situation::StalePending, Success, 0},
    {Writer::TaxRates, Situation::StaleThenTimeout, Unknown, 0},
    {Writer::TaxRates, Situation::DeviceError, TimeChangeRefused, 0},
    {Writer::TaxRates, Situation::Error8Once, Success, 1},
    {Writer::TaxRates, Situation::Error8Twice, SalesNotZero, 1},

    {Writer::Graphic, Situation::Plain, Success, 0},
    {Writer::Graphic, Situation::StalePending, Success, 0, 0},
    {Writer::Graphic, Situation::StaleThenTimeout, Unknown, 0, 0},
    {Writer::Graphic, Situation::DeviceError, TimeChangeRefused, 0},
    {Writer::Graphic, Situation::Error8Once, SalesNotZero, 0},
    {Writer::Graphic, Situation::Programmed1076Once, Success, 0, 1},
    {Writer::Graphic, Situation::Programmed1076Twice, ProgrammedAlready, 0, 1},

    {Writer::Inspection, Situation::Plain, Success, 0},
    {Writer::Inspection, Situation::StalePending, Success, 0},
    {Writer::Inspection, Situation::StaleThenTimeout, Unknown, 0},
    {Writer::Inspection, Situation::DeviceError, TimeChangeRefused, 0},
    {Writer::Inspection, Situation::Error8Once, SalesNotZero, 0},

    {Writer::LockedArticles, Situation::Plain, Success, 0},
    {Writer::LockedArticles, Situation::StalePending, Success, 0},
    {Writer::LockedArticles, Situation::StaleThenTimeout, Unknown, 0},
    {Writer::LockedArticles, Situation::DeviceError, TimeChangeRefused, 0},
    {Writer::LockedArticles, Situation::Error8Once, SalesNotZero, 0},
};

// The daily report of the date the writers are given; never today's, so the test does not depend on it.
const QByteArray DailyReport = "1;30;01;02#r";

class WriterStatusWait : public EmulatorLinkTest {
protected:
    WriterStatusWait()
    {
        header = THeaderLines::CreateUnbound(42);
        header->Items(0)->AddField(QStringLiteral("Sklep"), TInformationType::Name);
        for (int i = 0; i < TTaxRates::Count; ++i)
            rates[QChar('A' + i)] = 1000 + i * 100;    // not the device's rates, which would give 1020
        image = QImage(64, 20, QImage::Format_ARGB32); // three chunks
        image.fill(0xFF000000);
        inspection.SetServicemanID(QStringLiteral("123456"));
    }

    std::unique_ptr<TFiscalPrinterDataReader> make(Writer w)
    {
        switch (w) {
        case Writer::Clock: {
            auto clock = std::make_unique<TFiscalPrinterDateTimeWriter>(&link);
            clock->SetDateTime(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)));
            return clock;
        }
        case Writer::Header:
            return std::make_unique<TFiscalPrinterHeaderWriter>(&link, header.get());
        case Writer::TaxRates:
            return std::make_unique<TFiscalPrinterTaxRatesWriter>(&link, &rates);
        case Writer::Graphic:
            return std::make_unique<TFiscalPrinterGraphicWriter>(&link, &image, 0);
        case Writer::Inspection:
            return std::make_unique<TFiscalPrinterServiceInspectionWriter>(&link, &inspection, true);
        case Writer::LockedArticles:
            return std::make_unique<TFiscalPrinterLockedArticlesReportWriter>(&link);
        }
        return nullptr;
    }

    void arrange(const Row &row)
    {
        const QByteArray command = infoOf(row.writer).command;
        // The code a stale pending error has is the one the writer would wrongly act on.
        const int staleCode = row.writer == Writer::Graphic ? 1076 : 8;
        emu.withState([&](EmulatorState &s) {
            s.dailyReportCommands.append(command);
            switch (row.situation) {
            case Situation::StaleThenTimeout:
                s.busyAfter = command;
                s.busyEnqQueries = -1;
                [[fallthrough]];
            case Situation::StalePending:
                s.lastCommandOK = false;
                s.lastError = staleCode;
                break;
            case Situation::Error8Once:
                s.dailyReportRequired = EmulatorState::DailyReport::Once;
                break;
            case Situation::Error8Twice:
                s.dailyReportRequired = EmulatorState::DailyReport::Always;
                break;
            case Situation::Programmed1076Once:
            case Situation::Programmed1076Twice:
                s.graphics[0] = "0001000100";
                break;
            default:
                break;
            }
        });
        if (row.situation == Situation::DeviceError)
            emu.addFault(EmulatorFault::deviceError(command, 10, 1));
        if (row.situation == Situation::Programmed1076Twice)
            emu.addFault(EmulatorFault::deviceError("0;0;0^f", 1076, 2)); // before the delete and after it
    }

    std::unique_ptr<THeaderLines> header;
    TTaxRates rates;
    QImage image;
    TServiceInspection inspection;
};

} // namespace

TEST_F(WriterStatusWait, EachWriterActsOnlyOnItsOwnRound)
{
    for (const Row &row : Rows) {
        SCOPED_TRACE(std::string(infoOf(row.writer).name) + ", " + nameOf(row.situation));
        emu.withState([](EmulatorState &s) { s = EmulatorState(); });
        emu.clearFaults();
        emu.clearTranscript();
        arrange(row);

        std::unique_ptr<TFiscalPrinterDataReader> writer = make(row.writer);
        writer->SetDailyReportDate(QDate(2030, 1, 2));
        // A short link time-out and status-wait limit, so that a wait that runs out ends within a second.
        writer->SetTimeout(150);
        writer->SetStatusWaitLimit(200);
        QString error;
        try {
            EXPECT_TRUE(writer->Execute());
        } catch (const EFiscalPrinterError &e) {
            error = e.Message();
        }
        if (row.error.isEmpty())
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        else
            EXPECT_TRUE(error.contains(row.error)) << error.toStdString();

        const QList<QByteArray> sent = commands();
        int reports = 0, anyReports = 0, deletes = 0;
        for (const QByteArray &c : sent) {
            reports += c == DailyReport;
            anyReports += c.endsWith("#r");
            deletes += c.startsWith("1;0;0^f");
        }
        EXPECT_EQ(reports, row.dailyReports);
        EXPECT_EQ(anyReports, row.dailyReports) << "a daily report with another date";
        EXPECT_EQ(deletes, row.deletes);
        link.Close();
        link.Open();
    }
}

// The status-wait limit is the writer's own: a device that stays busy ends the wait after it, with the
// unknown error and nothing else sent.
TEST_F(WriterStatusWait, TheStatusWaitLimitEndsABusyDevicesWait)
{
    emu.withState([](EmulatorState &s) { s.busyAfter = "$c"; });
    TFiscalPrinterDateTimeWriter writer(&link);
    EXPECT_EQ(writer.StatusWaitLimit(), 60000);
    writer.SetDateTime(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)));
    writer.SetTimeout(100);
    writer.SetStatusWaitLimit(1500);
    QElapsedTimer clock;
    clock.start();
    try {
        writer.Execute();
        FAIL() << "no error";
    } catch (const EFiscalPrinterError &e) {
        EXPECT_TRUE(e.Message().contains(Unknown)) << e.what();
    }
    // Rounds of 100 ms for the ENQ and 500 ms of pause until more than 1.5 s have passed.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(commands(), (QList<QByteArray>{"1#e", "30;01;02;03;04;05$c"}));
}
