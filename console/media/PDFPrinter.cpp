#include "PDFPrinter.h"

#include "ConsoleFolders.h"

#include "Common.IniFile.h"
#include "Common.SaveFile.h"
#include "FileChooser.h"
#include "FiscalPrinter.ErrorList.h"
#include "ImageProcessing.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

QString rstrPrintoutSaveFailed = QStringLiteral("Nie można zapisać wydruku do pliku \"%s\".");

namespace {

const QString SettingsSection = QStringLiteral("SavePrintoutToFileSettings");
const QString SettingsFileName = SettingsSection + QStringLiteral(".ini");

// The file types of the save dialog, in the order of its filter indexes.
struct TPrintoutFileType {
    const char *Filter;
    const char *Extension;
};
const TPrintoutFileType FileTypes[] = {
    {"Portable Document Format (*.pdf)", ".pdf"},
    {"Portable Network Graphics File (*.png)", ".png"},
    {"JPEG Image File (*.jpg)", ".jpg"},
    {"Bitmaps (*.bmp)", ".bmp"},
    {"Text files (*.txt)", ".txt"},
};
constexpr int TextFileType = 5;

// The caption's width limit: 378 printout pixels.
constexpr int CaptionWidthPixels = 378;
constexpr int CaptionDefaultSize = 10;
const QString CaptionFontFamily = QStringLiteral("Liberation Sans");

bool IsBlack(QRgb Pixel)
{
    return (Pixel & 0xFFFFFFu) == 0;
}

bool RowIsBlank(const QImage &Picture, int Row)
{
    const int width = Picture.width();
    if (width <= 29) {
        return true;
    }
    for (int x = 15; x <= width - 15; ++x) {
        if (IsBlack(Picture.pixel(x, Row))) {
            return false;
        }
    }
    return true;
}

std::optional<TPrintoutSaveChoice> DialogChooser(const TPrintoutSaveRequest &Request)
{
    QFileDialog dialog;
    console::CloseCompleterWithDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(Request.Filters);
    if (Request.FilterIndex >= 1 && Request.FilterIndex <= Request.Filters.size()) {
        dialog.selectNameFilter(Request.Filters[Request.FilterIndex - 1]);
    }
    if (!Request.InitialDir.isEmpty()) {
        dialog.setDirectory(Request.InitialDir);
    }
    dialog.selectFile(Request.FileName);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return TPrintoutSaveChoice{dialog.selectedFiles().constFirst(),
                               int(Request.Filters.indexOf(dialog.selectedNameFilter())) + 1};
}

// The console's per-user data folder, where the export keeps its settings file.
QString DefaultSettingsFolder(bool Create)
{
    return GetAppDataFolder(Create);
}

TPrintoutSaveChooser &Chooser()
{
    static TPrintoutSaveChooser chooser = &DialogChooser;
    return chooser;
}

TPrintoutSettingsFolder &SettingsFolder()
{
    static TPrintoutSettingsFolder folder = &DefaultSettingsFolder;
    return folder;
}

// The name with its extension (from the last "." of its last part) replaced, or the extension appended.
QString ChangeFileExt(const QString &FileName, const QString &Extension)
{
    const qsizetype nameStart =
        std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QDir::separator())) + 1;
    const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
    return (dot >= nameStart ? FileName.left(dot) : FileName) + Extension;
}

[[noreturn]] void RaiseSaveFailed(const QString &FileName)
{
    throw EPrintoutExport(FormatMessage(rstrPrintoutSaveFailed, {QDir::toNativeSeparators(FileName)}));
}

void SaveImage(const QImage &Bitmap, const QString &FileName, const char *Format)
{
    TSafeFile file(FileName);
    if (!file.Open() || !Bitmap.save(&file.Device(), Format) || !file.Commit()) {
        RaiseSaveFailed(FileName);
    }
}

void SaveLines(const QByteArrayList &Lines, const QString &FileName)
{
    QByteArray text;
    for (const QByteArray &line : Lines) {
        text += line;
        text += "\r\n";
    }
    if (!SaveWholeFile(FileName, text)) {
        RaiseSaveFailed(FileName);
    }
}

} // namespace

// ---- layout ----

int PrintoutUnitsPerInch(int PageWidth)
{
    return int(std::nearbyint(PageWidth * 25.4 / 210));
}

int PrintoutMargin(int UnitsPerInch)
{
    return int(std::nearbyint(UnitsPerInch * 0.15748031496062992126));
}

int BlankBandCut(const QImage &Picture, int FirstRow, int RowCount)
{
    int blank = -1;
    for (int row = RowCount - 1; row >= 0; --row) {
        if (RowIsBlank(Picture, FirstRow + row)) {
            blank = row;
            break;
        }
    }
    if (blank < 0) {
        return RowCount;
    }
    int printed = -1;
    for (int row = blank - 1; row >= 0; --row) {
        if (!RowIsBlank(Picture, FirstRow + row)) {
            printed = row;
            break;
        }
    }
    if (printed < 0) {
        return RowCount;
    }
    // Printed first row, blank second row: the middle is row 0, which would leave an empty piece and the
    // same rest again for ever; the piece stays uncut instead.
    const int cut = (printed + blank) / 2;
    return cut > 0 ? cut : RowCount;
}

QList<TPrintoutPlacement> PlacePrintout(const QString &Caption, bool Continued, const QImage &Picture,
                                        const TPrintoutGeometry &Geometry, TPrintoutLayoutState &State)
{
    const int m = Geometry.Margin;
    const double s = Geometry.Scale;
    const int ch = Geometry.CaptionHeight;
    const int captionMove = ch / 2 + ch;
    QList<TPrintoutPlacement> placements;
    int firstRow = 0;
    int rows = Picture.height();
    QString caption = Caption;
    int gap = 0;

    // The top moves to the margin and the left edge one column on; past the page's width a new page starts.
    // True when it did.
    auto nextColumn = [&] {
        State.Top = m;
        State.Left += State.Widest + gap;
        if (State.Left + State.Widest > Geometry.PageWidth) {
            ++State.Page;
            State.Left = gap;
            return true;
        }
        return false;
    };
    auto place = [&](bool WriteCaption, int Height, int Rows, bool TopClosed, bool BottomClosed) {
        TPrintoutPlacement placement;
        placement.Page = State.Page;
        if (WriteCaption) {
            placement.HasCaption = true;
            placement.Caption = caption;
            placement.CaptionAt = QPoint(State.Left, State.Top);
            State.Top += captionMove;
        }
        placement.Left = State.Left;
        placement.Top = State.Top;
        placement.Right = State.Left + int(std::trunc(Picture.width() * s)) + 2 * m;
        placement.Bottom = State.Top + Height;
        placement.TopClosed = TopClosed;
        placement.BottomClosed = BottomClosed;
        placement.FirstRow = firstRow;
        placement.RowCount = Rows;
        placements.append(placement);
    };

    while (true) {
        const int blockWidth = int(std::trunc(Picture.width() * s)) + 2 * m;
        const int pictureHeight = int(std::trunc(s * rows));
        const int blockHeight = 2 * m + pictureHeight + ch * 3 / 2;
        State.Widest = std::max(State.Widest, blockWidth);
        const int columns = Geometry.PageWidth / State.Widest;
        gap = (Geometry.PageWidth - State.Widest * columns) / (columns + 1);
        if (State.Left == 0) {
            State.Left = gap;
        }
        if (State.Top == 0) {
            State.Top = m;
        }

        // The frame holds the picture at one printout dot to 0.125 mm both ways: its height is the picture's
        // and the margins', whatever share of the block the caption took.
        const int frameHeight = 2 * m + pictureHeight;
        if (State.Top + blockHeight <= Geometry.PageHeight) {
            place(!Continued, frameHeight, rows, !Continued, true);
            State.Top += m + blockHeight;
            return placements;
        }
        // A block that fits below a column's top margin goes to the next column; on a new page it is laid out
        // once more. One that would not even fit there (only a few units less than a page high) is cut like a
        // block taller than a page, so that no block runs past the page's bottom edge.
        if (m + blockHeight <= Geometry.PageHeight) {
            if (nextColumn()) {
                continue;
            }
            if (Continued) {
                caption.clear();
            }
            place(true, frameHeight, rows, true, true);
            State.Top += m + blockHeight;
            return placements;
        }

        // Taller than a column: the piece that fits a column, cut at a blank band, then the rest from the
        // next column on.
        if (State.Top != m) {
            nextColumn();
        }
        // The piece's frame stands between the column's top and bottom margins and holds the picture at its
        // scale inside its own margins.
        const int available = Geometry.PageHeight - 4 * m - (Continued ? 0 : ch * 3 / 2);
        int pieceRows = std::clamp(int(std::trunc(available / s)), 1, rows);
        pieceRows = BlankBandCut(Picture, firstRow, pieceRows);
        place(!Continued, 2 * m + int(std::trunc(s * pieceRows)), pieceRows, !Continued, false);
        firstRow += pieceRows;
        rows -= pieceRows;
        if (rows <= 0) {
            return placements;
        }
        nextColumn();
        caption.clear();
        Continued = true;
    }
}

QList<QLine> PrintoutFrameLines(const TPrintoutPlacement &Placement, int Margin)
{
    const int left = Placement.Left;
    const int top = Placement.Top;
    const int right = Placement.Right;
    const int bottom = Placement.Bottom;
    QList<QLine> lines;
    if (Placement.TopClosed) {
        lines.append(QLine(left, top, right, top));
    }
    const int rightStart = Placement.TopClosed ? top : top + Margin;
    if (Placement.BottomClosed) {
        lines.append(QLine(right, rightStart, right, bottom));
        lines.append(QLine(right, bottom, left, bottom));
    } else {
        lines.append(QLine(right, rightStart, right, bottom - Margin));
    }
    const int leftStart = Placement.BottomClosed ? bottom : bottom - Margin;
    lines.append(QLine(left, leftStart, left, Placement.TopClosed ? top : top + Margin));
    return lines;
}

QRect PrintoutPictureRect(const TPrintoutPlacement &Placement, int Margin)
{
    return QRect(QPoint(Placement.Left + Margin, Placement.Top + Margin),
                 QPoint(Placement.Right - Margin - 1, Placement.Bottom - Margin - 1));
}

int PrintoutCaptionFontSize(const QString &Title, const std::function<int(int)> &TextWidth, int Limit)
{
    int size = CaptionDefaultSize;
    if (Title.isEmpty()) {
        return size;
    }
    // The bounds keep a title of invisible characters (width 0 at any size) from growing the font for ever.
    while (size < Limit && TextWidth(size) < Limit) {
        ++size;
    }
    while (size > 1 && TextWidth(size) > Limit) {
        --size;
    }
    return size;
}

void WritePrintoutPdf(const QImage &Bitmap, const QString &FileName, const QString &Title)
{
    TSafeFile file(FileName);
    if (!file.Open()) {
        RaiseSaveFailed(FileName);
    }
    QPdfWriter writer(&file.Device());
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(600);

    QFont font(CaptionFontFamily);
    // The canvas has 72 pixels per inch, so a font size counts layout units.
    auto widthAt = [&](int size) {
        font.setPixelSize(size);
        return QFontMetrics(font).horizontalAdvance(Title);
    };
    font.setPixelSize(
        PrintoutCaptionFontSize(Title, widthAt, int(std::trunc(CaptionWidthPixels * PrintoutScale))));

    TPrintoutGeometry geometry;
    geometry.CaptionHeight = QFontMetrics(font).height();
    TPrintoutLayoutState state;
    const QList<TPrintoutPlacement> placements = PlacePrintout(Title, false, Bitmap, geometry, state);

    QPainter painter;
    if (!painter.begin(&writer)) {
        RaiseSaveFailed(FileName);
    }
    const double scale = double(writer.width()) / geometry.PageWidth;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, 2));
    int page = 0;
    for (const TPrintoutPlacement &placement : placements) {
        while (page < placement.Page) {
            if (!writer.newPage()) {
                painter.end();
                RaiseSaveFailed(FileName);
            }
            ++page;
        }
        if (placement.HasCaption && !placement.Caption.isEmpty()) {
            painter.drawText(QRect(placement.CaptionAt, QSize(geometry.PageWidth, geometry.CaptionHeight)),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, placement.Caption);
        }
        for (const QLine &line : PrintoutFrameLines(placement, geometry.Margin)) {
            painter.drawLine(line);
        }
        painter.drawImage(PrintoutPictureRect(placement, geometry.Margin), Bitmap,
                          QRect(0, placement.FirstRow, Bitmap.width(), placement.RowCount));
    }
    if (!painter.end() || !file.Commit()) {
        RaiseSaveFailed(FileName);
    }
}

// ---- export ----

QString ProposedPrintoutName(const QDateTime &Moment)
{
    return QStringLiteral("Printout ") + Moment.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss,zzz"));
}

void SetPrintoutSaveChooser(TPrintoutSaveChooser NewChooser)
{
    Chooser() = NewChooser ? std::move(NewChooser) : TPrintoutSaveChooser(&DialogChooser);
}

void SetPrintoutSettingsFolder(TPrintoutSettingsFolder Folder)
{
    SettingsFolder() = Folder ? std::move(Folder) : TPrintoutSettingsFolder(&DefaultSettingsFolder);
}

void ExportPrintout(const QImage &Bitmap, const QByteArrayList *Lines, const QString &FileName,
                    const QString &Title)
{
    QString fileName = FileName;
    if (fileName.isEmpty()) {
        TPrintoutSaveRequest request;
        const int types = Lines ? TextFileType : TextFileType - 1;
        for (int i = 0; i < types; ++i) {
            request.Filters.append(QString::fromLatin1(FileTypes[i].Filter));
        }
        TIniFile settings(QDir(SettingsFolder()(true)).filePath(SettingsFileName));
        request.InitialDir = settings.ReadString(SettingsSection, QStringLiteral("InitialDir"), QString());
        request.FilterIndex = settings.ReadInteger(SettingsSection, QStringLiteral("FilterIndex"), 1);
        request.FileName = ProposedPrintoutName(QDateTime::currentDateTime());

        const std::optional<TPrintoutSaveChoice> choice = Chooser()(request);
        if (!choice || choice->FileName.isEmpty()) {
            return;
        }
        settings.BeginUpdate();
        settings.WriteString(SettingsSection, QStringLiteral("InitialDir"),
                             QDir::toNativeSeparators(QFileInfo(choice->FileName).absolutePath()));
        settings.WriteInteger(SettingsSection, QStringLiteral("FilterIndex"), choice->FilterIndex);
        settings.EndUpdate();
        fileName = choice->FileName;
        if (choice->FilterIndex >= 1 && choice->FilterIndex <= types) {
            fileName =
                ChangeFileExt(fileName, QString::fromLatin1(FileTypes[choice->FilterIndex - 1].Extension));
        }
    }

    const QString extension = UpperFileExtension(fileName);
    if (extension == QLatin1String(".PDF")) {
        WritePrintoutPdf(Bitmap, fileName, Title);
    } else if (extension == QLatin1String(".PNG")) {
        SaveImage(Bitmap, fileName, "PNG");
    } else if (extension == QLatin1String(".JPG") || extension == QLatin1String(".JPEG")) {
        SaveImage(Bitmap, fileName, "JPEG");
    } else if (extension == QLatin1String(".BMP")) {
        SaveImage(Bitmap, fileName, "BMP");
    } else if (extension == QLatin1String(".TXT") && Lines) {
        SaveLines(*Lines, fileName);
    }
}
