/*
 * Checks the binary form in which TDeviceInfo is written to and read from a QIODevice, and what a
 * read does with cut, altered or chunked bytes. The usual path is to fill a record, turn it into
 * bytes with StreamOf, possibly patch them at a known offset, and load them into a second record.
 * Records are compared by streaming them again, so equal bytes stand for equal contents. The
 * numeric offsets hold for a record whose strings are all empty; each UTF-16 unit of a string
 * moves the later fields by two bytes.
 */
#include "ChunkedStream.h"
#include "Device.Info.h"
#include "test_DeviceInfoFixture.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <bit>
#include <gtest/gtest.h>

using namespace deviceinfo_fixture;

namespace {

// Strings make the stream vary in length, so with all of them empty each field sits at a constant
// offset that tests can patch or check.
TDeviceInfo EmptyStringsRecord()
{
    TDeviceInfo d;
    Fill(d, true);
    return d;
}

// Exceptions from LoadFrom pass through to the caller, which the EXPECT_THROW checks rely on. A
// failed ASSERT here ends only this helper, not the test that called it.
void LoadBytes(TDeviceInfo &d, const QByteArray &bytes)
{
    // QBuffer needs a pointer to a non-const array, and the copy is declared first so that it
    // outlives the buffer.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    d.LoadFrom(buffer);
}

// Reads at any offset, since qFromLittleEndian on a raw pointer needs no alignment. The caller
// must keep offset plus sizeof(T) within the array, which is why the layout test asserts the size
// first.
template <typename T> T At(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

TEST(DeviceInfoStream, RecordWithEmptyStringsIs490BytesAndReadsBackEqual)
{
    const TDeviceInfo source = EmptyStringsRecord();
    const QByteArray bytes = StreamOf(source);
    ASSERT_EQ(bytes.size(), 490);

    // A count of 0 leaves the field as it was, so the target's strings must be empty to compare.
    TDeviceInfo target;
    using StringSetter = void (TDeviceInfo::*)(QString);
    // Clearing goes through the public setters because a new TDeviceInfo starts with non-empty
    // default strings. Each of these 17 strings takes a four-byte count even when empty, so 68 of
    // the 490 bytes are zero counts. A new string field must be added here, or its default would
    // survive the load and break the comparison.
    const StringSetter strings[] = {
        &TDeviceInfo::SetNazwaUrzadzenia,
        &TDeviceInfo::SetWersjaProgramu,
        &TDeviceInfo::SetWersjaModuluDrukujacego,
        &TDeviceInfo::SetNazwaSystemu,
        &TDeviceInfo::SetWersjaSystemu,
        &TDeviceInfo::SetNumerUnikatowy,
        &TDeviceInfo::SetNumerNIP,
        &TDeviceInfo::SetNazwaBiezacejWaluty,
        &TDeviceInfo::SetPortKomunikacyjny,
        &TDeviceInfo::SetEtykietaPamieciChronionej,
        &TDeviceInfo::SetNumerSeryjny,
        &TDeviceInfo::SetAdresMAC,
        &TDeviceInfo::SetAdresSerweraCPD,
        &TDeviceInfo::SetNumerEwidencyjny,
        &TDeviceInfo::SetIdentyfikatorPamieciChronionej,
        &TDeviceInfo::SetAdresSerweraEDokumentow,
        &TDeviceInfo::SetKluczEDokumentow,
    };
    ASSERT_EQ(std::size(strings), 17u);
    for (StringSetter setter : strings)
        (target.*setter)(QString());
    LoadBytes(target, bytes);
    EXPECT_EQ(StreamOf(target), bytes);
}

TEST(DeviceInfoStream, LayoutIsLittleEndianInTheFieldOrder)
{
    TDeviceInfo d = EmptyStringsRecord();
    // The value does not fit in 32 bits, so a field written or read too narrow would show up as a
    // different number.
    d.SetOstatniJPKID(5000000000LL);
    // Two UTF-16 units: the count 2 is followed by 017B and 0031, low byte first. That adds four
    // bytes to the empty form, 490 + 4 = 494.
    d.SetNazwaUrzadzenia(QStringLiteral("Ż1"));
    const QByteArray bytes = StreamOf(d);
    ASSERT_EQ(bytes.size(), 494);
    const qsizetype s = 4; // the one non-empty string shifts everything after it

    // The two one-byte enums come before the first string, so they are read without the shift.
    EXPECT_EQ(quint8(bytes[0]), quint8(TRodzajProtokolu::ProtokolQLM));
    EXPECT_EQ(quint8(bytes[1]), quint8(TTypUrzadzenia::TypDrukarka));
    EXPECT_EQ(bytes.mid(2, 8), QByteArray::fromHex("020000007b013100"));
    EXPECT_EQ(At<qint32>(bytes, 14 + s), 56); // IloscZnakowWLiniiMax
    EXPECT_EQ(quint8(bytes[26 + s]), quint8(TRodzajCzcionki::CzcionkaPowiekszona));
    EXPECT_EQ(quint8(bytes[45 + s]), quint8(TTrybDzialania::TrybFiskalny));
    EXPECT_EQ(At<quint64>(bytes, 94 + s), std::bit_cast<quint64>(44927.5)); // DataFiskalizacji
    EXPECT_EQ(quint8(bytes[162 + s]), quint8(TOpcjeProducenta::OpcjeApteczne));
    // The set is stored as a bit mask in one byte: 10 is 2 + 8, bits 1 and 3.
    EXPECT_EQ(quint8(bytes[163 + s]), 10);               // {Standard, Biletowe}
    EXPECT_EQ(At<qint64>(bytes, 180 + s), 5000000000LL); // OstatniJPKID
    EXPECT_EQ(At<qint32>(bytes, 248 + s), 2300);         // StawkaPTU A
    // Rates are consecutive four-byte integers, so G, the seventh, lies 6 * 4 = 24 bytes after A
    // at 248.
    EXPECT_EQ(At<qint32>(bytes, 272 + s), 550);          // StawkaPTU G
    EXPECT_EQ(At<qint64>(bytes, 304 + s), 100000);       // Totalizer A
    EXPECT_EQ(At<qint64>(bytes, 360 + s), 98765);        // GotowkaWKasie
    EXPECT_EQ(At<qint32>(bytes, 448 + s), 7);            // WysylaneTypyEDokumentow
    EXPECT_EQ(quint8(bytes[471 + s]), quint8(TStanUslugiQuelApi::QuelApiAktywny));
    EXPECT_EQ(At<qint32>(bytes, 486 + s), 60); // the last field

    // Starting from an empty name and another JPK number source ensures the values checked below
    // can come from the loaded bytes.
    TDeviceInfo back = EmptyStringsRecord();
    LoadBytes(back, bytes);
    EXPECT_EQ(back.OstatniJPKID(), 5000000000LL);
    EXPECT_EQ(back.NazwaUrzadzenia(), QStringLiteral("Ż1"));
}

// Two records are written back to back after a four-byte prefix. The second one can be read only
// if the first load consumes exactly its own bytes, neither seeking to the start nor reading
// ahead.
TEST(DeviceInfoStream, FullRecordRoundTripsAndReadsAtTheCurrentPosition)
{
    TDeviceInfo source;
    Fill(source);
    source.SetOstatniWyslanyJPKID(-9000000000LL);
    QByteArray bytes("HEAD");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    // Opening the buffer leaves the position at 0, so without this seek the first save would
    // overwrite HEAD.
    buffer.seek(4);
    source.SaveTo(buffer);
    source.SaveTo(buffer);

    buffer.seek(4);
    TDeviceInfo first, second;
    first.LoadFrom(buffer);
    second.LoadFrom(buffer);
    EXPECT_TRUE(buffer.atEnd());
    EXPECT_EQ(StreamOf(first), StreamOf(source));
    EXPECT_EQ(StreamOf(second), StreamOf(source));
    EXPECT_EQ(second.OstatniWyslanyJPKID(), -9000000000LL);
    EXPECT_TRUE(bytes.startsWith("HEAD"));
}

// The day count is patched straight into the stream. The record is then also saved to a folder and
// loaded again, because a date that the stream accepts must not produce a file that can no longer
// be read.
TEST(DeviceInfoStream, DayCountsOutsideFourDigitYearsReadAsUnknownAndTheFileStaysReadable)
{
    struct Case {
        double days;
        QDate date; // null: unknown
    } cases[] = {
        {3000000.0, QDate()},             // year 10113
        {-700000.5, QDate()},             // before year 1
        {9999999.0, QDate()},             // the largest count taken at all
        {2958465.5, QDate(9999, 12, 31)}, // the last day with a four-digit year
        {-693593.0, QDate(1, 1, 1)},      // the first one
    };
    for (const Case &c : cases) {
        QByteArray bytes = StreamOf(EmptyStringsRecord());
        // Offset 94 is valid without a shift because all the strings of this record are empty.
        qToLittleEndian(std::bit_cast<quint64>(c.days), bytes.data() + 94); // DataFiskalizacji
        TDeviceInfo read = EmptyStringsRecord();
        LoadBytes(read, bytes);
        EXPECT_EQ(read.DataFiskalizacji().date(), c.date) << c.days;

        QTemporaryDir dir;
        read.SaveTo(dir.path());
        TDeviceInfo back;
        ASSERT_NO_THROW(back.LoadFrom(dir.path())) << c.days;
        EXPECT_EQ(back.DataFiskalizacji().date(), c.date) << c.days;
    }
}

// FMInfo is shared by all records, so a name changed through one record is visible everywhere. The
// last setter call asks for TrybFiskalny; loading then turns the record to TrybNiefiskalny, yet
// kind 17 must keep its fiscal wording.
TEST(DeviceInfoStream, ReadingTheStreamDoesNotRenameRecordKinds)
{
    TDeviceInfo source;
    source.SetTrybDzialania(TTrybDzialania::TrybNiefiskalny);
    const QByteArray bytes = StreamOf(source);
    TDeviceInfo other;
    other.SetTrybDzialania(TTrybDzialania::TrybFiskalny);
    LoadBytes(other, bytes);
    EXPECT_EQ(other.TrybDzialania(), TTrybDzialania::TrybNiefiskalny);
    EXPECT_EQ(FMInfo->GetByID(17)->Name(), QStringLiteral("Rozpoczęcie trybu fiskalnego"));
}

TEST(DeviceInfoStream, EveryTruncationRaisesTheReadErrorAndKeepsWhatWasRead)
{
    TDeviceInfo source;
    Fill(source);
    const QByteArray bytes = StreamOf(source);
    // Each shorter length is tried, from an empty stream to one missing only its last byte, so the
    // cut falls inside every field as well as between fields.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        TDeviceInfo target;
        EXPECT_THROW(LoadBytes(target, bytes.left(length)), EDeviceInfoStreamReadError) << length;
        // The last field takes four bytes and is incomplete here, while the limit before it has
        // already been stored and is not rolled back.
        if (length == bytes.size() - 1) { // everything but the last byte was read
            EXPECT_EQ(target.LimitPobranTokenaQuelApi(), 10);
        }
    }
    // FAIL is reached only when the load does not throw. The text is checked as well because it is
    // part of what the exception carries to its catcher.
    try {
        TDeviceInfo target;
        LoadBytes(target, bytes.left(10));
        FAIL();
    } catch (const EDeviceInfoStreamReadError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Podczas odczytu informacji o urządzeniu wystąpił błąd."));
    }
}

// A count is in UTF-16 units, so the bytes needed are twice the count. A failed read must leave
// the field at its default, and a count of 0 or less must consume nothing, so that the fields
// after it stay aligned.
TEST(DeviceInfoStream, StringCountsBeyondTheStreamFailAndCountsBelowOneCarryNothing)
{
    const QByteArray good = StreamOf(EmptyStringsRecord());
    // The first string's count sits at offset 2.
    auto withFirstCount = [&good](qint32 count) {
        QByteArray bytes = good;
        qToLittleEndian(count, bytes.data() + 2);
        return bytes;
    };

    // Doubled in 32 bits, the first two counts would wrap to -2 and to the lowest integer, and so
    // could pass a size check. The third is 245 units or 490 bytes, more than the 484 left after
    // the count.
    for (qint32 count : {0x7FFFFFFF, 0x40000000, 488 / 2 + 1}) {
        TDeviceInfo target;
        EXPECT_THROW(LoadBytes(target, withFirstCount(count)), EDeviceInfoStreamReadError) << count;
        EXPECT_EQ(target.NazwaUrzadzenia(), DEVICE_INFO_DEFAULT_STRING) << count;
    }
    // The lowest int is written as a subtraction because 2147483648 does not fit in an int
    // literal.
    for (qint32 count : {0, -1, -2147483647 - 1}) {
        TDeviceInfo target;
        LoadBytes(target, withFirstCount(count));
        EXPECT_EQ(target.NazwaUrzadzenia(), DEVICE_INFO_DEFAULT_STRING) << count;
        // The last field still reads as 60, which shows that no bytes were skipped for the string.
        EXPECT_EQ(target.CzasDlaLimituPobranTokenaQuelApi(), 60) << count;
    }
}

TEST(DeviceInfoStream, SequentialStreamInChunksReadsWholeAndShortOneFails)
{
    TDeviceInfo source;
    Fill(source);
    const QByteArray bytes = StreamOf(source);
    // Chunks of 1, 3 and 7 bytes are smaller than an eight-byte field, so a read that returns less
    // than asked must be continued, not treated as the end.
    for (qint64 chunk : {1, 3, 7, 4096}) {
        TChunkedStream stream(bytes, chunk);
        TDeviceInfo target;
        ASSERT_NO_THROW(target.LoadFrom(stream)) << chunk;
        EXPECT_EQ(StreamOf(target), bytes) << chunk;
    }
    // A length of 5 ends inside the first string's count, which occupies bytes 2 to 5. The casts
    // give the braced list a single element type.
    for (qsizetype length : {qsizetype(0), qsizetype(5), bytes.size() / 2, bytes.size() - 1}) {
        TChunkedStream stream(bytes.left(length), 3);
        TDeviceInfo target;
        EXPECT_THROW(target.LoadFrom(stream), EDeviceInfoStreamReadError) << length;
    }
    // A false count on a stream that cannot tell its size: the error once the bytes run out.
    QByteArray counted = bytes;
    qToLittleEndian<qint32>(0x7FFFFFFF, counted.data() + 2);
    TChunkedStream stream(counted, 5);
    TDeviceInfo target;
    EXPECT_THROW(target.LoadFrom(stream), EDeviceInfoStreamReadError);
}

TEST(DeviceInfoStream, RefusedWriteRaisesTheWriteError)
{
    QByteArray bytes;
    // A buffer opened read-only refuses writes, which makes SaveTo fail without needing a full
    // disk or a special device.
    QBuffer readOnly(&bytes);
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    TDeviceInfo d;
    try {
        d.SaveTo(readOnly);
        FAIL();
    } catch (const EDeviceInfoStreamWriteError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Podczas zapisu informacji o urządzeniu wystąpił błąd."));
    }
}

} // namespace
