// Runs a fuzz target over its committed corpus without libFuzzer: every file of the folders (or the files)
// named on the command line goes once through LLVMFuzzerTestOneInput, in name order. A broken invariant
// aborts, so the test fails and names the input; an empty corpus fails too, as it would test nothing.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size);

int main(int argc, char **argv)
{
    QStringList Files;
    for (int i = 1; i < argc; ++i) {
        const QString Arg = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(Arg).isDir()) {
            QDir Dir(Arg);
            for (const QString &Name : Dir.entryList(QDir::Files, QDir::Name))
                Files << Dir.filePath(Name);
        } else {
            Files << Arg;
        }
    }
    if (Files.isEmpty()) {
        std::fprintf(stderr, "no corpus files\n");
        return 1;
    }
    for (const QString &Name : Files) {
        QFile File(Name);
        if (!File.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(Name));
            return 1;
        }
        const QByteArray Data = File.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(Name));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(Data.constData()), size_t(Data.size()));
    }
    std::fprintf(stderr, "%lld inputs replayed\n", static_cast<long long>(Files.size()));
    return 0;
}
