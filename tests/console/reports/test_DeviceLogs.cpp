// The event, JPK and configuration-change read-outs and the last daily report: their packets, the date
// conversion of the change log, the decoders as tables of answers, and the rate texts in two locales.
#include "../programming/ProgrammingTestSupport.h"
#include "Common.Conversions.h"
#include "DateTimeSelector.h"
#include "FrameDeviceLogs.h"

#include <gtest/gtest.h>

using namespace console;

namespace {

// Turns the expected texts into the same byte form the decoders write, so the lists can be
// compared whole.
QList<QByteArray> DeviceLogsLines(const QStringList &Utf8)
{
    QList<QByteArray> out;
    for (const QString &line : Utf8)
        out.append(ToBytes(line));
    return out;
}

// Takes the three read-outs in turn. Build gives the packet that opens a read-out and BuildRequest
// the one that asks for data; for JPK the phase number in the state selects the form.
TEST(DeviceLogsPackets, EventsJPKAndChangesAsTyped)
{
    // Events: dates only, whatever time the selectors hold; numbers as typed.
    TFrameState e = InitialState(TEventsFrameSpec);
    EXPECT_TRUE(e["FromDate"].Visible);
    EXPECT_FALSE(e["FromNumber"].Visible);
    e["FromDate"].Date = EncodeDateTime(QDate(2023, 1, 1), QTime(13, 45, 10));
    e["ToDate"].Date = EncodeDateTime(QDate(2023, 12, 31), QTime(23, 59));
    // The times 13:45:10 and 23:59 leave no trace in the packet.
    EXPECT_EQ(TEventsFrameSpec.Build(e, {}), TPackets{"10$o2023-01-01\r2023-12-31\r"});
    // The other range type swaps the visible fields and the command number, 10 for dates and 11
    // for record numbers.
    progtest::Choose(TEventsFrameSpec, e, "RangeType", 1);
    EXPECT_TRUE(e["ToNumber"].Visible);
    EXPECT_FALSE(e["ToDate"].Visible);
    EXPECT_EQ(TEventsFrameSpec.Build(e, {}), TPackets{"11$o0/10000/"});
    e["FromNumber"].Text = "50";
    e["ToNumber"].Text = "7";
    EXPECT_EQ(TEventsFrameSpec.Build(e, {}), TPackets{"11$o50/7/"}) << "a reversed range goes out unchanged";
    // The request for a record is the same whatever the range was.
    EXPECT_EQ(TEventsFrameSpec.BuildRequest(e, {}), TPackets{"12$o"});

    // JPK: the mask of the checked documents, 0 too, and the identifier in every request.
    TFrameState j = InitialState(TReadJPKFrameSpec);
    // The phase is set by hand here. Phase 1 sends the leading 0 and phase 2 the leading 1; the
    // rest of the packet is built alike.
    j.Ints[RequestPhaseField] = 1;
    EXPECT_EQ(TReadJPKFrameSpec.BuildRequest(j, {}), TPackets{"0@PMI/0/0/0/"});
    TReadJPKFrameSpec.React(j, "SelectAll");
    // Nine documents, one bit each: 2^9 - 1 = 511.
    EXPECT_EQ(TReadJPKFrameSpec.BuildRequest(j, {}), TPackets{"0@PMI/0/0/511/"});
    j.Ints[RequestPhaseField] = 2;
    EXPECT_EQ(TReadJPKFrameSpec.BuildRequest(j, {}), TPackets{"1@PMI/0/0/511/"});
    TReadJPKFrameSpec.React(j, "SelectNone");
    // Entries 3 and 8 give 2^3 + 2^8 = 8 + 256 = 264.
    j["Documents"].Checks[3] = true;
    j["Documents"].Checks[8] = true;
    j["FromJPKId"].Text = "JPK7";
    j["UseIDZ"].Checked = true;
    EXPECT_EQ(TReadJPKFrameSpec.BuildRequest(j, {}), TPackets{"1@PMIJPK7/1/0/264/"});

    // Changes: the edits' dates converted part by part.
    TFrameState c = InitialState(TConfigurationChangesFrameSpec);
    c["FromDateTime"].Text = "2023-01-01 00:00:00";
    c["ToDateTime"].Text = "2023-12-31 23:59:59";
    EXPECT_EQ(TConfigurationChangesFrameSpec.Build(c, {}),
              TPackets{"0;23;01;01;00;00;00;23;12;31;23;59;59?rc"});
    EXPECT_EQ(TConfigurationChangesFrameSpec.BuildRequest(c, {}), TPackets{"1?rc"});
}

TEST(DeviceLogsPackets, TheChangeLogDatesAndTheirDefaults)
{
    struct Case {
        QByteArray Text, Fields;
    };
    // Splits the text without checking it. The year keeps its last two characters, so 2023, 12023
    // and 23 all give 23. The other parts go out as typed, unpadded and even when not numeric, and
    // a missing part leaves an empty field, so there are six fields in every case.
    const Case cases[] = {
        {"2023-01-01 00:00:00", "23;01;01;00;00;00"},
        {"2023-1-5 7:03:00", "23;1;5;7;03;00"},
        {"2023-01-01", "23;01;01;;;"},
        {"23-01-01 10:11:12", "23;01;01;10;11;12"},
        {"12023-xx-1 1:2", "23;xx;1;1;2;"},
        {"", ";;;;;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(devicelogs::ChangeLogDate(c.Text), c.Fields) << c.Text.constData();

    // The start date is 365 days back, not the same day a year ago. With 29 February 2024 in
    // between, 1 March 2024 leads to 2 March 2023, which is why this day is used.
    SetBuildClock([] { return QDateTime(QDate(2024, 3, 1), QTime(12, 0)); });
    const TFrameState s = InitialState(TConfigurationChangesFrameSpec);
    // Takes the fixed clock away once the state is built, so that it does not reach the tests
    // after this one.
    SetBuildClock(nullptr);
    EXPECT_EQ(s.Text("FromDateTime"), "2023-03-02 00:00:00");
    EXPECT_EQ(s.Text("ToDateTime"), "2024-03-01 23:59:59");
}

// An answer holds the record number, type, data size and data. Lines and read state are checked
// together, because the state is what tells whether the reading goes on.
TEST(DeviceLogsDecoders, EventAnswers)
{
    struct Case {
        QByteArray Answer;
        QStringList Lines;
        int ReadState;
    };
    // Record number 0 ends the reading. The types 5, 60 and -1 have no name: the record is still
    // written out, but the state becomes rsStop. Type 59 is known and lets it continue.
    const Case cases[] = {
        {"40#X0/0/0/\r", {"KONIEC ODCZYTU"}, rsEnd},
        {"40#X7/1/3/ABC\r", {"Rekord nr 7. Raport dobowy", "  Rozmiar danych: 3", "  Dane: ABC"}, rsContinue},
        {"40#X8/59/0/\r", {"Rekord nr 8. Tablica stawek ulg", "  Rozmiar danych: 0", "  Dane: "}, rsContinue},
        {"40#X9/5/2/FF\r",
         {"Rekord nr 9. Nieznany typ rekordu", "  Rozmiar danych: 2", "  Dane: FF"},
         rsStop},
        {"40#X10/60/1/0\r",
         {"Rekord nr 10. Nieznany typ rekordu", "  Rozmiar danych: 1", "  Dane: 0"},
         rsStop},
        {"40#X11/-1/1/0\r",
         {"Rekord nr 11. Nieznany typ rekordu", "  Rozmiar danych: 1", "  Dane: 0"},
         rsStop},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(TEventsFrameSpec);
        TEventsFrameSpec.Parse(s, progtest::Framed(c.Answer));
        EXPECT_EQ(s["Events"].Lines, DeviceLogsLines(c.Lines)) << c.Answer.constData();
        EXPECT_EQ(s.Ints.value(ReadStateField), c.ReadState) << c.Answer.constData();
    }
    // The first answer is of another form and the second has a size that is no number; both must
    // throw and not count as the end of the log.
    for (const QByteArray &bad : {QByteArray("1#E"), QByteArray("40#X1/1/x/AB\r")}) {
        TFrameState s = InitialState(TEventsFrameSpec);
        EXPECT_THROW(TEventsFrameSpec.Parse(s, progtest::Framed(bad)), EConvertError) << bad.constData();
    }
    EXPECT_EQ(devicelogs::EventKindName(34), "Zanik zasilania");
}

TEST(DeviceLogsDecoders, JPKPortionsAndChangeEntries)
{
    struct JPKCase {
        QByteArray Portion;
        QStringList Lines;
        int ReadState;
    };
    // The fields are the state, type, size, position, JPK_ID, IDZ and data. State 0 continues, 1
    // is the last portion and 9 an error that ends the reading; 5 gets no headline and continues.
    // An empty identifier or empty data adds no line.
    const JPKCase portions[] = {
        {"0/2/100/0/J1\rZ1\rDATA\r",
         {"Odebrano 100 bajtów od pozycji 0:", "  Typ dokumntu: 2", "  JPK_ID: J1", "  IDZ: Z1",
          "  Dane: DATA"},
         rsContinue},
        {"1/32/7/100/\r\r\r",
         {"Odebrano ostatnią porcję 7 bajtów od pozycji 100:", "  Typ dokumntu: 32"},
         rsEnd},
        {"9/0/0/0/\r\r\r", {"Podczas odbierania danych wystąpił błąd.", "  Typ dokumntu: 0"}, rsEnd},
        {"5/4/1/1/\r\rX\r", {"  Typ dokumntu: 4", "  Dane: X"}, rsContinue},
    };
    for (const JPKCase &c : portions) {
        TFrameState s = InitialState(TReadJPKFrameSpec);
        TReadJPKFrameSpec.Parse(s, progtest::Framed("@PMD" + c.Portion));
        EXPECT_EQ(s["Data"].Lines, DeviceLogsLines(c.Lines)) << c.Portion.constData();
        EXPECT_EQ(s.Ints.value(ReadStateField), c.ReadState) << c.Portion.constData();
    }
    TFrameState j = InitialState(TReadJPKFrameSpec);
    EXPECT_THROW(TReadJPKFrameSpec.Parse(j, progtest::Framed("@PMD0/x/1/1/\r\r\r")), EConvertError);

    struct ChangeCase {
        QByteArray Answer;
        QStringList Lines;
        int ReadState;
    };
    // State 1 carries an entry, closed by an empty line that parts it from the next. State 0 ends
    // the log, and any other value tried here, a letter included, stops it with nothing written.
    const ChangeCase changes[] = {
        {"1@rc12/3/2024-01-02 10:00\rNagłówek\rstary\rnowy\r",
         {"Numer: 12, Typ: 3, Data: 2024-01-02 10:00", "Opis: Nagłówek", "Wartość poprzednia: stary",
          "Wartość po zmianie: nowy", ""},
         rsContinue},
        {"0@rc", {}, rsEnd},
        {"7@rc1/2/3\r", {}, rsStop},
        {"x@rc1/2/3\r", {}, rsStop},
    };
    for (const ChangeCase &c : changes) {
        TFrameState s = InitialState(TConfigurationChangesFrameSpec);
        // The literals are UTF-8, so they are converted before framing; otherwise the Polish
        // letters would not match the expected lines.
        TConfigurationChangesFrameSpec.Parse(s, progtest::Framed(ToBytes(QString::fromUtf8(c.Answer))));
        EXPECT_EQ(s["Data"].Lines, DeviceLogsLines(c.Lines)) << c.Answer.constData();
        EXPECT_EQ(s.Ints.value(ReadStateField), c.ReadState) << c.Answer.constData();
    }
}

// Checks the rate texts first, then both layouts of the report with an answer whose values show
// their own position.
TEST(DeviceLogsDecoders, LastDailyReportRatesAndLayouts)
{
    struct RateCase {
        QByteArray Value, Text;
    };
    // The markers are compared as numbers, since 99.990 counts as 99.99. Text that is no number,
    // or empty, just gets the percent sign.
    const RateCase rates[] = {
        {"23.00", "23.00%"}, {"99.99", "nieużywana"}, {"99.990", "nieużywana"},
        {"98.99", "ZW"},     {"abc", "abc%"},         {"", "%"},
    };
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        for (const RateCase &c : rates)
            EXPECT_EQ(devicelogs::RateText(c.Value), ToBytes(QString::fromUtf8(c.Text)))
                << locale << " " << c.Value.constData();
    }

    // The answer's fields numbered, the rates "23.00" and the CR fields where the table has them.
    auto answer = [](int Fields) {
        QByteArray a = "101#XU1\rD2\r";
        for (int i = 3; i <= Fields - 10; ++i)
            a += QByteArray::number(i) + "/";
        for (int i = 0; i < 7; ++i)
            a += i == 6 ? "99.99/" : "23.00/";
        a += "PLN\rF1\rF2\r";
        return a;
    };
    for (const int version : {0, 1}) {
        TFrameState s = InitialState(TReadLastDailyReportFrameSpec);
        progtest::Choose(TReadLastDailyReportFrameSpec, s, "CommandVersion", version);
        s["Info"].Lines = {"old"};
        EXPECT_EQ(TReadLastDailyReportFrameSpec.BuildRequest(s, {}),
                  TPackets{version == 1 ? QByteArray("102#s") : QByteArray("101#s")});
        EXPECT_TRUE(s["Info"].Lines.isEmpty()) << "cleared when the request is built";
        // The newer command has eight more fields, all of them before the rates, so the rates and
        // the closing fields are counted from the end.
        const int fields = version == 1 ? 57 : 49;
        TReadLastDailyReportFrameSpec.Parse(s, progtest::Framed(answer(fields)));
        const QList<QByteArray> &lines = s["Info"].Lines;
        // Every check below reads a line by index, so a wrong count has to stop the test here.
        ASSERT_EQ(lines.size(), fields) << version;
        EXPECT_EQ(lines[0], "Numer unikatowy: U1");
        EXPECT_EQ(lines[3], "Brutto A: 4");
        EXPECT_EQ(lines[31], ToBytes(QStringLiteral("Suma opłat dla paragonów aptecznych: 32")));
        // Index 32 is where the two layouts are seen to part: the same value 33 gets a different
        // caption in each version.
        EXPECT_EQ(lines[32], ToBytes(version == 1 ? QStringLiteral("Opłata A dla faktur aptecznych: 33")
                                                  : QStringLiteral("Ilość wycen: 33")));
        EXPECT_EQ(lines[fields - 10], "PTU A: 23.00%");
        EXPECT_EQ(lines[fields - 4], ToBytes(QStringLiteral("PTU G: nieużywana")));
        EXPECT_EQ(lines[fields - 3], "Waluta: PLN");
        EXPECT_EQ(lines[fields - 1], ToBytes(QStringLiteral("Data i czas ostatniej sprzedaży: F2")));
    }
}

} // namespace
