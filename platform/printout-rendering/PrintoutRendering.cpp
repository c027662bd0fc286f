#include "PrintoutRendering.h"

#include <QBuffer>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Windows-1250 bytes 0x80 to 0xFF; 0 where the code page has no character.
constexpr char16_t HighHalf[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

constexpr int PixelSize = 16;
constexpr int Margin = 8;
// The largest picture drawn, in bytes of its one-byte grey pixels (a year's periodical report of some
// 10,000 lines takes about 80 MB): a text that would need more is refused rather than exhausting memory.
constexpr qint64 MaxPictureBytes = qint64(512) * 1024 * 1024;
// The lines are drawn in strips of this height and copied into the picture: no painter coordinate ever
// passes the 16-bit range, however long the report.
constexpr int StripHeight = 4096;

// The lines of the printout: split at LF, the CR before it and every other control byte dropped.
QStringList PrintoutLines(const uint8_t *In, int32_t Size)
{
    QStringList lines(1);
    for (int32_t i = 0; i < Size; ++i) {
        const uint8_t b = In[i];
        if (b == '\n') {
            lines.append(QString());
        } else if (b >= 0x80) {
            if (HighHalf[b - 0x80] != 0)
                lines.last().append(QChar(HighHalf[b - 0x80]));
        } else if (b >= 0x20 && b != 0x7F) {
            lines.last().append(QChar(b));
        }
    }
    return lines;
}

// DejaVu Sans Mono at the printout's size; the font file is registered when the system does not know it.
QFont PrintoutFont()
{
    static const QString family = [] {
        const QString name = QStringLiteral("DejaVu Sans Mono");
        if (QFontDatabase::families().contains(name))
            return name;
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
        const QStringList added = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return added.isEmpty() ? name : added.first();
    }();
    QFont font(family);
    font.setPixelSize(PixelSize);
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

int32_t RenderPNG(const uint8_t *In, int32_t Size, uint8_t **Out, int32_t *OutSize, int32_t /*Options*/)
{
    if (!Out || !OutSize || Size < 0 || (Size > 0 && !In))
        return kRenderBadArguments;
    *Out = nullptr;
    *OutSize = 0;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return kRenderNoGuiApplication;

    const QStringList lines = PrintoutLines(In, Size);
    const QFont font = PrintoutFont();
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const qint64 width = qint64(widest) + 2 * Margin;
    const qint64 height = qint64(lines.size()) * metrics.lineSpacing() + 2 * Margin;
    if (width > 32767 || width * height > MaxPictureBytes || height > std::numeric_limits<int>::max())
        return kRenderTooLarge;

    QImage picture(static_cast<int>(width), static_cast<int>(height), QImage::Format_Grayscale8);
    if (picture.isNull())
        return kRenderTooLarge;
    picture.fill(255);
    const int spacing = metrics.lineSpacing();
    QImage strip(static_cast<int>(width), StripHeight, QImage::Format_Grayscale8);
    if (strip.isNull())
        return kRenderTooLarge;
    for (qint64 top = 0; top < height; top += StripHeight) {
        strip.fill(255);
        {
            QPainter painter(&strip);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // The lines that reach into the strip, drawn at their place relative to its top.
            const qint64 first = std::max<qint64>(0, (top - Margin - spacing) / spacing);
            for (qint64 i = first; i < lines.size(); ++i) {
                const qint64 baseline = Margin + metrics.ascent() + i * spacing;
                if (baseline - metrics.ascent() >= top + StripHeight)
                    break;
                painter.drawText(Margin, static_cast<int>(baseline - top), lines[i]);
            }
        }
        const int rows = static_cast<int>(std::min<qint64>(StripHeight, height - top));
        for (int y = 0; y < rows; ++y)
            std::memcpy(picture.scanLine(static_cast<int>(top) + y), strip.constScanLine(y),
                        static_cast<size_t>(width));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG") || png.isEmpty())
        return kRenderEncodingFailed;
    auto *bytes = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(png.size())));
    if (!bytes)
        return kRenderTooLarge;
    std::memcpy(bytes, png.constData(), static_cast<size_t>(png.size()));
    *Out = bytes;
    *OutSize = static_cast<int32_t>(png.size());
    return kRenderOK;
}

void FreeAndNilOutput(uint8_t **Out)
{
    if (!Out)
        return;
    std::free(*Out);
    *Out = nullptr;
}
