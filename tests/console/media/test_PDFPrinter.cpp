// Printout export: the layout of a printout on PDF pages (blocks, columns, pages, the cut at blank bands, the
// frame edges), the PDF written from it, and the export by file type with its remembered dialog settings.
#include "Common.IniFile.h"
#include "PDFPrinter.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr int PrintoutWidth = 576; // an 80 mm printout

// A printout picture: white, with printed rows black from column 20 to width - 21.
template <typename Printed> QImage Printout(int Width, int Rows, Printed IsPrinted)
{
    QImage image(Width, Rows, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < Rows; ++y) {
        if (IsPrinted(y)) {
            for (int x = 20; x < Width - 20; ++x) {
                image.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    }
    return image;
}

// Text lines of 20 rows with blank bands of 10 rows between them.
QImage LinedPrintout(int Rows)
{
    return Printout(PrintoutWidth, Rows, [](int y) { return y % 30 < 20; });
}

bool RowIsWhite(const QImage &Image, int Row)
{
    for (int x = 0; x < Image.width(); ++x) {
        if ((Image.pixel(x, Row) & 0xFFFFFF) != 0xFFFFFF) {
            return false;
        }
    }
    return true;
}

TPrintoutGeometry Geometry()
{
    TPrintoutGeometry geometry;
    geometry.CaptionHeight = 20;
    return geometry;
}

struct PdfFacts {
    int Pages = 0;
    QStringList MediaBoxes;
};

PdfFacts ReadPdf(const QString &FileName)
{
    const QString text = QString::fromLatin1(testsupport::readFile(FileName));
    PdfFacts facts;
    facts.Pages = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[([^\\]]*)\\]")).globalMatch(text);
    while (it.hasNext()) {
        facts.MediaBoxes.append(it.next().captured(1).simplified());
    }
    return facts;
}

} // namespace

TEST(PrintoutLayout, PageGeometry)
{
    EXPECT_EQ(PrintoutUnitsPerInch(), 600);
    EXPECT_EQ(PrintoutMargin(), 94);
    EXPECT_NEAR(PrintoutScale, 2.9527559, 1e-7);
}

TEST(PrintoutLayout, BlankBandCut)
{
    struct Case {
        const char *Name;
        int Width, Rows;
        std::function<bool(int)> Printed; // rows black from column 20 to width - 21
        int BlackColumn;                  // when not -1: printed rows are black only in this column
        int Expected;
    };
    const auto band = [](int y) { return y < 10 || y >= 20; };
    const Case cases[] = {
        {"blank rows 10 to 19 of 30", 60, 30, band, -1, 14},
        {"blank band at the bottom", 60, 30, [](int y) { return y < 25; }, -1, 26},
        {"two bands: the lowest counts", 60, 50, [](int y) { return y % 20 < 10; }, -1, 34},
        {"no blank row", 60, 30, [](int) { return true; }, -1, 30},
        {"blank rows only", 60, 30, [](int) { return false; }, -1, 30},
        {"29 pixels wide is blank everywhere", 29, 30, band, 14, 30},
        {"black at column 14 is outside", 60, 30, band, 14, 30},
        {"black at column width - 14 is outside", 60, 30, band, 46, 30},
        {"black at column 15 counts", 60, 30, band, 15, 14},
        {"black at column width - 15 counts", 60, 30, band, 45, 14},
        // Printed first row, blank second row: the middle would be row 0 and the piece empty.
        {"the cut that would leave no row", 60, 30, [](int y) { return y != 1; }, -1, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QImage picture(c.Width, c.Rows, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int y = 0; y < c.Rows; ++y) {
            if (!c.Printed(y)) {
                continue;
            }
            if (c.BlackColumn >= 0) {
                picture.setPixel(c.BlackColumn, y, qRgb(0, 0, 0));
            } else {
                for (int x = 0; x < c.Width; ++x) {
                    picture.setPixel(x, y, qRgb(0, 0, 0));
                }
            }
        }
        EXPECT_EQ(BlankBandCut(picture, 0, c.Rows), c.Expected);
    }
    // A piece further down the picture is judged by its own rows.
    const QImage lined = LinedPrintout(300);
    EXPECT_EQ(BlankBandCut(lined, 30, 40), 24); // rows 30..69: the band 80..89 is outside, 50..59 inside
}

TEST(PrintoutLayout, ShortPrintoutsFillColumnsThenPages)
{
    const QImage picture = LinedPrintout(800);
    const TPrintoutGeometry geometry = Geometry();
    TPrintoutLayoutState state;

    const QList<TPrintoutPlacement> first = PlacePrintout("Raport", false, picture, geometry, state);
    ASSERT_EQ(first.size(), 1);
    const TPrintoutPlacement &block = first[0];
    // Block 1700 + 2 × 94 = 1888 wide: two columns with gaps of (4961 - 2 × 1888) / 3 = 395.
    EXPECT_EQ(state.Widest, 1888);
    EXPECT_TRUE(block.HasCaption);
    EXPECT_EQ(block.Caption, "Raport");
    EXPECT_EQ(block.CaptionAt, QPoint(395, 94));
    // The caption takes 20 / 2 + 20 units; the block is 2 × 94 + trunc(800 × s) + 20 × 3 / 2 high, its
    // frame below the caption 2 × 94 + trunc(800 × s): the picture keeps its scale down as across.
    EXPECT_EQ(block.Left, 395);
    EXPECT_EQ(block.Top, 124);
    EXPECT_EQ(block.Right, 395 + 1888);
    EXPECT_EQ(block.Bottom, 124 + 188 + 2362);
    EXPECT_TRUE(block.TopClosed);
    EXPECT_TRUE(block.BottomClosed);
    EXPECT_EQ(block.FirstRow, 0);
    EXPECT_EQ(block.RowCount, 800);
    EXPECT_EQ(state.Top, block.Bottom + 30 + 94);

    // The second block fits below the first, the third and fourth go to the second column, the fifth to a new
    // page.
    QList<TPrintoutPlacement> more;
    for (int i = 0; i < 4; ++i) {
        more += PlacePrintout(QString("Raport %1").arg(i + 2), false, picture, geometry, state);
    }
    ASSERT_EQ(more.size(), 4);
    EXPECT_EQ(more[0].Page, 0);
    EXPECT_EQ(more[0].CaptionAt, QPoint(395, block.Bottom + 30 + 94));
    EXPECT_EQ(more[1].Page, 0);
    EXPECT_EQ(more[1].CaptionAt, QPoint(395 + 1888 + 395, 94));
    EXPECT_EQ(more[2].Page, 0);
    EXPECT_EQ(more[2].CaptionAt, QPoint(395 + 1888 + 395, more[1].Bottom + 30 + 94));
    EXPECT_EQ(more[3].Page, 1);
    EXPECT_EQ(more[3].CaptionAt, QPoint(395, 94));
    for (const TPrintoutPlacement &placement : more) {
        EXPECT_LE(placement.Bottom, geometry.PageHeight);
        EXPECT_TRUE(placement.HasCaption);
    }
}

TEST(PrintoutLayout, LongPrintoutIsCutAtBlankBandsIntoColumnsAndPages)
{
    // Three columns of printout (a column holds some 2300 rows).
    const QImage picture = LinedPrintout(6000);
    const TPrintoutGeometry geometry = Geometry();
    TPrintoutLayoutState state;
    const QList<TPrintoutPlacement> pieces =
        PlacePrintout("Raport okresowy", false, picture, geometry, state);
    ASSERT_EQ(pieces.size(), 3);

    int nextRow = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        const TPrintoutPlacement &piece = pieces[i];
        EXPECT_EQ(piece.FirstRow, nextRow);
        nextRow += piece.RowCount;
        EXPECT_EQ(piece.HasCaption, i == 0);
        EXPECT_EQ(piece.TopClosed, i == 0);
        EXPECT_EQ(piece.BottomClosed, i == pieces.size() - 1);
        EXPECT_GE(piece.Top, geometry.Margin);
        EXPECT_LE(piece.Bottom, geometry.PageHeight);
        EXPECT_EQ(piece.Right - piece.Left, 1888);
        if (i + 1 < pieces.size()) {
            // The cut runs through a blank band: the rest starts with a blank row.
            EXPECT_GE((piece.FirstRow + piece.RowCount) % 30, 20);
        }
    }
    EXPECT_EQ(nextRow, picture.height());
    // Column order: two columns on the first page, then the first column of the second.
    EXPECT_EQ(pieces[0].Page, 0);
    EXPECT_EQ(pieces[0].Left, 395);
    EXPECT_EQ(pieces[1].Page, 0);
    EXPECT_EQ(pieces[1].Left, 395 + 1888 + 395);
    EXPECT_EQ(pieces[1].Top, geometry.Margin);
    EXPECT_EQ(pieces[2].Page, 1);
    EXPECT_EQ(pieces[2].Left, 395);
    // A cut piece's frame is as high as its rows and its two margins, and ends above the page's margin.
    for (const TPrintoutPlacement &piece : pieces) {
        EXPECT_EQ(piece.Bottom - piece.Top, 2 * geometry.Margin + int(piece.RowCount * PrintoutScale));
        EXPECT_LE(piece.Bottom, geometry.PageHeight - geometry.Margin);
    }
}

// Every block and every piece draws its rows at one dot to 0.125 mm down as well as across: neither the
// caption's share of a block nor a piece's margins stretch or squeeze the picture.
TEST(PrintoutLayout, PictureKeepsItsScaleBothWays)
{
    for (const int rows : {40, 800, 2290, 6000}) {
        SCOPED_TRACE(rows);
        const QImage picture = LinedPrintout(rows);
        TPrintoutLayoutState state;
        const TPrintoutGeometry geometry = Geometry();
        for (const TPrintoutPlacement &placement : PlacePrintout("Raport", false, picture, geometry, state)) {
            const QRect drawn = PrintoutPictureRect(placement, geometry.Margin);
            EXPECT_LE(std::abs(drawn.width() - picture.width() * PrintoutScale), 1.0);
            EXPECT_LE(std::abs(drawn.height() - placement.RowCount * PrintoutScale), 1.0);
        }
    }
}

TEST(PrintoutLayout, BlockJustShorterThanAPageIsCutInsteadOfRunningOffIt)
{
    // A rest (or a printout) whose block is less than a page but more than a page less its top margin high
    // fits no column: it is cut too. Also with one column per page, where moving on would never end.
    struct Case {
        int Width, Rows;
    };
    for (const Case c : {Case{PrintoutWidth, 6900}, Case{PrintoutWidth, 2290}, Case{900, 2290}}) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Rows);
        const QImage picture = Printout(c.Width, c.Rows, [](int y) { return y % 30 < 20; });
        TPrintoutLayoutState state;
        const QList<TPrintoutPlacement> pieces = PlacePrintout("Raport", false, picture, Geometry(), state);
        ASSERT_GE(pieces.size(), 2);
        int rows = 0;
        for (const TPrintoutPlacement &piece : pieces) {
            EXPECT_LE(piece.Bottom, PrintoutPageHeight);
            rows += piece.RowCount;
        }
        EXPECT_EQ(rows, c.Rows);
    }
}

TEST(PrintoutLayout, PrintoutWithoutBlankBandsIsCutAtTheColumnHeight)
{
    const QImage picture = Printout(PrintoutWidth, 5000, [](int) { return true; });
    TPrintoutLayoutState state;
    const QList<TPrintoutPlacement> pieces = PlacePrintout(QString(), false, picture, Geometry(), state);
    ASSERT_EQ(pieces.size(), 3);
    // (7016 - 4 × 94 - 30) / s rows, then (7016 - 4 × 94) / s rows, then the rest: the page's two margins
    // and the frame's own two around the picture.
    EXPECT_EQ(pieces[0].RowCount, 2238);
    EXPECT_EQ(pieces[1].RowCount, 2248);
    EXPECT_EQ(pieces[2].RowCount, 5000 - 2238 - 2248);
}

TEST(PrintoutLayout, FrameEdges)
{
    TPrintoutPlacement p;
    p.Left = 100;
    p.Top = 200;
    p.Right = 1000;
    p.Bottom = 3000;
    const int m = 94;
    struct Case {
        bool TopClosed, BottomClosed;
        QList<QLine> Lines;
    };
    const Case cases[] = {
        {true,
         true,
         {QLine(100, 200, 1000, 200), QLine(1000, 200, 1000, 3000), QLine(1000, 3000, 100, 3000),
          QLine(100, 3000, 100, 200)}},
        {false,
         true,
         {QLine(1000, 294, 1000, 3000), QLine(1000, 3000, 100, 3000), QLine(100, 3000, 100, 294)}},
        {true, false, {QLine(100, 200, 1000, 200), QLine(1000, 200, 1000, 2906), QLine(100, 2906, 100, 200)}},
        {false, false, {QLine(1000, 294, 1000, 2906), QLine(100, 2906, 100, 294)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.TopClosed << c.BottomClosed);
        p.TopClosed = c.TopClosed;
        p.BottomClosed = c.BottomClosed;
        EXPECT_EQ(PrintoutFrameLines(p, m), c.Lines);
    }
    EXPECT_EQ(PrintoutPictureRect(p, m), QRect(194, 294, 712, 2612));
}

TEST(PrintoutLayout, CaptionFontSizeApproachesTheLimitFromBelow)
{
    const auto tenPerPoint = [](int size) { return size * 10; };
    EXPECT_EQ(PrintoutCaptionFontSize(QString(), tenPerPoint, 1116), 10);
    EXPECT_EQ(PrintoutCaptionFontSize("Raport", tenPerPoint, 1116), 111);
    EXPECT_EQ(PrintoutCaptionFontSize(
                  "Raport", [](int size) { return size * 200; }, 1116),
              5);
    EXPECT_EQ(PrintoutCaptionFontSize(
                  "Raport", [](int size) { return size * 10; }, 50),
              5);
    // Text without width cannot make the font grow for ever.
    EXPECT_LE(PrintoutCaptionFontSize(
                  "\u200B", [](int) { return 0; }, 1116),
              1116);
}

class PrintoutExport : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Settings = Dir.filePath("settings");
        SetPrintoutSettingsFolder([this](bool Create) {
            if (Create) {
                QDir().mkpath(Settings);
            }
            return Settings;
        });
        SetPrintoutSaveChooser(
            [this](const TPrintoutSaveRequest &Request) -> std::optional<TPrintoutSaveChoice> {
                Requests.append(Request);
                return Answer;
            });
    }
    void TearDown() override
    {
        SetPrintoutSaveChooser({});
        SetPrintoutSettingsFolder({});
    }
    QString SettingsFile() const { return QDir(Settings).filePath("SavePrintoutToFileSettings.ini"); }
    QString File(const QString &Name) const { return Dir.filePath(Name); }

    QTemporaryDir Dir;
    QString Settings;
    QList<TPrintoutSaveRequest> Requests;
    std::optional<TPrintoutSaveChoice> Answer;
    QImage Picture = LinedPrintout(400);
};

TEST_F(PrintoutExport, ProposedNameCarriesTheMoment)
{
    EXPECT_EQ(ProposedPrintoutName(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123))),
              "Printout 2024-03-05 14-07-09,123");
}

TEST_F(PrintoutExport, ChosenTypeDecidesTheExtensionAndIsRemembered)
{
    Answer = TPrintoutSaveChoice{File("x.pdf"), 3};
    ExportPrintout(Picture, nullptr, QString(), QString());

    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests[0].Filters,
              (QStringList{"Portable Document Format (*.pdf)", "Portable Network Graphics File (*.png)",
                           "JPEG Image File (*.jpg)", "Bitmaps (*.bmp)"}));
    EXPECT_EQ(Requests[0].FilterIndex, 1);
    EXPECT_TRUE(Requests[0].InitialDir.isEmpty());
    EXPECT_TRUE(QRegularExpression("^Printout \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d,\\d{3}$")
                    .match(Requests[0].FileName)
                    .hasMatch())
        << Requests[0].FileName.toStdString();

    EXPECT_FALSE(QFile::exists(File("x.pdf")));
    EXPECT_TRUE(testsupport::readFile(File("x.jpg")).startsWith("\xFF\xD8\xFF"));
    TIniFile settings(SettingsFile());
    EXPECT_EQ(settings.ReadString("SavePrintoutToFileSettings", "InitialDir", ""),
              QDir(Dir.path()).absolutePath());
    EXPECT_EQ(settings.ReadInteger("SavePrintoutToFileSettings", "FilterIndex", 0), 3);

    // The next dialog opens there, on that type; with text lines it offers text files too.
    const QByteArrayList lines{"Linia 1", "Linia \xB9\xE6"};
    Answer = TPrintoutSaveChoice{File("Printout 2024-03-05 14-07-09,123"), 5};
    ExportPrintout(Picture, &lines, QString(), QString());
    ASSERT_EQ(Requests.size(), 2);
    EXPECT_EQ(Requests[1].FilterIndex, 3);
    EXPECT_EQ(Requests[1].InitialDir, QDir(Dir.path()).absolutePath());
    EXPECT_EQ(Requests[1].Filters.size(), 5);
    EXPECT_EQ(Requests[1].Filters.last(), "Text files (*.txt)");
    EXPECT_EQ(testsupport::readFile(File("Printout 2024-03-05 14-07-09,123.txt")),
              "Linia 1\r\nLinia \xB9\xE6\r\n");
}

TEST_F(PrintoutExport, CancelledDialogWritesNothing)
{
    Answer.reset();
    ExportPrintout(Picture, nullptr, QString(), QString());
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(TIniFile(SettingsFile()).SectionExists("SavePrintoutToFileSettings"));
}

TEST_F(PrintoutExport, GivenNameDecidesTheTypeByItsExtension)
{
    const QByteArrayList lines{"a", "b"};
    struct Case {
        const char *Name;
        const char *Starts; // empty: nothing written
    };
    const Case cases[] = {
        {"a.png", "\x89PNG"},
        {"a.PNG", "\x89PNG"},
        {"b.jpg", "\xFF\xD8\xFF"},
        {"c.jpeg", "\xFF\xD8\xFF"},
        {"d.bmp", "BM"},
        {"e.txt", "a\r\nb\r\n"},
        {"f.Pdf", "%PDF"},
        {"g.gif", ""},
        {"h.tif", ""},
        {"i", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ExportPrintout(Picture, &lines, File(c.Name), QString());
        if (*c.Starts) {
            EXPECT_TRUE(testsupport::readFile(File(c.Name)).startsWith(c.Starts));
        } else {
            EXPECT_FALSE(QFile::exists(File(c.Name)));
        }
    }
    // A text type without lines writes nothing; no dialog was asked for any of these.
    ExportPrintout(Picture, nullptr, File("j.txt"), QString());
    EXPECT_FALSE(QFile::exists(File("j.txt")));
    EXPECT_TRUE(Requests.isEmpty());
}

TEST_F(PrintoutExport, FileThatCannotBeWrittenRaises)
{
    const QByteArrayList lines{"a"};
    for (const char *name : {"x.pdf", "x.png", "x.jpg", "x.bmp", "x.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(ExportPrintout(Picture, &lines, File(QString("missing-folder/") + name), QString()),
                     EPrintoutExport);
    }
}

TEST_F(PrintoutExport, PdfOfAThreePagePrintoutIsA4AndRendersForAPerson)
{
    // Five columns' worth: three A4 pages of two columns.
    const QImage picture = LinedPrintout(11000);
    const QString pdf = File("long.pdf");
    ExportPrintout(picture, nullptr, pdf, "Raport okresowy");

    const PdfFacts facts = ReadPdf(pdf);
    EXPECT_EQ(facts.Pages, 3);
    ASSERT_EQ(facts.MediaBoxes.size(), 3);
    for (const QString &box : facts.MediaBoxes) {
        const QStringList numbers = box.split(' ');
        ASSERT_EQ(numbers.size(), 4) << box.toStdString();
        // A4 in points: 595.28 × 841.89.
        EXPECT_NEAR(numbers[2].toDouble(), 595.28, 0.5);
        EXPECT_NEAR(numbers[3].toDouble(), 841.89, 0.5);
    }

    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty()) {
        GTEST_SKIP() << "pdftoppm is not installed; the pages are not rendered";
    }
    const QString out = testsupport::outputDir("console-media");
    const QString prefix = QDir(out).filePath("printout-page");
    QProcess render;
    render.start(pdftoppm, {"-png", "-r", "40", pdf, prefix});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        QImage rendered(QStringLiteral("%1-%2.png").arg(prefix).arg(page));
        ASSERT_FALSE(rendered.isNull());
        // The page is printed on: not white in the middle band of the first column.
        bool printed = false;
        for (int y = rendered.height() / 4; y < rendered.height() * 3 / 4 && !printed; ++y) {
            printed = !RowIsWhite(rendered.copy(0, y, rendered.width() / 2, 1), 0);
        }
        EXPECT_TRUE(printed);
    }
}

TEST_F(PrintoutExport, DefaultDialogOffersTheRememberedTypeAndReturnsTheChosenOne)
{
    SetPrintoutSaveChooser({});
    QDir().mkpath(Settings);
    {
        TIniFile settings(SettingsFile());
        settings.WriteString("SavePrintoutToFileSettings", "InitialDir", Dir.path());
        settings.WriteInteger("SavePrintoutToFileSettings", "FilterIndex", 2);
    }
    QString shownFilter;
    QString shownFolder;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownFilter = dialog->selectedNameFilter();
        shownFolder = dialog->directory().absolutePath();
        dialog->selectNameFilter("Bitmaps (*.bmp)");
        dialog->selectFile(File("chosen.pdf"));
        static_cast<QDialog *>(dialog)->accept();
    });
    ExportPrintout(Picture, nullptr, QString(), QString());
    EXPECT_EQ(shownFilter, "Portable Network Graphics File (*.png)");
    EXPECT_EQ(shownFolder, QDir(Dir.path()).absolutePath());
    EXPECT_TRUE(testsupport::readFile(File("chosen.bmp")).startsWith("BM"));
    EXPECT_EQ(TIniFile(SettingsFile()).ReadInteger("SavePrintoutToFileSettings", "FilterIndex", 0), 4);
}
