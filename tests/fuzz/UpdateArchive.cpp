// Invariant: unpacking any archive writes nothing outside its target folder and succeeds or names an error;
// an archive built from the input's safe entries unpacks to exactly their contents; the installer stream
// writes at most its announced length, and a stream made from the input unpacks to exactly the input.
#include "FuzzFiles.h"
#include "Updater.Package.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <zip.h>
#include <zlib.h>

namespace {

using halvor::fuzz::ReadFile;
using halvor::fuzz::TInput;
using halvor::fuzz::WriteFile;

struct TEntry {
    QByteArray Name;
    QByteArray Content;
};

// Every file and folder below Root, as paths relative to it.
QStringList Tree(const QString &Root)
{
    QStringList Paths;
    QDirIterator It(Root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (It.hasNext())
        Paths << QDir(Root).relativeFilePath(It.next());
    Paths.sort();
    return Paths;
}

// A zip archive holding the entries as named (raw bytes, flagged UTF-8 when asked).
void WriteZip(const QString &FileName, const QList<TEntry> &Entries, bool Utf8)
{
    zipFile Zip = zipOpen64(QFile::encodeName(FileName).constData(), APPEND_STATUS_CREATE);
    FUZZ_CHECK(Zip);
    for (const TEntry &Entry : Entries) {
        zip_fileinfo Info{};
        FUZZ_CHECK(zipOpenNewFileInZip4(Zip, Entry.Name.constData(), &Info, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                        Z_DEFAULT_STRATEGY, nullptr, 0, 0, Utf8 ? 0x800 : 0) == ZIP_OK);
        FUZZ_CHECK(zipWriteInFileInZip(Zip, Entry.Content.constData(), unsigned(Entry.Content.size())) ==
                   ZIP_OK);
        FUZZ_CHECK(zipCloseFileInZip(Zip) == ZIP_OK);
    }
    FUZZ_CHECK(zipClose(Zip, nullptr) == ZIP_OK);
}

void Archive(TInput &In)
{
    halvor::fuzz::TFuzzFolder Dir;
    const QString Archive = Dir.filePath(QStringLiteral("Halvor2Setup.zip"));
    const QString Target = Dir.filePath(QStringLiteral("unpacked"));
    QList<TEntry> Entries;
    const bool Built = In.Bool();
    const bool Utf8 = In.Bool();
    if (Built) {
        while (!In.Empty() && Entries.size() < 8) {
            TEntry Entry{In.Chunk(12), In.Chunk(32)};
            // The zip writer takes a C string.
            Entry.Name.truncate(qstrnlen(Entry.Name.constData(), Entry.Name.size()));
            Entries << Entry;
        }
        WriteZip(Archive, Entries, Utf8);
        // Some bytes of the archive damaged, as a broken download would be.
        if (In.Bool()) {
            QByteArray Bytes = ReadFile(Archive);
            for (unsigned n = In.Below(4); n > 0 && !Bytes.isEmpty(); --n)
                Bytes[qsizetype(In.Byte() << 8 | In.Byte()) % Bytes.size()] = char(In.Byte());
            WriteFile(Archive, Bytes);
            Entries.clear();
        }
    } else {
        WriteFile(Archive, In.Rest());
    }

    QString Error;
    const bool Ok = UpdatePackage::UnpackArchive(Archive, Target, Error);
    FUZZ_CHECK(Ok || !Error.isEmpty());
    // Beside the target folder only the archive itself.
    for (const QString &Path : Tree(Dir.path()))
        FUZZ_CHECK(Path == QStringLiteral("Halvor2Setup.zip") || Path == QStringLiteral("unpacked") ||
                   Path.startsWith(QStringLiteral("unpacked/")));
    if (!Built || Entries.isEmpty())
        return;

    bool AllSafe = true;
    QMap<QString, QByteArray> Expected;
    for (const TEntry &Entry : Entries) {
        const QString Name = Utf8 ? QString::fromUtf8(Entry.Name) : QString::fromLatin1(Entry.Name);
        AllSafe = AllSafe && UpdatePackage::EntryNameIsSafe(Name);
        QString Relative = Name;
        Relative.replace(u'\\', u'/');
        if (!Relative.endsWith(u'/'))
            Expected[QDir::cleanPath(Target + u'/' + Relative)] = Entry.Content;
    }
    // One unsafe name: nothing is written at all.
    if (!AllSafe) {
        FUZZ_CHECK(!Ok);
        FUZZ_CHECK(!QFileInfo::exists(Target));
    }
    if (Ok)
        for (auto It = Expected.cbegin(); It != Expected.cend(); ++It)
            FUZZ_CHECK(ReadFile(It.key()) == It.value());
}

void Stream(TInput &In)
{
    halvor::fuzz::TFuzzFolder Dir;
    const QString Source = Dir.filePath(QStringLiteral("HalvorPLSetup.zip"));
    const QString Target = Dir.filePath(QStringLiteral("HalvorPLSetup"));
    QByteArray Bytes;
    QByteArray Data;
    const bool Built = In.Bool();
    quint32 Length = 0;
    if (Built) {
        Data = In.Rest();
        uLongf Size = compressBound(uLong(Data.size()));
        QByteArray Packed(qsizetype(Size), '\0');
        FUZZ_CHECK(compress(reinterpret_cast<Bytef *>(Packed.data()), &Size,
                            reinterpret_cast<const Bytef *>(Data.constData()), uLong(Data.size())) == Z_OK);
        Packed.truncate(qsizetype(Size));
        Length = quint32(Data.size());
        Bytes = QByteArray(4, '\0') + Packed;
    } else {
        Bytes = In.Rest();
        if (Bytes.size() >= 4)
            for (int i = 3; i >= 0; --i)
                Length = Length << 8 | quint8(Bytes[i]);
    }
    if (Built)
        for (int i = 0; i < 4; ++i)
            Bytes[i] = char(Length >> (8 * i));
    WriteFile(Source, Bytes);

    QString Error;
    const bool Ok = UpdatePackage::UnpackStream(Source, Target, Error);
    FUZZ_CHECK(Ok || !Error.isEmpty());
    if (Ok)
        FUZZ_CHECK(quint64(QFileInfo(Target).size()) <= Length);
    if (Built) {
        FUZZ_CHECK(Ok);
        FUZZ_CHECK(ReadFile(Target) == Data);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TInput In(Data, Size);
    if (In.Bool())
        Archive(In);
    else
        Stream(In);
    return 0;
}
