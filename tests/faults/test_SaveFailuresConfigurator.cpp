// The savers of Halvor2 and of the updater on a size-limited disk (SaveFailures.h): settings and parameter
// files, the packed log, embedded files written out, the creator's exported logo and the unpacked update.
#include "Common.IniFile.h"
#include "Common.SaveFile.h"
#include "Common.h"
#include "Creator.FileDialog.h"
#include "FiscalPrinter.Parameters.h"
#include "Frame.Creator.GraphicLogoFrame.h"
#include "SaveFailures.h"
#include "UpdateTestFiles.h"
#include "Updater.Package.h"

#include <QScopeGuard>
#include <QtEndian>
#include <zlib.h>

using namespace savefailures;

namespace {

// Both passes write the same keys with other values: Key0 comes from seed 7 in the old file and
// from seed 0 in the new one. The function returns nothing but true, so a failed save can only
// show as an exception, which is what TReport::Raised in its row expects.
bool SaveIni(const QString &File, bool New, int Keys)
{
    TIniFile ini(File);
    ini.BeginUpdate();
    for (int i = 0; i < Keys; ++i)
        ini.WriteString(QStringLiteral("Settings"), QStringLiteral("Key%1").arg(i),
                        Word(30, New ? i : i + 7));
    ini.EndUpdate();
    return true;
}

// The two passes do different work: the old one only lays down a raw file, the new one saves a
// full parameter set over it.
bool SaveParameters(const QString &File, bool New, bool)
{
    if (!New) {
        // A file an earlier version wrote in UTF-8 with a byte-order mark: the save turns it back first.
        testsupport::writeFile(File, "\xEF\xBB\xBF; kopia \xC4\x85\r\n[Device]\r\nName=A\r\n[Parameters]\r\n"
                                     "Exists_105=1\r\n105=\xE2\x80\xA0\r\n");
        return true;
    }
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
    TIniFile ini(File);
    params.SaveToIniFile(ini);
    return true;
}

// The small logs are 20 or 21 repeats of a 15-byte line, 300 bytes for the old and 315 for the
// new. The big one is noise because repeated lines would pack down to very little, however many
// there were.
void PrepareLog(const QString &File, bool New, bool Big)
{
    testsupport::writeFile(InputOf(File, ".log"),
                           Big ? Noise(60000, New) : QByteArray("line of a log\r\n").repeated(20 + New));
}

bool SaveZip(const QString &File, bool, bool)
{
    CompressFile(InputOf(File, ".log"), File);
    return true;
}

void PrepareResource(const QString &File, bool, bool Big)
{
    testsupport::writeFile(InputOf(File, ".resource"), Noise(Big ? 60000 : 2000, 5));
}

// The old pass returns before it extracts anything, so this saver leaves no earlier file behind.
// That is also why PrepareResource can use one fixed seed for both passes.
bool ExtractResource(const QString &File, bool New, bool)
{
    if (!New)
        return true;
    const QFileInfo resource(InputOf(File, ".resource"));
    SetResourceRoot(resource.absolutePath());
    // The root stays set after this call, so the guard resets it on an exception too; the next row
    // must not look in this row's folder.
    const auto restore = qScopeGuard([] { SetResourceRoot(QString()); });
    ExtractFileFromResourceIfNeeded(File, resource.fileName());
    return true;
}

void PreparePicture(const QString &File, bool New, bool Big)
{
    NoisePicture(Big ? 200 : 10, New).save(InputOf(File, ".bmp"), "BMP");
}

bool ExportLogo(const QString &File, bool, bool)
{
    TFiscalizationGraphicLogoFrame step;
    step.SetCreatorMode(TCreatorMode::Offline);
    step.LoadImage(InputOf(File, ".bmp"));
    SetCreatorFileChooser([&](const TCreatorFileDialog &) { return File; });
    // The chooser captures File by reference and must be gone before the caller's string is; the
    // guard removes it on an exception as well.
    const auto restore = qScopeGuard([] { SetCreatorFileChooser(nullptr); });
    step.QLMButtonExportToFileClick();
    return true;
}

// Builds the input UnpackStream reads: the plain size as four little-endian bytes, then the zlib
// data. A plain size of 3000 gives B8 0B 00 00, one of 60000 gives 60 EA 00 00.
void PrepareStream(const QString &File, bool New, bool Big)
{
    const QByteArray plain = Noise(Big ? 60000 : 3000, New ? 11 : 12);
    // Noise hardly shrinks and may even grow, so the buffer starts at zlib's worst case. compress
    // then sets size to the bytes it used, and the resize cuts off the unused tail.
    QByteArray packed(int(compressBound(uLong(plain.size()))), '\0');
    uLongf size = uLongf(packed.size());
    compress(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(plain.data()),
             uLong(plain.size()));
    packed.resize(int(size));
    QByteArray stream(4, '\0');
    qToLittleEndian(quint32(plain.size()), stream.data());
    testsupport::writeFile(InputOf(File, ".stream"), stream + packed);
}

bool UnpackStream(const QString &File, bool, bool)
{
    QString error;
    return UpdatePackage::UnpackStream(InputOf(File, ".stream"), File, error);
}

// The entry bears the file name of File, because UnpackZip passes only a folder: the name in the
// archive decides which file gets written.
void PrepareZip(const QString &File, bool New, bool Big)
{
    testsupport::writeFile(InputOf(File, ".zip"),
                           MakeZip({{QFileInfo(File).fileName(), Noise(Big ? 60000 : 3000, New)}}));
}

bool UnpackZip(const QString &File, bool, bool)
{
    QString error;
    return UpdatePackage::UnpackArchive(InputOf(File, ".zip"), QFileInfo(File).absolutePath(), error);
}

std::vector<TSaverRow> Rows()
{
    std::vector<TSaverRow> rows;
    BothSizes(rows, "settings INI file", "Halvor2.ini", TReport::Raised,
              [](const QString &F, bool New, bool Big) { return SaveIni(F, New, Big ? 1500 : 4); });
    rows.push_back({"parameter file turned back from UTF-8", "parametry.cfg", false, TReport::Raised,
                    [](const QString &F, bool New) { return SaveParameters(F, New, false); }});
    BothSizes(rows, "packed log (CompressFile)", "log.zip", TReport::Raised, &SaveZip, &PrepareLog);
    BothSizes(rows, "embedded file written out", "picture.bin", TReport::Raised, &ExtractResource,
              &PrepareResource, false);
    BothSizes(rows, "creator logo exported", "logo.png", TReport::Raised, &ExportLogo, &PreparePicture);
    BothSizes(rows, "updater: installer stream unpacked", "HalvorPLSetup", TReport::ReturnedFalse,
              &UnpackStream, &PrepareStream);
    BothSizes(rows, "updater: archive entry unpacked", "Halvor2", TReport::ReturnedFalse, &UnpackZip,
              &PrepareZip);
    return rows;
}

class ConfiguratorSaveFailures : public ::testing::TestWithParam<TSaverRow> {};

TEST_P(ConfiguratorSaveFailures, ReportTheFailureAndKeepTheOldFile)
{
    CheckRow(GetParam());
}

// ValuesIn calls Rows() while gtest registers the tests, before any of them runs, so the table
// holds functions to call later and must not touch files itself.
INSTANTIATE_TEST_SUITE_P(Savers, ConfiguratorSaveFailures, ::testing::ValuesIn(Rows()), RowName);

// The helper itself: a small write that only fills the buffer, whose flush fails at the commit.
TEST(SafeFile, AFailedFlushCancelsInsteadOfCommittingACutFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    testsupport::writeFile(file, "old contents");
    const TSave save = [](const QString &F, bool) { return SaveWholeFile(F, QByteArray(4000, 'n')); };
    EXPECT_EQ(RunLimited(save, file, 1000), int(TReport::ReturnedFalse));
    EXPECT_EQ(testsupport::readFile(file), QByteArray("old contents"));
    // The old file must be the folder's only entry: a cancelled save leaves no temporary file
    // beside it.
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("a.txt")});
    // Without a limit the same save replaces the file, with the mode asked for.
    EXPECT_TRUE(SaveWholeFile(file, "new", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(testsupport::readFile(file), QByteArray("new"));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

} // namespace
