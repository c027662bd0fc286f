// Dates from a device, a file or the binary stream are taken as written: a local time zone with daylight
// saving must neither move nor refuse them. This program runs in the Polish zone, set before anything reads
// the zone, in which 2024-03-31 02:30 does not exist as a local time (the clocks jump from 02:00 to 03:00).
#include "Common.Conversions.h"
#include "Device.Info.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.DateTime.Reader.h"
#include "FiscalPrinter.ServiceInspectionDate.Reader.h"
#include "TestSupport.h"
#include "test_DeviceInfoFixture.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Runs before main, so before Qt or the C library look at the zone.
const bool ZoneSet = [] {
    ::setenv("TZ", "Europe/Warsaw", 1);
    ::tzset();
    return true;
}();

const QDate GapDay(2024, 3, 31);
const QTime GapTime(2, 30);
const QString GapText = QStringLiteral("2024-03-31 02:30:00");

void ExpectGapDateTime(const QDateTime &Value)
{
    ASSERT_TRUE(Value.isValid());
    EXPECT_EQ(Value.date(), GapDay);
    EXPECT_EQ(Value.time(), GapTime);
    EXPECT_EQ(TConverter::DateTimeToStr(Value, false, true), GapText);
}

} // namespace

TEST(ZoneFreeDates, TheZoneIsInForceAndSkipsTheHour)
{
    ASSERT_TRUE(ZoneSet);
    // A local date-time cannot hold the skipped hour: this is what the program must not use for dates.
    const QDateTime local(GapDay, GapTime);
    EXPECT_FALSE(local.isValid() && local.time() == GapTime)
        << "the test does not run in a zone with daylight saving";
    EXPECT_EQ(QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
}

TEST(ZoneFreeDates, TextsParseAndPrintAsWritten)
{
    ExpectGapDateTime(TConverter::StrToDateTime(GapText));
    const QDateTime withMs = TConverter::StrToDateTime(QStringLiteral("2024-03-31 02:30:00,250"));
    EXPECT_EQ(TConverter::DateTimeToStr(withMs, true, true), QStringLiteral("2024-03-31 02:30:00,250"));
    // The hour repeated in October keeps the time written as well.
    EXPECT_EQ(TConverter::DateTimeToStr(TConverter::StrToDateTime(QStringLiteral("2024-10-27 02:30:00")),
                                        false, true),
              QStringLiteral("2024-10-27 02:30:00"));
    ExpectGapDateTime(TConverter::DateTimeOf(GapDay, GapTime));
    // Day zero is still the unknown date-time.
    EXPECT_EQ(TConverter::DateTimeToStr(TConverter::StrToDateTime(QStringLiteral("1899-12-30 00:00:00")),
                                        false, true),
              QString());
}

TEST(ZoneFreeDates, AnswerFieldsAndAnswerParsersKeepTheSkippedHour)
{
    const QByteArray answer = "x/" + GapText.toLatin1() + "/";
    StrToken(&answer, "/");
    ExpectGapDateTime(ExtractDateTime(answer, "/"));

    TFiscalPrinterDateTimeReader clock(nullptr);
    clock.SetCheckCRC(false); // the clock's answer carries no check characters
    clock.ParseResponse("\x1bP1#C24;3;31;2;30;0\x1b\\");
    ExpectGapDateTime(clock.DateTime());

    // A date without time, read on the day the zone changes, stays that day at midnight.
    TFiscalPrinterServiceInspectionDateReader inspection(nullptr);
    QByteArray data = "1^t24/3/31/+48 1\r";
    inspection.ParseResponse("\x1bP" + data + inspection.GetCRC(data) + "\x1b\\");
    EXPECT_EQ(inspection.ServiceInspectionDate().date(), GapDay);
    EXPECT_EQ(inspection.ServiceInspectionDate().time(), QTime(0, 0));
}

TEST(ZoneFreeDates, DeviceInformationRoundTripsThroughTheIniSectionAndTheStream)
{
    TDeviceInfo source;
    deviceinfo_fixture::Fill(source);
    source.SetDataICzas(TConverter::StrToDateTime(GapText));
    source.SetDataFiskalizacji(TConverter::DateTimeOf(GapDay, QTime(2, 0)));

    QTemporaryDir dir;
    source.SaveTo(dir.path());
    const QByteArray raw = testsupport::readFile(QDir(dir.path()).filePath(DEVICE_INFO_FILE));
    EXPECT_TRUE(raw.contains("\r\nDataICzas=2024-03-31 02:30:00\r\n")) << raw.constData();
    EXPECT_TRUE(raw.contains("\r\nDataFiskalizacji=2024-03-31 02:00:00\r\n"));
    TDeviceInfo fromIni;
    fromIni.LoadFrom(dir.path());
    ExpectGapDateTime(fromIni.DataICzas());
    fromIni.SetFunkcjeUrzadzenia(source.FunkcjeUrzadzenia()); // not kept in the file
    EXPECT_EQ(deviceinfo_fixture::StreamOf(fromIni), deviceinfo_fixture::StreamOf(source));

    QByteArray bytes = deviceinfo_fixture::StreamOf(source);
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TDeviceInfo fromStream;
    fromStream.LoadFrom(buffer);
    ExpectGapDateTime(fromStream.DataICzas());
    EXPECT_EQ(TConverter::DateTimeToStr(fromStream.DataFiskalizacji(), false, true),
              QStringLiteral("2024-03-31 02:00:00"));
    EXPECT_EQ(deviceinfo_fixture::StreamOf(fromStream), bytes);
}
