// The about window's version and checksum lines for the running program, and the version text of files that
// are not the program.
#include "About.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace console;

namespace {

// Compares the about window's labels and GetFileVersionText with values worked out here on their
// own: the version from a build macro and the pointer size, the checksum by running zlib over the
// program's file. The running test executable serves as the program file, so both sides read the
// same bytes.
QString ExpectedVersion()
{
    return QStringLiteral(HALVOR_VERSION "X") +
           (sizeof(void *) == 8 ? QStringLiteral(" (64bit)") : QStringLiteral(" (32bit)"));
}

} // namespace

TEST(About, VersionTextOnlyForTheProgramFile)
{
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("Inny.exe"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists and has content, so its empty version text comes from its not being the
    // program, not from a failed read.
    f.write("MZ");
    f.close();
    EXPECT_EQ(GetFileVersionText(QCoreApplication::applicationFilePath()), ExpectedVersion());
    EXPECT_EQ(GetFileVersionText(other), QString());
    EXPECT_EQ(GetFileVersionText(QString()), QString());
}

TEST(About, ShowsTheProgramsVersionAndTheChecksumOfItsFile)
{
    const QString program = QCoreApplication::applicationFilePath();
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const auto crc =
        quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));

    TAboutForm form;
    form.ShowFileData(program);
    EXPECT_EQ(form.VersionLabel->text(), QStringLiteral("Wersja ") + ExpectedVersion());
    const QString crcText = form.CRC32Label->text();
    // The number is padded to eight hex digits and only then put in capitals, which leaves the
    // caption's own letters alone: 0x1a2b would read 0001A2B preceded by one more zero, 00001A2B.
    EXPECT_EQ(crcText, QStringLiteral("Suma kontrolna ") +
                           QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper());
    // Checks the shape without the computed value, so lower-case or missing digits show up by
    // themselves.
    EXPECT_TRUE(crcText.right(8).contains(QRegularExpression(QStringLiteral("^[0-9A-F]{8}$"))));
    form.show();
    form.grab().save(QStringLiteral("/tmp/w30/about.png"));

    // A file that cannot be read: no version, checksum 0 in eight digits.
    TAboutForm missing;
    missing.ShowFileData(QStringLiteral("/nonexistent/HalvorPL"));
    EXPECT_EQ(missing.VersionLabel->text(), QStringLiteral("Wersja "));
    EXPECT_EQ(missing.CRC32Label->text(), QStringLiteral("Suma kontrolna 00000000"));
}
