// The console's message boxes: the scripted double answers, the real box shows Polish buttons and the default
// asked for.
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace console;

TEST(MessageBoxes, TheDoubleRecordsAndAnswers)
{
    // Constructing the double is enough to put it in place for the whole process, as the last
    // check of MessageBoxes() shows; from then on AskQuestion answers without opening a window.
    TScriptedMessageBoxes boxes;
    boxes.Answer(TMessageButton::No);
    EXPECT_EQ(
        AskQuestion("Potwierdź", "Usunąć?", {TMessageButton::Yes, TMessageButton::No}, TMessageButton::Yes),
        TMessageButton::No);
    // Out of answers: the default button.
    EXPECT_EQ(AskQuestion("Potwierdź", "Jeszcze raz?", {TMessageButton::Yes, TMessageButton::No},
                          TMessageButton::No),
              TMessageButton::No);
    ShowPlainMessage("Koniec");
    // Two questions and one message make three requests. ASSERT stops here on a shorter list,
    // before the indexes below would run past its end.
    ASSERT_EQ(boxes.Requests().size(), 3);
    EXPECT_EQ(boxes.Requests()[0].Kind, TMessageKind::Question);
    EXPECT_EQ(boxes.Requests()[0].Caption, "Potwierdź");
    EXPECT_EQ(boxes.Requests()[2].Text, "Koniec");
    EXPECT_EQ(&MessageBoxes(), &boxes);
}

TEST(MessageBoxes, TheRealBoxHasPolishButtonsAndTheDefaultAskedFor)
{
    for (const TMessageButton def : {TMessageButton::Yes, TMessageButton::No}) {
        TMessageRequest r;
        r.Kind = TMessageKind::Question;
        r.Caption = "Potwierdź";
        r.Text = "Przerwać?";
        r.Buttons = {TMessageButton::Yes, TMessageButton::No};
        r.Default = def;
        // CreateBox builds the box without running it, so its buttons and texts can be read with
        // no user and no event loop.
        const auto box = TQtMessageBoxes::CreateBox(r);
        QStringList texts;
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        // The order of buttons() is not what is tested, so the texts are sorted before the
        // comparison.
        texts.sort();
        EXPECT_EQ(texts, (QStringList{"Nie", "Tak"}));
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), def == TMessageButton::Yes ? "Tak" : "Nie");
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->windowTitle(), "Potwierdź");
    }
}

TEST(MessageBoxes, TheRealBoxReturnsTheButtonClicked)
{
    SetMessageBoxes(nullptr);
    // AskQuestion blocks until the box closes, so the click has to be scheduled beforehand; the
    // timer fires inside the box's own event loop.
    QTimer::singleShot(50, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton *b : box->buttons())
            if (b->text() == "Nie")
                b->click();
    });
    // The default is Yes, so a No can come from the click alone.
    EXPECT_EQ(AskQuestion("Potwierdź", "?", {TMessageButton::Yes, TMessageButton::No}, TMessageButton::Yes),
              TMessageButton::No);
}
