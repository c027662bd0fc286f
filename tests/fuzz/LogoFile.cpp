// Invariant: any file given as the logo picture decodes into a 32-bit ARGB image within the decoder's memory
// limit or raises ECanNotLoadGraphicFile; a file announcing more pixels than the limit holds (e.g. 60000 x
// 60000) is refused before it is decoded, and no allocation on the way exceeds the limit.
#include "AllocationWatch.h"
#include "Frame.Creator.GraphicLogoFrame.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr qint64 Limit = qint64(GRAPHIC_FILE_ALLOCATION_LIMIT_MB) * 1024 * 1024;

// Files of the runs go to memory where there is a memory file system: the INI writes sync to disk.
const QTemporaryDir &Folder()
{
    static const QTemporaryDir Dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/halvor-fuzz-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/halvor-fuzz-XXXXXX"));
    return Dir;
}

// A BMP header announcing Width x Height at Bits per pixel, without pixel data behind it (or a little).
QByteArray BmpAnnouncing(qint32 Width, qint32 Height, quint16 Bits, const QByteArray &Tail)
{
    QByteArray b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(quint32(54 + Tail.size()), b.data() + 2);
    qToLittleEndian<quint32>(Bits <= 8 ? 54 + 4 * (1u << Bits) : 54, b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(Width, b.data() + 18);
    qToLittleEndian<qint32>(Height, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(Bits, b.data() + 28);
    return b + Tail;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::EnsureApplication();
    halvor::fuzz::TInput In(Data, Size);
    QByteArray bytes;
    const char *suffix = ".png";
    if (In.Below(4) == 0) {
        // A crafted BMP header with a size and depth of the input's choice.
        const qint32 width = qint32(quint32(In.Byte()) << 16 | quint32(In.Byte()) << 8 | In.Byte());
        const qint32 height = qint32(quint32(In.Byte()) << 16 | quint32(In.Byte()) << 8 | In.Byte());
        static const quint16 Depths[] = {1, 4, 8, 16, 24, 32};
        const bool topDown = In.Bool();
        bytes = BmpAnnouncing(width, topDown ? -height : height, Depths[In.Below(6)], In.Rest());
        suffix = ".bmp";
    } else {
        bytes = In.Rest();
    }
    const QString name = Folder().filePath(QStringLiteral("logo") + QLatin1String(suffix));
    {
        QFile file(name);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // What the file announces, as a reader of its own finds it.
    const QSize announced = QImageReader(name).size();
    const qint64 bytesAnnounced =
        announced.isValid() ? qint64(announced.width()) * announced.height() * 4 : 0;
    const bool tooLarge = bytesAnnounced > Limit;
    // A picture near the limit is decoded whole (hundreds of ms, over the fuzzer's time-out under the
    // sanitizers): only the refusal of larger ones is fuzzed; the unit tests load large pictures. A BMP
    // header's own numbers count too, as Qt does not always tell the size of a top-down one.
    qint64 bmpPixels = 0; // each side at most 2^31, so the product fits
    if (bytes.size() >= 26 && bytes.startsWith("BM"))
        bmpPixels = std::abs(qint64(qFromLittleEndian<qint32>(bytes.constData() + 18))) *
                    std::abs(qint64(qFromLittleEndian<qint32>(bytes.constData() + 22)));
    if (!tooLarge && (bytesAnnounced > Limit / 4 || bmpPixels > Limit / 16))
        return 0;

    QImage image;
    bool loaded = true;
    {
        halvor::fuzz::TAllocationWatch watch;
        try {
            image = LoadGraphicFile(name);
        } catch (const ECanNotLoadGraphicFile &) {
            loaded = false;
        }
        FUZZ_CHECK(qint64(watch.LargestAllocation()) <= Limit + 1024 * 1024);
    }
    if (tooLarge)
        FUZZ_CHECK(!loaded);
    if (loaded) {
        FUZZ_CHECK(!image.isNull());
        FUZZ_CHECK(image.format() == QImage::Format_ARGB32);
        FUZZ_CHECK(qint64(image.width()) * image.height() * 4 <= Limit);
    }
    return 0;
}
