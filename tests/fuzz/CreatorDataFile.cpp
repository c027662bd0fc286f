// Invariant: the offline creator loads any creator data file (with any picture beside it) or raises the
// program's own error, and what it saves loads into a cleared creator without an error; a saved file loaded
// and saved again is a fixed point, file and picture byte for byte.
#include "Common.Exception.h"
#include "Common.h"
#include "Frame.OfflineCreator.h"
#include "Frame.OfflineDeviceCategory.h"
#include "FuzzFiles.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {

using halvor::fuzz::ReadFile;
using halvor::fuzz::TInput;
using halvor::fuzz::WriteFile;

struct TFixture {
    halvor::fuzz::TFuzzFolder Dir;
    // The storage folders lie beside this pretended program.
    bool ProgramPlaced = (SetProgramFileName(Dir.filePath(QStringLiteral("Halvor2"))), true);
    TOfflineDeviceCategoryFrame Category;
    TOfflineCreatorFrame Creator;

    TFixture()
    {
        Creator.SetCreatorMode(TCreatorMode::Offline);
        Creator.SetOfflineDeviceCategoryFrame(&Category);
    }
    QString Path(const char *Name) const { return Dir.filePath(QLatin1String(Name)); }
};

TFixture *Instance = nullptr;

// Made once; the widgets go at exit before the application object, which was made first.
TFixture &Fixture()
{
    if (!Instance) {
        halvor::fuzz::EnsureApplication();
        Instance = new TFixture;
        std::atexit([] {
            delete Instance;
            Instance = nullptr;
        });
    }
    return *Instance;
}

} // namespace

// Qt's per-thread font data outlives its own storage at exit (the font libraries' own blocks are suppressed
// for every target that makes the application); that report would end a run that found nothing. Leaks of an
// input's run in this program's code are still reported. The widgets free many large pictures per input: a
// small quarantine of freed memory keeps a run at a useful speed (a use after free is still caught while the
// memory sits there).
extern "C" const char *__asan_default_options()
{
    return "leak_check_at_exit=0:quarantine_size_mb=4";
}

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

    TOfflineCreatorFrame &Creator = F.Creator;
    F.Category.Reset();
    Creator.ClearCreatorData();
    try {
        Creator.LoadCreatorDataFromFile(Input);
    } catch (const Exception &E) {
        FUZZ_CHECK(!E.Message().isEmpty());
        return 0;
    }

    const QString Saved = F.Path("zapis_kreator.txt");
    const QString SavedPicture = F.Path("zapis_kreator.png");
    // A fresh file: a save into an existing one keeps the lines it does not write.
    QFile::remove(Saved);
    QFile::remove(SavedPicture);
    // A save of what loaded has nothing to fail on here; its error is a finding, named before the abort.
    const auto Save = [&Creator, &Saved] {
        try {
            Creator.SaveCreatorDataToFile(Saved);
        } catch (const Exception &E) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(E.Message()));
            FUZZ_CHECK(!"the save of a loaded creator failed");
        }
    };
    Save();
    FUZZ_CHECK(!ReadFile(Saved).isEmpty());
    // The INI class trims the blanks around a value it reads, as the Windows profile routines do, so a text
    // from the input that starts or ends with a blank loses it in the first round; from then on a load and a
    // save change nothing.
    QByteArray Previous, PreviousPicture;
    for (int Round = 0; Round < 2; ++Round) {
        Creator.ClearCreatorData();
        Creator.LoadCreatorDataFromFile(Saved);
        Save();
        if (Round == 1) {
            FUZZ_CHECK(ReadFile(Saved) == Previous);
            FUZZ_CHECK(ReadFile(SavedPicture) == PreviousPicture);
        }
        Previous = ReadFile(Saved);
        PreviousPicture = ReadFile(SavedPicture);
    }
    return 0;
}
