// The console's device error table and its message.
#include "FrameErrorList.h"
#include "MessageBoxes.h"
#include "Translation.h"

#include <gtest/gtest.h>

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
        if (general[i].ErrorCode != 1526) {
            EXPECT_EQ(*general[i].Message, *StdErrors[i].Message) << general[i].ErrorCode;
        }
    }
    EXPECT_EQ(PharmacyErrors.front().ErrorCode, 41);
    EXPECT_EQ(PharmacyErrors[1].ErrorCode, 41);
    EXPECT_EQ(PharmacyErrors.back().ErrorCode, 76);
    EXPECT_EQ(*PharmacyErrors[3].Message, "Błąd kwoty OPŁATA");
}

TEST(FrameErrorList, TextsPassTheTranslationHook)
{
    console::TTranslator::Instance().SetHook([](const QString &t) { return "[" + t + "]"; });
    const QString text = ErrorCodeToText(62);
    const QString unknown = ErrorCodeToText(77);
    console::TTranslator::Instance().SetHook({});
    EXPECT_EQ(text, "[Błąd jednej z wartości numerycznych]");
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
