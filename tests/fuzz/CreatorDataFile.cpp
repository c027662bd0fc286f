// Invariant: the offline creator loads any creator data file (with any picture beside it) or raises the
// program's own error, and what it then saves loads again into a cleared creator that saves the same file and
// the same picture byte for byte.
#include "Common.Exception.h"
#include "Common.h"
#include "Frame.OfflineCreator.h"
#include "Frame.OfflineDeviceCategory.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using halvor::fuzz::TInput;

struct TFixture {
    QTemporaryDir Dir;
    TOfflineDeviceCategoryFrame *Category = nullptr;
    TOfflineCreatorFrame *Creator = nullptr;

    TFixture()
    {
        halvor::fuzz::EnsureApplication();
        FUZZ_CHECK(Dir.isValid());
        // The storage folders lie beside this pretended program.
        SetProgramFileName(Dir.filePath(QStringLiteral("Halvor2")));
        Category = new TOfflineDeviceCategoryFrame;
        Creator = new TOfflineCreatorFrame;
        Creator->SetCreatorMode(TCreatorMode::Offline);
        Creator->SetOfflineDeviceCategoryFrame(Category);
    }
    QString Path(const char *Name) const { return Dir.filePath(QLatin1String(Name)); }
};

TFixture &Fixture()
{
    static TFixture *Instance = new TFixture;
    return *Instance;
}

void WriteFile(const QString &Name, const QByteArray &Bytes)
{
    QFile File(Name);
    FUZZ_CHECK(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(File.write(Bytes) == Bytes.size());
}

QByteArray ReadFile(const QString &Name)
{
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFixture &F = Fixture();
    TInput In(Data, Size);
    // The picture first (its length in two bytes), then the data file.
    const bool WithPicture = In.Bool();
    const QByteArray Picture = In.Bytes(size_t(In.Byte()) << 8 | In.Byte());
    const QString PictureFile = F.Path("logo.png");
    if (WithPicture)
        WriteFile(PictureFile, Picture);
    else
        QFile::remove(PictureFile);
    // "@logo@" in the file stands for the picture's path, which differs from run to run.
    const QString Input = F.Path("wejscie_kreator.txt");
    WriteFile(Input, In.Rest().replace("@logo@", QFile::encodeName(PictureFile)));

    TOfflineCreatorFrame &Creator = *F.Creator;
    F.Category->Reset();
    Creator.ClearCreatorData();
    try {
        Creator.LoadCreatorDataFromFile(Input);
    } catch (const Exception &E) {
        FUZZ_CHECK(!E.Message().isEmpty());
        return 0;
    }

    const QString Saved = F.Path("zapis_kreator.txt");
    const QString SavedPicture = F.Path("zapis_kreator.png");
    QFile::remove(SavedPicture);
    Creator.SaveCreatorDataToFile(Saved);
    const QByteArray First = ReadFile(Saved);
    const QByteArray FirstPicture = ReadFile(SavedPicture);
    FUZZ_CHECK(!First.isEmpty());

    Creator.ClearCreatorData();
    Creator.LoadCreatorDataFromFile(Saved);
    Creator.SaveCreatorDataToFile(Saved);
    FUZZ_CHECK(ReadFile(Saved) == First);
    FUZZ_CHECK(ReadFile(SavedPicture) == FirstPicture);
    return 0;
}
