// The console's three fixed-caption boxes: the caption, the icon kind and the buttons each one asks for, and
// the default button that Enter takes.
#include "CommonDialogs.h"
#include "MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace console;

TEST(CommonDialogs, EachBoxHasItsCaptionIconAndButtons)
{
    TScriptedMessageBoxes boxes;
    TDialog::ShowInfo(QStringLiteral("Gotowe."));
    TDialog::ShowError(QStringLiteral("Nie udało się."));
    boxes.Answer(TMessageButton::Yes);
    EXPECT_TRUE(TDialog::Confirm(QStringLiteral("Przestawić?"), false));
    ASSERT_EQ(boxes.Requests().size(), 3);
    const struct {
        TMessageKind Kind;
        const char *Caption;
        QList<TMessageButton> Buttons;
    } expected[] = {
        {TMessageKind::Information, "Informacja", {TMessageButton::OK}},
        {TMessageKind::Warning, "Błąd", {TMessageButton::OK}},
        {TMessageKind::Question, "Potwierdź", {TMessageButton::Yes, TMessageButton::No}},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes.Requests()[i].Kind, expected[i].Kind);
        EXPECT_EQ(boxes.Requests()[i].Caption, QString::fromUtf8(expected[i].Caption));
        EXPECT_EQ(boxes.Requests()[i].Buttons, expected[i].Buttons);
    }
    EXPECT_EQ(boxes.Requests()[0].Text, QStringLiteral("Gotowe."));
}

TEST(CommonDialogs, EnterTakesTheDefaultAnswerOfAConfirmation)
{
    for (const bool defaultYes : {false, true}) {
        SCOPED_TRACE(defaultYes);
        TScriptedMessageBoxes boxes; // no scripted answer: the box's default button is chosen
        EXPECT_EQ(TDialog::Confirm(QStringLiteral("Przestawić?"), defaultYes), defaultYes);
        // The real box puts the same button under Enter.
        const auto box = TQtMessageBoxes::CreateBox(boxes.Requests().constFirst());
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), defaultYes ? QStringLiteral("Tak") : QStringLiteral("Nie"));
    }
}
