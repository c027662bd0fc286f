// The checks of update archives that the configurator and the updater program share.

#include "TestSupport.h"
#include "UpdateTestFiles.h"
#include "Updater.Package.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Puts three parts of the UpdatePackage functions to the test: the check of entry names, the
// public key and signature checks, and the unpacking of zip archives. The first two work on values
// alone. The third works in a temporary folder, where one archive file is rewritten for each case
// and unpacked into a target folder.
TEST(UpdatePackage, EntryNamesThatStayInsideTheFolder)
{
    // Two dots matter only as a whole path part: "a..b" passes, while ".." and "a/../../b" do not.
    // The backslash forms are refused on every platform.
    const struct {
        const char *Name;
        bool Safe;
    } cases[] = {
        {"Halvor2", true},      {"lib/libx.so", true}, {"a..b", true},      {"", false},
        {"../Halvor2", false},  {"a/../../b", false},  {"a\\..\\b", false}, {"/etc/passwd", false},
        {"\\server\\x", false}, {"C:/Windows", false}, {"..", false},       {"a/\nb", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdatePackage::EntryNameIsSafe(QString::fromLatin1(c.Name)), c.Safe) << c.Name;
}

TEST(UpdatePackage, KeysAndSignatures)
{
    const TTestSigningKey key = MakeSigningKey();
    EXPECT_EQ(UpdatePackage::PublicKeyFromHex(key.PublicKeyHex()), key.PublicKey);
    // Cutting the text to 62 hex digits leaves 31 bytes; a short key must come back empty, not
    // shortened.
    EXPECT_TRUE(UpdatePackage::PublicKeyFromHex(key.PublicKeyHex().left(62)).isEmpty());
    // The length is right here, so only the letter g, which is no hex digit, can cause the
    // refusal.
    EXPECT_TRUE(UpdatePackage::PublicKeyFromHex(QString(64, u'g')).isEmpty());
    EXPECT_TRUE(UpdatePackage::PublicKeyFromHex(QString()).isEmpty());

    const QByteArray data = "archive bytes";
    const QByteArray signature = key.Sign(data);
    EXPECT_TRUE(UpdatePackage::SignatureIsValid(data, signature, key.PublicKey));
    EXPECT_FALSE(UpdatePackage::SignatureIsValid(data + "x", signature, key.PublicKey));
    EXPECT_FALSE(UpdatePackage::SignatureIsValid(data, signature.left(63), key.PublicKey));
    EXPECT_FALSE(UpdatePackage::SignatureIsValid(data, signature, MakeSigningKey().PublicKey));
    // An empty key is what PublicKeyFromHex returns for bad text, so it must verify nothing.
    EXPECT_FALSE(UpdatePackage::SignatureIsValid(data, signature, QByteArray()));
}

TEST(UpdatePackage, UnpackingWritesExecutableFilesOrNothing)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("Halvor2Setup.zip"));
    // The archive does not exist yet: the name comes from the path alone, without folder and
    // ending.
    EXPECT_EQ(UpdatePackage::UnpackedName(archive), QStringLiteral("Halvor2Setup"));

    testsupport::writeFile(archive, MakeZip({{QStringLiteral("Halvor2Setup"), "setup"},
                                             {QStringLiteral("data/readme.txt"), "text"}}));
    QString error;
    const QString target = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(UpdatePackage::UnpackArchive(archive, target, error)) << error.toStdString();
    EXPECT_EQ(testsupport::readFile(target + QStringLiteral("/Halvor2Setup")), QByteArray("setup"));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/Halvor2Setup")).isExecutable());
    EXPECT_EQ(testsupport::readFile(target + QStringLiteral("/data/readme.txt")), QByteArray("text"));

    // A name starting with ":" is a plain file name here, not a path of Qt's resources.
    testsupport::writeFile(archive,
                           MakeZip({{QStringLiteral(":colon"), "c"}, {QStringLiteral(":dir/x"), "x"}}));
    ASSERT_TRUE(UpdatePackage::UnpackArchive(archive, target, error)) << error.toStdString();
    EXPECT_EQ(testsupport::readFile(target + QStringLiteral("/:colon")), QByteArray("c"));
    EXPECT_EQ(testsupport::readFile(target + QStringLiteral("/:dir/x")), QByteArray("x"));

    // One unsafe name anywhere: nothing at all is written.
    testsupport::writeFile(archive,
                           MakeZip({{QStringLiteral("first"), "1"}, {QStringLiteral("../escaped"), "2"}}));
    // A fresh folder, so that no file of the earlier archives can be mistaken for a result of this
    // one.
    const QString second = dir.filePath(QStringLiteral("second"));
    EXPECT_FALSE(UpdatePackage::UnpackArchive(archive, second, error));
    EXPECT_TRUE(error.contains(QStringLiteral("../escaped")));
    // "first" stands before the unsafe entry, so writing entries as they are read would leave it
    // behind.
    EXPECT_FALSE(QFileInfo::exists(second + QStringLiteral("/first")));
    // Seen from the target folder, "../escaped" would land here, beside it.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escaped"))));

    testsupport::writeFile(archive, "not a zip archive");
    EXPECT_FALSE(UpdatePackage::UnpackArchive(archive, second, error));
}

} // namespace
