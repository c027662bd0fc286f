/*
 * Tests the common helpers: the folders of installed and portable copies, version and date texts,
 * number stepping, checksums, zip packing, resource extraction, JSON search and the mail fallback.
 * Tests that touch files use the CommonTest fixture, which points the process-wide roots into a
 * temporary folder before a test and resets them afterwards. A test may therefore change these
 * roots freely, but must not count on what another test left. The helpers that work on values
 * alone are tested without the fixture, mostly from tables of input and expected result.
 */
#include "Common.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <unistd.h>
#include <unzip.h>
#include <zlib.h>

#include <iostream>
#include <optional>
#include <vector>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Points every root of the program's folders into a temporary folder and restores them afterwards.
class CommonTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + u'/';
        SetPublicDocumentsFolder(root + "Public");
        QDir().mkpath(root + "Portable");
        // Only the folder exists, no program file is written. As the folder is writable, a test
        // starts as a portable copy until it sets another name.
        SetProgramFileName(root + "Portable/Halvor2");
        SetResourceRoot(root + "res");
    }
    void TearDown() override
    {
        SetProgramFileName({});
        SetPublicDocumentsFolder({});
        // Write permission has to come back before dir is destroyed: an ordinary user cannot
        // delete entries inside a read-only folder, and the temporary tree would stay behind.
        for (const QString &folder : readOnly)
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        SetResourceRoot({});
        // The mail test's hook refers to a local list of that test, so it must not outlive it.
        TDialog::SetShowInfoHook({});
    }
    static bool isDir(const QString &path) { return QFileInfo(path).isDir(); }
    // A folder the user may read but not write, as an install prefix is.
    QString installFolder(const QString &name)
    {
        const QString folder = root + name;
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
        // Remembered for TearDown, which gives the write permission back.
        readOnly << folder;
        return folder;
    }
    QStringList readOnly;
};

TEST_F(CommonTest, FoldersOfInstalledAndPortableCopies)
{
    // Only the last folder loses its write permission; its parent, Program Files, stays writable.
    installFolder("Program Files/Quelmar");
    QDir().mkpath(root + "Program Files (x86)");
    // The storage folder holds the INI file and the data folders, while the home folder is named
    // after the program. For Portable/Tool.bin the base name is Tool, so the INI file is
    // Portable/Tool.ini and the home folder Public/Quelmar/Tool/. Portable rows need program names
    // of their own: the first row leaves the home folder of Halvor2 behind, and a portable row of
    // that name would fail the last check.
    struct Case {
        const char *program;
        bool portable;
        const char *storage;
    } cases[] = {
        {"Program Files/Quelmar/Halvor2", false, "Public/Quelmar/Halvor2/"}, // a folder the user cannot write
        {"Program Files (x86)/Konfig", true, "Program Files (x86)/"},        // writable, whatever its name
        {"Portable/Tool.bin", true, "Portable/"},
        {"Missing/Halvor2", false, "Public/Quelmar/Halvor2/"}, // a folder that is not there cannot be written
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        SetProgramFileName(root + c.program);
        const QString storage = root + c.storage;
        const QString home = root + "Public/Quelmar/" + QFileInfo(c.program).completeBaseName() + "/";
        EXPECT_EQ(IsPortableApplication(), c.portable);
        EXPECT_EQ(GetAppHomePath(false), home);
        EXPECT_EQ(GetStorageFolder(false), storage);
        EXPECT_EQ(GetAppIniFileName(), storage + QFileInfo(c.program).completeBaseName() + ".ini");
        EXPECT_EQ(GetLogsFolder(false), storage + "Logi/");
        EXPECT_EQ(GetParametersFolder(false), storage + "Parametry/");
        EXPECT_EQ(GetFiscalizationDataFolder(false), storage + "Fiskalizacje/");
        EXPECT_EQ(GetTrainingDataFolder(false), storage + "Demo/");
        EXPECT_EQ(GetDownloadedFolder(false), home + "Downloaded/"); // in the home folder in both modes
        EXPECT_EQ(isDir(home), !c.portable); // an installed copy's INI location creates the home folder
    }
}

// Installed or portable is decided by whether the user may write the program's folder, not by where it
// lies: a folder of the user's own under /opt is portable, a folder of root's is installed.
TEST_F(CommonTest, InstalledWhenTheProgramFolderIsNotWritable)
{
    struct Case {
        std::string what;
        QString folder;
        bool portable;
    };
    std::vector<Case> cases;
    // Declared outside the branch so that the folder under /opt still exists when the loop below
    // uses it; it is removed at the end of the test.
    std::optional<QTemporaryDir> opt;
    if (::geteuid() == 0) {
        opt.emplace(QStringLiteral("/opt/halvor-test-XXXXXX"));
        if (opt->isValid())
            cases.push_back({"own folder under /opt", opt->path(), true});
    }
    if (!opt || !opt->isValid())
        std::cout << "[ SKIPPED ROW ] own folder under /opt: /opt is not writable here (run as root)\n";
    // Folders owned by root can stand for an installed copy only while the test runs as another
    // user. The rows thus depend on who runs the test, and those left out are named in the output.
    if (::geteuid() != 0) {
        cases.push_back({"root's folder /usr/lib", QStringLiteral("/usr/lib"), false});
        cases.push_back({"root's folder /", QStringLiteral("/"), false});
    } else {
        std::cout << "[ SKIPPED ROW ] root's folders: the test runs as root, who owns them\n";
    }
    cases.push_back({"own temporary folder", root + "Portable", true});
    cases.push_back({"own folder made read-only", installFolder("ReadOnly"), false});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FolderIsWritable(c.folder), c.portable);
        // For the folder "/" this gives "//Halvor2", which must still count as lying in the root
        // folder.
        SetProgramFileName(c.folder + "/Halvor2");
        EXPECT_EQ(IsPortableApplication(), c.portable);
        EXPECT_EQ(GetStorageFolder(false),
                  c.portable ? QDir::cleanPath(c.folder) + u'/' : root + "Public/Quelmar/Halvor2/");
    }
}

TEST_F(CommonTest, FoldersAreCreatedOnlyWhenAsked)
{
    SetProgramFileName(installFolder("Program Files") + "/Halvor2");
    const QString home = root + "Public/Quelmar/Halvor2/";
    EXPECT_FALSE(isDir(GetAppHomePath(false)));
    GetLogsFolder(false); // the storage folder itself is always made
    EXPECT_TRUE(isDir(home));
    // The checks for absence have to precede the calls with true, which create the folders.
    EXPECT_FALSE(isDir(home + "Logi"));
    EXPECT_TRUE(isDir(GetLogsFolder(true)));
    EXPECT_TRUE(isDir(GetParametersFolder(true)));
    // Making the log and parameter folders must not make this one as well.
    EXPECT_FALSE(isDir(home + "Downloaded"));
    EXPECT_TRUE(isDir(GetDownloadedFolder(true)));
    // A folder that cannot be made is not reported.
    writeFile(root + "Blocker", "file");
    // Blocker is a regular file, so no folder can be made below it. The call still returns the
    // full path and does not throw.
    SetPublicDocumentsFolder(root + "Blocker");
    EXPECT_EQ(GetDownloadedFolder(true), root + "Blocker/Quelmar/Halvor2/Downloaded/");
}

TEST_F(CommonTest, VersionAndReleaseDate)
{
    EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d+\.\d+\.\d+ \(64bit\)$)").match(GetAppVersion()).hasMatch())
        << GetAppVersion().toStdString();
    // The name given in SetUp has no file behind it, yet it yields the same version as the call
    // without an argument. A different file without version data gives an empty text, as checked
    // below.
    EXPECT_EQ(GetAppVersion(GetProgramFileName()), GetAppVersion());
    // The program file's own modification time, to the minute.
    SetProgramFileName({});
    EXPECT_TRUE(
        QRegularExpression(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}$)").match(GetAppReleaseDate()).hasMatch())
        << GetAppReleaseDate().toStdString();
    // With the program name cleared, the date is that of the running test binary.
    EXPECT_EQ(GetAppReleaseDate(),
              QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString("yyyy-MM-dd HH:mm"));

    const QString other = root + "other.bin";
    writeFile(other, "x");
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Qt changes file times only on an open file. The time has 8 seconds to show that they are cut
    // off: 06:07:08 becomes 06:07.
    ASSERT_TRUE(
        file.setFileTime(QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8)), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(GetAppVersion(other), "");
    EXPECT_EQ(GetAppReleaseDate(other), "2023-04-05 06:07");
    EXPECT_EQ(GetAppReleaseDate(root + "missing.bin"), "");
}

// Stepping up checks only the upper limit and stepping down only the lower one; passing a limit
// wraps to the other. The result is padded to the digits of the maximum. So "5" in 1900 to 2099
// steps up to "0006", though that is below the minimum, while down gives 4, which is under 1900
// and wraps to "2099". "99" with a maximum of 23 goes down to "98".
TEST(CommonHelpers, SteppingNumericTexts)
{
    // Texts with anything but digits, even a leading space, come back unchanged, and so does a
    // number too large for 32 bits. At 2147483647 a step up must wrap to the minimum instead of
    // overflowing.
    struct Case {
        const char *text;
        qint32 min, max;
        const char *up, *down;
    } cases[] = {
        {"23", 0, 23, "00", "22"},
        {"00", 0, 23, "01", "23"},
        {"1", 1, 12, "02", "12"},
        {"12", 1, 12, "01", "11"},
        {"5", 0, 59, "06", "04"},
        {"5", 1900, 2099, "0006", "2099"},
        {"99", 0, 23, "00", "98"},
        {"ab", 0, 23, "ab", "ab"},
        {"", 0, 23, "", ""},
        {" 5", 0, 23, " 5", " 5"},
        {"1.5", 0, 23, "1.5", "1.5"},
        {"2147483647", 0, 2147483647, "0000000000", "2147483646"},
        {"99999999999", 0, 9, "99999999999", "99999999999"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IncrementedValue(c.text, c.min, c.max), c.up) << c.text << " " << c.max;
        EXPECT_EQ(DecrementedValue(c.text, c.min, c.max), c.down) << c.text << " " << c.max;
    }
}

// Day, month and year are split at dots, and one dot at the end is tolerated, two are not. The
// year is taken literally, so "1.2.3" is 1 February of year 3. A day the calendar lacks, such as
// 29.02.2023, gives the default, which differs from the valid dates in the table and so shows the
// fallback.
TEST(CommonHelpers, DatesFromDottedText)
{
    const QDate def(2000, 1, 1);
    struct Case {
        const char *text;
        QDate expected;
    } cases[] = {
        {"31.12.2031", QDate(2031, 12, 31)},
        {"31.12.2031.", QDate(2031, 12, 31)},
        {"1.2.3", QDate(3, 2, 1)},
        {"29.02.2024", QDate(2024, 2, 29)},
        {"29.02.2023", def},
        {"31.02.2031", def},
        {"31-12-2031", def},
        {"1.2", def},
        {"1.2.3.4", def},
        {"31.12.2031..", def},
        {"a.b.c", def},
        {"", def},
        {"0.1.2020", def},
        {"1.13.2020", def},
        {"1.1.0", def},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetDate(c.text, def), c.expected) << c.text;
}

TEST_F(CommonTest, FileCrc32)
{
    writeFile(root + "empty", "");
    writeFile(root + "digits", "123456789");
    EXPECT_EQ(FileCRC32(root + "empty"), 0u);
    // The published CRC-32 check value for these nine digits.
    EXPECT_EQ(FileCRC32(root + "digits"), 0xCBF43926u);
    // A missing file gives the same 0 as an empty one, so a caller cannot tell them apart by the
    // result.
    EXPECT_EQ(FileCRC32(root + "missing"), 0u);

    // Across several read blocks the result must equal zlib's.
    QByteArray big(3 * 65521 + 17, Qt::Uninitialized);
    // The buffer has 3 * 65521 + 17 = 196580 bytes, no multiple of 4096 or 65536, so reads in such
    // blocks end with a partial one. The bytes differ on each run, hence zlib computes the
    // expected value.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(QRandomGenerator::global()->bounded(256));
    writeFile(root + "big", big);
    EXPECT_EQ(FileCRC32(root + "big"),
              quint32(crc32(0, reinterpret_cast<const Bytef *>(big.constData()), uInt(big.size()))));
}

// Reads the single entry of a zip archive.
struct ZipEntry {
    int count = 0;
    QString name;
    int method = -1;
    quint32 crc = 0;
    QByteArray data;
};

// An archive that cannot be opened gives the defaults, a count of 0 and a method of -1. The count
// covers the whole archive while the other fields describe its first entry, so they tell the full
// content only when the count is 1.
ZipEntry ReadZip(const QString &archive)
{
    ZipEntry entry;
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    if (!zip)
        return entry;
    unz_global_info64 global{};
    unzGetGlobalInfo64(zip, &global);
    entry.count = int(global.number_entry);
    if (unzGoToFirstFile(zip) == UNZ_OK) {
        char name[512] = {};
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        // Bit 0x800 marks a UTF-8 name. Without it the bytes are read as Latin-1, where the "ż" of
        // the tested log name would turn into two other characters, so comparing the names also
        // proves that the flag was set.
        entry.name = (info.flag & 0x800) ? QString::fromUtf8(name) : QString::fromLatin1(name);
        entry.method = int(info.compression_method);
        entry.crc = quint32(info.crc);
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            char buffer[65536];
            int n;
            // Zero means the end of the entry and a negative value an error. Both end the loop, so
            // damaged data shows up as content that is too short.
            while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
                entry.data.append(buffer, n);
            unzCloseCurrentFile(zip);
        }
    }
    unzClose(zip);
    return entry;
}

TEST_F(CommonTest, CompressFilePacksOneFileUnderItsBareName)
{
    QByteArray log;
    // Grows the log to at least 3 MiB of nearly equal lines, which deflate well enough for the
    // limit of a quarter of the size below.
    for (int i = 0; log.size() < 3 * 1048576; ++i)
        log += "[2024-01-02 03:04:05,678] -> line " + QByteArray::number(i) + "\r\n";
    const QString source = root + "Logi/Halvor2 2024-01-02 03·04·05,678 ż.log";
    writeFile(source, log);
    const QString archive = root + "out/log.zip";
    writeFile(archive, "an older archive, replaced");

    CompressFile(source, archive);
    const ZipEntry entry = ReadZip(archive);
    EXPECT_EQ(entry.count, 1);
    EXPECT_EQ(entry.name, QFileInfo(source).fileName());
    EXPECT_EQ(entry.method, Z_DEFLATED);
    EXPECT_EQ(entry.crc, FileCRC32(source));
    // Compared inside EXPECT_TRUE to keep megabytes of log out of a failure message.
    EXPECT_TRUE(entry.data == log);
    EXPECT_LT(QFileInfo(archive).size(), log.size() / 4);

    // A failure leaves the old archive as it was.
    EXPECT_THROW(CompressFile(root + "missing.log", archive), EFOpenError);
    // The target's folder is not created on demand; a missing one is an error of its own type,
    // distinct from a missing source.
    EXPECT_THROW(CompressFile(source, root + "no/such/dir/log.zip"), EFCreateError);
    EXPECT_EQ(ReadZip(archive).data.size(), log.size());
    // The listing also shows that the failed call left no partial or temporary file beside the
    // archive.
    EXPECT_EQ(QDir(root + "out").entryList(QDir::Files), QStringList({"log.zip"}));
}

TEST_F(CommonTest, ResourceIsWrittenOnlyWhereMissing)
{
    QByteArray dict;
    // Ten bytes at a time this ends at 2097260, a little over 2 MiB, so a copy in blocks has to
    // handle several blocks and a partial last one.
    while (dict.size() < 2 * 1048576 + 100)
        dict += "Tak\r\nYes\r\n";
    writeFile(root + "res/DICT.TXT", dict);
    const QString target = root + "work/DICT.TXT";
    QDir().mkpath(root + "work");

    ExtractFileFromResourceIfNeeded(target, "DICT.TXT");
    EXPECT_TRUE(readFile(target) == dict);
    writeFile(target, "edited by the user");
    ExtractFileFromResourceIfNeeded(target, "DICT.TXT"); // an existing file is never refreshed
    EXPECT_EQ(readFile(target), "edited by the user");

    EXPECT_THROW(ExtractFileFromResourceIfNeeded(root + "work/X", "Missing"), EResNotFound);
    // A leftover empty file would do lasting harm: as existing files are not refreshed, a later
    // call would never fill it.
    EXPECT_FALSE(QFile::exists(root + "work/X"));
    EXPECT_THROW(ExtractFileFromResourceIfNeeded(root + "no/dir/DICT.TXT", "DICT.TXT"), EFCreateError);
}

TEST_F(CommonTest, EmbeddedProgramIsCheckedByHash)
{
    // The literal is split because a hexadecimal escape takes as many hex digits as follow, and
    // the E of ELF would be read as one.
    writeFile(root + "res/HalvorPL", "\x7f"
                                     "ELF program v2");
    QDir().mkpath(root + "Portable");

    const QString path = ExtractExecutableFromResource("HalvorPL", "HalvorPL");
    EXPECT_EQ(path, root + "Portable/HalvorPL");
    EXPECT_EQ(readFile(path), "\x7f"
                              "ELF program v2");
    // A plainly written file has no execute permission, so the extraction has to set it.
    EXPECT_TRUE(QFileInfo(path).isExecutable());

    // A stale or tampered copy is replaced; an equal one is left alone.
    writeFile(path, "\x7f"
                    "ELF program v1");
    // The stale copy is as long as the resource, v1 against v2, so a comparison of sizes alone
    // would miss it.
    EXPECT_EQ(ExtractExecutableFromResource("HalvorPL", "HalvorPL"), path);
    EXPECT_EQ(readFile(path), "\x7f"
                              "ELF program v2");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0));
    // The old date serves as a marker: writing the file again would move it to the present, so
    // finding it unchanged proves that the equal copy was not touched.
    ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    file.close();
    ExtractExecutableFromResource("HalvorPL", "HalvorPL");
    EXPECT_EQ(QFileInfo(path).lastModified(), old);

    // Without a usable program folder the copy goes to the per-user home folder.
    SetProgramFileName(root + "Program Files/Absent/Halvor2");
    EXPECT_EQ(ExtractExecutableFromResource("HalvorPL", "HalvorPL"),
              root + "Public/Quelmar/Halvor2/HalvorPL");
    EXPECT_THROW(ExtractExecutableFromResource("Updater", "Updater"), EResNotFound);
}

TEST(CommonHelpers, JsonFinderSearchesDepthFirstInDocumentOrder)
{
    // The ordered type keeps members as written; plain nlohmann::json sorts them by name, and the
    // order of the search could not be tested.
    const auto doc = nlohmann::ordered_json::parse(R"({
        "list": [ {"target": {"where": "inside array"}}, [ {"items": ["deep"]} ] ],
        "a": { "b": { "target": {"where": "nested"} } },
        "target": {"where": "top, later"},
        "Items": ["wrong case"],
        "items": 5,
        "c": { "items": ["in object"] }
    })");
    // The search for an object passes over the array "list", goes down through "a" and "b" and
    // finds "nested" there before it gets to the later "target" at the top.
    const nlohmann::ordered_json *object = GetJSONObject(doc, "target");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ((*object)["where"], "nested"); // not the one inside the array, and before the later top member
    EXPECT_EQ(GetJSONObject(doc, "missing"), nullptr);
    EXPECT_EQ(GetJSONObject(doc, "list"), nullptr); // an array is no object

    // Unlike the object search, this one enters arrays: "list" comes first, and its second element
    // leads to "deep". "Items" differs in case and "items": 5 is no array, so neither would match.
    const nlohmann::ordered_json *array = GetJSONArray(doc, "items");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ((*array)[0], "deep"); // arrays are searched too, in document order
    // The search may also start at an array instead of an object.
    const nlohmann::ordered_json *fromArray = GetJSONArray(doc["list"], "items");
    ASSERT_NE(fromArray, nullptr);
    EXPECT_EQ((*fromArray)[0], "deep");
    EXPECT_EQ(GetJSONArray(doc["c"], "Items"), nullptr);
    EXPECT_EQ(GetJSONArray(doc, "target"), nullptr);
}

// QDesktopServices calls its handler through a slot given by name, which needs a QObject with moc
// data. As the class is defined in a .cpp file, that data comes from the .moc include at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

TEST_F(CommonTest, MailFallsBackToMailtoAndTellsTheUser)
{
    UrlRecorder recorder;
    // While these handlers are set, opening such a URL ends in the recorder, and no file manager
    // or mail program starts. They are unset right after the call because the recorder is a local
    // object.
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    QDesktopServices::setUrlHandler("mailto", &recorder, "open");
    QStringList shown;
    TDialog::SetShowInfoHook([&](const QString &text) { shown.append(text); });

    const QString attachment = root + "Logi/log 1.zip";
    writeFile(attachment, "zip");
    const bool sent = EMailSent("Log & raport #1 100%", QString::fromUtf8("Zażółć\r\nlinia=2?"), "a@b.pl",
                                {attachment, root + "other/x.zip"});
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("mailto");

    EXPECT_FALSE(sent);
    // The attachments lie in two folders, but only that of the first is opened, followed by the
    // mail link.
    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(root + "Logi"));
    // The characters &, #, %, = and ? have to be encoded, or they would cut or split the query.
    // Letters are encoded as UTF-8 bytes, "ż" as C5 BC, and the line break as 0D 0A.
    EXPECT_EQ(recorder.urls[1].toEncoded(), "mailto:?subject=Log%20%26%20raport%20%231%20100%25"
                                            "&body=Za%C5%BC%C3%B3%C5%82%C4%87%0D%0Alinia%3D2%3F");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QDir::toNativeSeparators(root + "Logi/") + " i wysłać"))
        << shown[0].toStdString();
    // No placeholder may be left in the text once the folder is filled in.
    EXPECT_FALSE(shown[0].contains("%s"));
}

} // namespace

#include "test_Common.moc"
