#pragma once

// Saving a device printout shown as a picture: a PDF document with the printout laid out on pages as framed
// strips (a long printout cut at blank bands, so no printed line is split between pages), a PNG, JPEG or BMP
// picture, or the printout's text lines. The layout is a plain function of the picture and the geometry; the
// PDF writer only draws what it returns.

#include "Common.Exception.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QImage>
#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The printout file could not be written.
HALVOR_DECLARE_EXCEPTION(EPrintoutExport, Exception);

extern QString rstrPrintoutSaveFailed;

// ---- page geometry, in the layout's units (an A4 page 4961 units wide) ----

constexpr int PrintoutPageWidth = 4961;  // 210 mm at 600 units per inch
constexpr int PrintoutPageHeight = 7016; // 297 mm at 600 units per inch

// Units per inch of a page of that width: 600 for the A4 page.
int PrintoutUnitsPerInch(int PageWidth = PrintoutPageWidth);
// The 4 mm margin: 94 units on the A4 page.
int PrintoutMargin(int UnitsPerInch = PrintoutUnitsPerInch());
// Layout units per printout pixel: a pixel spans 0.125 mm, the printer's dot pitch.
constexpr double PrintoutScale = 0.125 / (25.4 / 600);

struct TPrintoutGeometry {
    int PageWidth = PrintoutPageWidth;
    int PageHeight = PrintoutPageHeight;
    int Margin = PrintoutMargin();
    double Scale = PrintoutScale;
    int CaptionHeight = 0; // text height of the caption font
};

// Where the next block goes. Left and Top of 0 mean that nothing is placed yet on the current page.
struct TPrintoutLayoutState {
    int Widest = 0; // the widest block so far
    int Left = 0;   // left edge of the current column
    int Top = 0;    // top of the free space in the current column
    int Page = 0;   // 0-based
};

// One framed piece of the printout on a page.
struct TPrintoutPlacement {
    int Page = 0;
    bool HasCaption = false; // a caption (possibly empty) is written at CaptionAt
    QString Caption;
    QPoint CaptionAt;
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // the frame's corners
    bool TopClosed = false, BottomClosed = false;
    int FirstRow = 0, RowCount = 0; // the rows of the printout picture shown in the frame
};

// The rows of a piece that starts at FirstRow and is RowCount rows high once it is cut at the middle of its
// lowest blank band: the new row count, or RowCount itself when the piece has no blank band with printed rows
// above it, or when the cut would leave no row at all. A row is blank when the picture is at most 29 pixels
// wide or no pixel from column 15 to column width - 15 is black.
int BlankBandCut(const QImage &Picture, int FirstRow, int RowCount);

// Lays out the printout picture from the state on: one block when it fits a column, otherwise pieces on the
// following columns and pages, each cut at a blank band, only the first with the caption. Continued marks a
// block that carries on an earlier piece (no caption, open top edge). The state moves past what was placed.
// A block too high for a column below its top margin is cut like one taller than a page.
QList<TPrintoutPlacement> PlacePrintout(const QString &Caption, bool Continued, const QImage &Picture,
                                        const TPrintoutGeometry &Geometry, TPrintoutLayoutState &State);

// The frame's lines (drawn with pen width 2): an open top or bottom edge leaves a gap of Margin at the
// right edge's end and the left edge's start.
QList<QLine> PrintoutFrameLines(const TPrintoutPlacement &Placement, int Margin);
// The rectangle the piece's picture is stretched into: the frame less Margin on every side.
QRect PrintoutPictureRect(const TPrintoutPlacement &Placement, int Margin);

// The caption font's size: 10, or for a title the size at which its width (TextWidth of a size) comes closest
// to Limit from below: raised while narrower, then lowered while wider.
int PrintoutCaptionFontSize(const QString &Title, const std::function<int(int)> &TextWidth, int Limit);

// Writes the PDF document: one A4 page after another, portrait, no margins, 600 dots per inch; the caption
// in Liberation Sans. Raises EPrintoutExport when the file cannot be written.
void WritePrintoutPdf(const QImage &Bitmap, const QString &FileName, const QString &Title);

// ---- export ----

// "Printout " and the moment as "yyyy-MM-dd HH-mm-ss,zzz".
QString ProposedPrintoutName(const QDateTime &Moment);

struct TPrintoutSaveRequest {
    QStringList Filters; // "Portable Document Format (*.pdf)", ...; index 1 is the first
    QString InitialDir;  // empty: the chooser's own
    int FilterIndex = 1;
    QString FileName; // the proposed name
};

struct TPrintoutSaveChoice {
    QString FileName;
    int FilterIndex = 1;
};

// Asks for the file; no value when the person cancelled.
using TPrintoutSaveChooser = std::function<std::optional<TPrintoutSaveChoice>(const TPrintoutSaveRequest &)>;
// The folder of the export settings file, created when asked.
using TPrintoutSettingsFolder = std::function<QString(bool Create)>;

// An empty function restores the default: a save dialog; the per-user application data folder.
void SetPrintoutSaveChooser(TPrintoutSaveChooser Chooser);
void SetPrintoutSettingsFolder(TPrintoutSettingsFolder Folder);

// Saves the printout. Without a file name the chooser asks for one (the text type only offered with Lines),
// remembering the folder and the type in "SavePrintoutToFileSettings.ini"; the chosen type's extension
// replaces the typed one. The type comes from the upper-cased extension: ".PDF", ".PNG", ".JPG" or ".JPEG",
// ".BMP", ".TXT" (the lines with CR LF); any other writes nothing. Raises EPrintoutExport when a file cannot
// be written.
void ExportPrintout(const QImage &Bitmap, const QByteArrayList *Lines, const QString &FileName,
                    const QString &Title);
