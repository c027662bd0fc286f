// The console's device error table and its message.
#include "ConsoleControls.h"
#include "DQX210.Errors.h"
#include "FrameErrorList.h"
#include "MessageBoxes.h"
#include "Translation.h"

#include <QLabel>
#include <gtest/gtest.h>

// Follows a device error code to the text shown for it. ErrorCodeToText gives an empty text for 0,
// prefers the general table to the pharmacy one, and falls back to a sentence with the number for
// a code in neither. ShowDeviceError puts that text in a message box, and TErrorListFrame lists
// both tables in one grid. The translation hook is shared by the whole process, so the test that
// sets it also clears it.
TEST(FrameErrorList, Lookups)
{
    EXPECT_EQ(ErrorCodeToText(0), "");
    EXPECT_EQ(ErrorCodeToText(41), *StdErrors[40].Message) << "the general table wins over the pharmacy one";
    EXPECT_NE(ErrorCodeToText(41), "Błąd napisu <recepta>");
    EXPECT_EQ(ErrorCodeToText(62), "Błąd jednej z wartości numerycznych");
    EXPECT_EQ(ErrorCodeToText(76), "Błąd pola <nazwa>");
    EXPECT_EQ(ErrorCodeToText(77), "Nieznany błąd o kodzie 77");
    EXPECT_EQ(ErrorCodeToText(-5), "Nieznany błąd o kodzie -5");
    EXPECT_EQ(ErrorCodeToText(1526), "Nieobsługiwany typ eDokumentu");
    EXPECT_EQ(ErrorCodeToText(1), "Niezaprogramowany zegar");
    EXPECT_EQ(ErrorCodeToText(9999), "Błąd krytyczny");
}

TEST(FrameErrorList, TablesMatchTheLinkTableButForOneText)
{
    const std::vector<TErrorData> &general = GeneralErrors();
    ASSERT_EQ(general.size(), StdErrors.size());
    for (size_t i = 0; i < general.size(); ++i) {
        EXPECT_EQ(general[i].ErrorCode, StdErrors[i].ErrorCode);
        // The codes are compared for every entry; the text of 1526 alone may differ between the
        // two tables.
        if (general[i].ErrorCode != 1526) {
            EXPECT_EQ(*general[i].Message, *StdErrors[i].Message) << general[i].ErrorCode;
        }
    }
    // Code 41 opens the pharmacy table twice, so a code does not identify a single row there.
    EXPECT_EQ(PharmacyErrors.front().ErrorCode, 41);
    EXPECT_EQ(PharmacyErrors[1].ErrorCode, 41);
    EXPECT_EQ(PharmacyErrors.back().ErrorCode, 76);
    EXPECT_EQ(*PharmacyErrors[3].Message, "Błąd kwoty OPŁATA");
}

TEST(FrameErrorList, TextsPassTheTranslationHook)
{
    console::TTranslator::Instance().SetHook([](const QString &t) { return "[" + t + "]"; });
    // Both texts are fetched while the hook is set, and the hook is cleared before the comparisons
    // so that later tests see plain texts.
    const QString text = ErrorCodeToText(62);
    const QString unknown = ErrorCodeToText(77);
    console::TTranslator::Instance().SetHook({});
    EXPECT_EQ(text, "[Błąd jednej z wartości numerycznych]");
    // The sentence for an unknown code comes back without the brackets, so it does not go through
    // the hook.
    EXPECT_EQ(unknown, "Nieznany błąd o kodzie 77");
}

TEST(FrameErrorList, ShowDeviceErrorShowsAPlainBox)
{
    console::TScriptedMessageBoxes boxes;
    ShowDeviceError("#c", 12);
    ASSERT_EQ(boxes.Requests().size(), 1);
    const console::TMessageRequest &r = boxes.Requests().front();
    EXPECT_EQ(r.Text, "Komenda: #c\r\nKod błędu: 12\r\nOpis błędu: Błąd nagłówka");
    EXPECT_EQ(r.Kind, console::TMessageKind::Plain);
    EXPECT_EQ(r.Buttons, QList<console::TMessageButton>{console::TMessageButton::OK});
}

TEST(FrameErrorList, FrameListsBothTables)
{
    TErrorListFrame frame;
    TStringGrid *grid = frame.ErrorList;
    // One header row, 254 general errors, an empty row, the caption and 37 pharmacy errors make
    // 294.
    ASSERT_EQ(grid->RowCount(), 294);
    EXPECT_EQ(frame.Title->text(), "Wykaz błędów");
    EXPECT_EQ(QStringList({grid->Cell(0, 0), grid->Cell(1, 0)}), QStringList({"Kod", "Opis"}));
    EXPECT_EQ(grid->Cell(0, 1), QString::number(StdErrors[0].ErrorCode));
    // The header shifts the general table by one: entry 253 stands in row 254.
    EXPECT_EQ(grid->Cell(1, 254), *StdErrors[253].Message);
    EXPECT_EQ(grid->Cell(0, 255), "");
    EXPECT_EQ(grid->Cell(1, 255), "");
    EXPECT_EQ(grid->Cell(1, 256), "Błędy zgłaszane przez drukarki apteczne");
    EXPECT_EQ(grid->Cell(0, 257), "41");
    EXPECT_EQ(grid->Cell(0, 258), "41") << "41 stands twice below the caption";
    EXPECT_EQ(grid->Cell(1, 258), "Błąd napisu <recepta>");
    EXPECT_EQ(grid->Cell(0, 293), "76");

    frame.resize(400, 300);
    frame.show();
    frame.FrameResize();
    EXPECT_EQ(grid->columnWidth(0), 50);
    // The second column takes the viewport's width less the 50 of the first column and one pixel
    // more.
    EXPECT_EQ(grid->columnWidth(1), grid->viewport()->width() - 51);

    // What a person sees: odd rows in the alternate base colour, even ones in the base colour.
    QPalette palette = grid->palette();
    // The two colours are set far apart, so that a sampled pixel tells the rows apart whatever the
    // desktop's own palette is.
    palette.setColor(QPalette::AlternateBase, QColor(10, 200, 30));
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    grid->setPalette(palette);
    const QImage image = grid->viewport()->grab().toImage();
    // Sampled 4 pixels from the right end of the text column and 3 below the top of the row, to
    // meet the background and not a letter.
    const int x = grid->columnViewportPosition(1) + grid->columnWidth(1) - 4;
    auto colourAt = [&](int Row) { return image.pixelColor(x, grid->rowViewportPosition(Row) + 3); };
    EXPECT_EQ(colourAt(1), QColor(10, 200, 30));
    EXPECT_EQ(colourAt(2), QColor(250, 250, 250));
    EXPECT_EQ(colourAt(3), QColor(10, 200, 30));
}
