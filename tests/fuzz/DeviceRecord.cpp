// Invariant: any bytes as the device record's binary stream (seekable or sequential, cut anywhere, a count
// made false) give a record or EDeviceInfoStreamReadError, never an allocation larger than what arrived; a
// record read is written and read back unchanged, and a record written to its INI section reads back as it
// was (representable texts and whole-second dates), while any INI file gives a record or the date conversion
// error.
#include "../support/ChunkedStream.h"
#include "AllocationWatch.h"
#include "Common.Conversions.h"
#include "Device.Info.h"
#include "FuzzSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>

namespace {

using halvor::fuzz::TAllocationWatch;

QByteArray StreamOf(const TDeviceInfo &Info)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Info.SaveTo(buffer);
    return bytes;
}

// Reads Bytes as a record, seekable or chunk by chunk; true when a whole record came. The read error is the
// only failure, and no allocation on the way is much larger than the bytes that arrived.
bool ReadRecord(TDeviceInfo &Info, const QByteArray &Bytes, bool Sequential, int Chunk)
{
    TAllocationWatch watch;
    bool read = true;
    try {
        if (Sequential) {
            TChunkedStream stream(Bytes, Chunk);
            Info.LoadFrom(stream);
        } else {
            QByteArray copy = Bytes;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            Info.LoadFrom(buffer);
        }
    } catch (const EDeviceInfoStreamReadError &) {
        read = false;
    }
    // A text is taken in chunks of at most 64 KiB, each only once the bytes before it arrived.
    FUZZ_CHECK(watch.LargestAllocation() <= 2 * size_t(Bytes.size()) + 4 * 65536);
    return read;
}

using TStringField = std::pair<QString (TDeviceInfo::*)() const, void (TDeviceInfo::*)(QString)>;
const TStringField StringFields[] = {
    {&TDeviceInfo::NazwaUrzadzenia, &TDeviceInfo::SetNazwaUrzadzenia},
    {&TDeviceInfo::WersjaProgramu, &TDeviceInfo::SetWersjaProgramu},
    {&TDeviceInfo::WersjaModuluDrukujacego, &TDeviceInfo::SetWersjaModuluDrukujacego},
    {&TDeviceInfo::NazwaSystemu, &TDeviceInfo::SetNazwaSystemu},
    {&TDeviceInfo::WersjaSystemu, &TDeviceInfo::SetWersjaSystemu},
    {&TDeviceInfo::NumerUnikatowy, &TDeviceInfo::SetNumerUnikatowy},
    {&TDeviceInfo::NumerNIP, &TDeviceInfo::SetNumerNIP},
    {&TDeviceInfo::NazwaBiezacejWaluty, &TDeviceInfo::SetNazwaBiezacejWaluty},
    {&TDeviceInfo::PortKomunikacyjny, &TDeviceInfo::SetPortKomunikacyjny},
    {&TDeviceInfo::EtykietaPamieciChronionej, &TDeviceInfo::SetEtykietaPamieciChronionej},
    {&TDeviceInfo::NumerSeryjny, &TDeviceInfo::SetNumerSeryjny},
    {&TDeviceInfo::AdresMAC, &TDeviceInfo::SetAdresMAC},
    {&TDeviceInfo::AdresSerweraCPD, &TDeviceInfo::SetAdresSerweraCPD},
    {&TDeviceInfo::NumerEwidencyjny, &TDeviceInfo::SetNumerEwidencyjny},
    {&TDeviceInfo::IdentyfikatorPamieciChronionej, &TDeviceInfo::SetIdentyfikatorPamieciChronionej},
    {&TDeviceInfo::AdresSerweraEDokumentow, &TDeviceInfo::SetAdresSerweraEDokumentow},
    {&TDeviceInfo::KluczEDokumentow, &TDeviceInfo::SetKluczEDokumentow},
};

using TDateField = std::pair<QDateTime (TDeviceInfo::*)() const, void (TDeviceInfo::*)(QDateTime)>;
const TDateField DateFields[] = {
    {&TDeviceInfo::DataFiskalizacji, &TDeviceInfo::SetDataFiskalizacji},
    {&TDeviceInfo::DataZamknieciaTrybuFiskalnego, &TDeviceInfo::SetDataZamknieciaTrybuFiskalnego},
    {&TDeviceInfo::DataOstatniegoRaportuDobowego, &TDeviceInfo::SetDataOstatniegoRaportuDobowego},
    {&TDeviceInfo::DataOstatniegoZapisuDoPamieciFiskalnej,
     &TDeviceInfo::SetDataOstatniegoZapisuDoPamieciFiskalnej},
    {&TDeviceInfo::DataOstatniejWysylkiDoCRK, &TDeviceInfo::SetDataOstatniejWysylkiDoCRK},
    {&TDeviceInfo::DataPoprawnejWysylkiDoCRK, &TDeviceInfo::SetDataPoprawnejWysylkiDoCRK},
    {&TDeviceInfo::DataOstatniegoZapisuDoPF, &TDeviceInfo::SetDataOstatniegoZapisuDoPF},
    {&TDeviceInfo::DataICzas, &TDeviceInfo::SetDataICzas},
    {&TDeviceInfo::DataPrzegladu, &TDeviceInfo::SetDataPrzegladu},
    {&TDeviceInfo::DataBlokady, &TDeviceInfo::SetDataBlokady},
};

// A text as an INI value keeps it: Windows-1250 characters without control characters, no blank at either
// end, not wrapped in a pair of quotes.
QString Representable(const QString &Text)
{
    QString out;
    for (QChar c : Text) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F;
        const bool ansi = TConverter::AnsiToStr(TConverter::StrToAnsi(QString(c))) == QString(c);
        out += control || !ansi ? QLatin1Char('?') : c;
    }
    while (!out.isEmpty() && (out.front() == u' ' || out.front() == u'\t'))
        out.remove(0, 1);
    while (!out.isEmpty() && (out.back() == u' ' || out.back() == u'\t'))
        out.chop(1);
    if (out.size() >= 2 && (out.front() == u'"' || out.front() == u'\'') && out.back() == out.front())
        out += QLatin1Char('x');
    return out;
}

// Files of the runs go to memory where there is a memory file system: the INI writes sync to disk.
const QTemporaryDir &Folder()
{
    static const QTemporaryDir Dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/halvor-fuzz-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/halvor-fuzz-XXXXXX"));
    return Dir;
}

// Record -> INI section -> a fresh record.
void CheckIniRoundTrip(TDeviceInfo Record)
{
    for (const auto &[get, set] : StringFields)
        (Record.*set)(Representable((Record.*get)()));
    for (const auto &[get, set] : DateFields) {
        const QDateTime d = (Record.*get)();
        if (d.isValid()) // the section keeps whole seconds
            (Record.*set)(TConverter::DateTimeOf(
                d.date(), QTime(d.time().hour(), d.time().minute(), d.time().second())));
    }
    const QString dir = Folder().filePath(QStringLiteral("written"));
    QDir().mkpath(dir);
    QFile::remove(dir + QStringLiteral("/Device.Info"));
    Record.SaveTo(dir);
    TDeviceInfo back;
    back.LoadFrom(dir);
    // The set of device functions is not kept in the section.
    back.SetFunkcjeUrzadzenia(Record.FunkcjeUrzadzenia());
    FUZZ_CHECK(StreamOf(back) == StreamOf(Record));
}

// Bytes -> record; read again from its own bytes it is the same record.
void StreamCase(halvor::fuzz::TInput &In)
{
    const bool sequential = In.Bool();
    const int chunk = int(In.Byte()) + 1;
    const bool viaIni = In.Below(4) == 0; // the INI section is slow: every fourth record goes through it
    const QByteArray bytes = In.Rest();
    TDeviceInfo record;
    if (!ReadRecord(record, bytes, sequential, chunk))
        return;
    const QByteArray written = StreamOf(record);
    TDeviceInfo again;
    FUZZ_CHECK(ReadRecord(again, written, !sequential, chunk));
    FUZZ_CHECK(StreamOf(again) == written);
    if (viaIni)
        CheckIniRoundTrip(record);
}

// A record's own bytes cut short, or with one text count made false: the read error, never a record.
void DamagedCase(halvor::fuzz::TInput &In)
{
    const bool sequential = In.Bool();
    const int chunk = int(In.Byte()) + 1;
    const bool cut = In.Bool();
    const quint32 at = quint32(In.Byte()) << 8 | In.Byte();
    qint32 count = 0;
    for (int i = 0; i < 4; ++i)
        count = qint32(quint32(count) << 8 | In.Byte());
    TDeviceInfo source;
    ReadRecord(source, In.Rest(), false, 1); // whatever fields came, the rest as reset
    QByteArray bytes = StreamOf(source);
    if (cut) {
        bytes.truncate(qsizetype(at % quint32(bytes.size())));
    } else {
        // The first text's count (after the protocol and device kind bytes) made larger than what follows.
        const qint64 minimum = (bytes.size() - 6) / 2 + 1;
        if (count < minimum)
            count =
                qint32(std::min<qint64>(std::numeric_limits<qint32>::max(), minimum + (count & 0xFFFFFF)));
        qToLittleEndian(count, bytes.data() + 2);
        bytes.truncate(bytes.size() - qsizetype(at % 64));
    }
    TDeviceInfo target;
    FUZZ_CHECK(!ReadRecord(target, bytes, sequential, chunk));
}

// Any file as the INI section: a record or the date conversion error; what is read is written and read back.
void IniCase(halvor::fuzz::TInput &In)
{
    const QString dir = Folder().filePath(QStringLiteral("given"));
    QDir().mkpath(dir);
    {
        QFile file(dir + QStringLiteral("/Device.Info"));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(In.Rest());
    }
    TDeviceInfo record;
    try {
        record.LoadFrom(dir);
    } catch (const EInvalidDateTimeText &) {
        return;
    }
    CheckIniRoundTrip(record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::TInput In(Data, Size);
    switch (In.Below(3)) {
    case 0:
        StreamCase(In);
        break;
    case 1:
        DamagedCase(In);
        break;
    default:
        IniCase(In);
        break;
    }
    return 0;
}
