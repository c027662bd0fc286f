/*
 * Checks FMInfo, the shared table of fiscal memory record kinds, and the ways of looking a kind
 * up: by number, type, bit mask, extension or file name. A kind's position in the table equals its
 * type ordinal, and from position 1 on it also gives the kind's bit in 64-bit masks. Record
 * numbers have gaps, so number and position differ from 7 onwards. Names can be changed at run
 * time and are shared by the whole process, so a test that alters them must put them back.
 */
#include "FiscalMemory.Info.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FMInfo, TableHoldsTheKnownRecordNumbersInOrderWithIndexEqualToTypeOrdinal)
{
    // From the 60 numbers 0 to 59, five are left out (5, 6, 13, 14 and 15), which leaves 55.
    std::vector<int> expected;
    for (int id = 0; id <= 59; ++id)
        if (id != 5 && id != 6 && (id < 13 || id > 15))
            expected.push_back(id);

    ASSERT_EQ(FMInfo->Count(), 55);
    for (int i = 0; i < FMInfo->Count(); ++i) {
        const TFMRecordInfo *kind = FMInfo->Items(i);
        EXPECT_EQ(kind->Index(), i);
        EXPECT_EQ(kind->ID(), expected[std::size_t(i)]) << "position " << i;
        EXPECT_EQ(int(kind->RecordType()), i);
    }
}

TEST(FMInfo, LookupsByNumberTypeMaskAndExtension)
{
    struct Row {
        int id;
        TFMRecordType type;
        const char *ext;
        const char *name;
    };
    const Row rows[] = {
        {0, TFMRecordType::Unknown, ".000", "Nieznany typ rekordu"},
        {7, TFMRecordType::Reset, ".007", "Zerowanie RAM"},
        {16, TFMRecordType::ProducerData, ".016", "Dane producenta"},
        {28, TFMRecordType::RepositoryServerConfig, ".028", "Konfiguracja połączenia z repozytorium"},
        {59, TFMRecordType::ReductionRateItems59, ".059", "Tablica stawek ulg"},
    };
    // Each lookup must lead back to the same table entry, not merely to an equal one, so pointers
    // are compared.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        const TFMRecordInfo *kind = FMInfo->GetByID(row.id);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->RecordType(), row.type);
        EXPECT_EQ(kind->FileExt(), QString::fromLatin1(row.ext));
        EXPECT_EQ(kind->Name(), QString::fromUtf8(row.name));
        EXPECT_EQ(FMInfo->GetByType(row.type), kind);
        EXPECT_EQ(FMInfo->GetByFileExt(QString::fromLatin1(row.ext)), kind);
        EXPECT_EQ(FMInfo->GetByInt64Type(kind->Int64Type()), kind);
        EXPECT_EQ(FMInfo->Int64TypeToType(FMInfo->TypeToInt64Type(row.type)), row.type);
        EXPECT_EQ(FMInfo->GetInt64TypeByFileExt(QString::fromLatin1(row.ext)), kind->Int64Type());
    }
    // Number 7 comes after two gaps and so has position 5; number 59 comes after all five and has
    // position 54. The mask bit follows the position, not the number.
    EXPECT_EQ(FMInfo->GetByID(7)->Int64Type(), qint64(1) << 5);
    EXPECT_EQ(FMInfo->GetByID(59)->Int64Type(), qint64(1) << 54);
}

TEST(FMInfo, UnknownNumbersMasksAndExtensionsFindNothing)
{
    // Covers the gaps and the values just outside both ends. GetByID answers with null,
    // GetTypeByID with Unknown, so callers of the first must check the pointer.
    for (int id : {5, 6, 13, 14, 15, 60, -1}) {
        EXPECT_EQ(FMInfo->GetByID(id), nullptr) << id;
        EXPECT_EQ(FMInfo->GetTypeByID(id), TFMRecordType::Unknown) << id;
    }
    // The kind at position 0 has no bit, so the empty mask finds it.
    EXPECT_EQ(FMInfo->GetByInt64Type(0), FMInfo->Items(0));
    // Bit 55 is the first one past the last kind, at position 54.
    EXPECT_EQ(FMInfo->GetByInt64Type(qint64(1) << 55), nullptr);
    EXPECT_EQ(FMInfo->Int64TypeToType(3), TFMRecordType::Unknown); // two bits: no single kind
    // An extension matches only with its dot and all three digits.
    EXPECT_EQ(FMInfo->GetByFileExt(QStringLiteral(".7")), nullptr);
    EXPECT_EQ(FMInfo->GetByFileExt(QStringLiteral("007")), nullptr);
    EXPECT_EQ(FMInfo->GetInt64TypeByFileExt(QStringLiteral(".005")), 0);
}

TEST(FMInfo, TypeByFileNameUsesTheExtensionOfTheFileNameOnly)
{
    struct Row {
        const char *file;
        TFMRecordType type;
    };
    // Only the part after the last dot of the last path component counts: archive.tar.022 is an
    // invoice, while the .007 of a folder name is ignored.
    const Row rows[] = {
        {"dump.007", TFMRecordType::Reset},
        {"/data/FMData/ABC12345678.020", TFMRecordType::Receipt},
        {"archive.tar.022", TFMRecordType::Invoice},
        {"noextension", TFMRecordType::Unknown},
        {"folder.007/noextension", TFMRecordType::Unknown},
        {"dump.7", TFMRecordType::Unknown},
        {"dump.txt", TFMRecordType::Unknown},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(FMInfo->GetTypeByFileName(QString::fromLatin1(row.file)), row.type) << row.file;
        EXPECT_EQ(FMInfo->HasFMRecordFileExtension(QString::fromLatin1(row.file)),
                  row.type != TFMRecordType::Unknown)
            << row.file;
    }
    // Number 0 is a known extension although its type is Unknown, so this test cannot be replaced
    // by comparing the type with Unknown.
    EXPECT_TRUE(FMInfo->HasFMRecordFileExtension(QStringLiteral("x.000")));
}

TEST(FMInfo, MasksAndTheRecordNumbersTheySelect)
{
    // Bits 1 to 54 are set; position 0 has no bit. The casts to quint64 matter for the daily
    // report mask, whose top bit makes it negative as a qint64.
    EXPECT_EQ(quint64(FMInfo->GetInt64MaskForAll()), 0x007FFFFFFFFFFFFEull);
    EXPECT_EQ(quint64(FMInfo->GetInt64MaskForAllExceptDailyReports()), 0x007FFFFFFFFFFE3Cull);
    // This is the bitwise complement of the mask above, so it also contains bit 0 and bits 55 to
    // 63, which belong to no kind. GetIdentifiers must skip them: bits 1, 6, 7 and 8 give the
    // numbers 1, 8, 9 and 10.
    EXPECT_EQ(quint64(FMInfo->GetInt64MaskForDailyReports()), 0xFF800000000001C3ull);
    EXPECT_EQ(quint64(FMInfo->GetInt64MaskForSaleRecords()), 0x0000000000078000ull);

    EXPECT_EQ(FMInfo->GetIdentifiers(FMInfo->GetInt64MaskForDailyReports()),
              (std::vector<qint32>{1, 8, 9, 10}));
    EXPECT_EQ(FMInfo->GetIdentifiers(FMInfo->GetInt64MaskForSaleRecords()),
              (std::vector<qint32>{20, 21, 22, 23}));
    // All 55 kinds except the one at position 0.
    EXPECT_EQ(FMInfo->GetIdentifiers(FMInfo->GetInt64MaskForAll()).size(), 54u);
    EXPECT_TRUE(FMInfo->GetIdentifiers(0).empty());
}

// Names are copies of the message texts and change only when UpdateNames runs, which also discards
// a name set by SetName.
TEST(FMInfo, UpdateNamesTakesTheCurrentMessageTexts)
{
    const QString saved = rstrRecordType_20;
    FMInfo->GetByID(3)->SetName(rstrRecordType_3_PLUDBReset);
    rstrRecordType_20 = QStringLiteral("Receipt");

    FMInfo->UpdateNames();
    EXPECT_EQ(FMInfo->GetByID(20)->Name(), QStringLiteral("Receipt"));
    EXPECT_EQ(FMInfo->GetByID(3)->Name(), rstrRecordType_3);

    // The text and the table outlive this test, so both are restored. The checks above are
    // EXPECTs, which do not return early and skip this step.
    rstrRecordType_20 = saved;
    FMInfo->UpdateNames();
    EXPECT_EQ(FMInfo->GetByID(20)->Name(), QStringLiteral("Paragon"));
}

// Gives each test its own temporary folder, removed afterwards. The files made by touch are empty,
// so a folder can be recognised only by its file names.
class FMDirectory : public ::testing::Test {
protected:
    void touch(const QString &name)
    {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
};

TEST_F(FMDirectory, EmptyOrMissingFolderIsNoFiscalMemoryFolder)
{
    EXPECT_FALSE(FMInfo->IsFiscalMemoryDirectory(dir.path()));
    EXPECT_FALSE(FMInfo->IsFiscalMemoryDirectory(QDir(dir.path()).filePath(QStringLiteral("missing"))));
    // Subfolders are not files, so a folder holding only one still lists nothing.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub.001")));
    EXPECT_FALSE(FMInfo->IsFiscalMemoryDirectory(dir.path()));
}

// A single foreign file is enough to reject the folder, while subfolders and a trailing slash in
// the path make no difference.
TEST_F(FMDirectory, EveryFileMustBeARecordFile)
{
    touch(QStringLiteral("A.001"));
    touch(QStringLiteral("A.020"));
    EXPECT_TRUE(FMInfo->IsFiscalMemoryDirectory(dir.path()));
    EXPECT_TRUE(FMInfo->IsFiscalMemoryDirectory(dir.path() + QLatin1Char('/')));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Bin")));
    EXPECT_TRUE(FMInfo->IsFiscalMemoryDirectory(dir.path()));
    touch(QStringLiteral("notes.txt"));
    EXPECT_FALSE(FMInfo->IsFiscalMemoryDirectory(dir.path()));
}

} // namespace
