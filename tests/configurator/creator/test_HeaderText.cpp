// The header text step: lines split and joined by the keyboard, the bold and double-width rule, the undo
// history, the line-length guard, the import refusal, and the unsaved-data flag of the header steps.

#include "test_HeaderSteps.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using T = TInformationType;

// Drives the header text step with key presses and button clicks, then compares the shared lines
// with short descriptions of their text and word kinds. No device takes part, so a test that
// depends on the line length sets it by hand. Filling all ten lines with numbers makes a shifted,
// lost or doubled line show up in the comparison. Tests that count undo snapshots first reset the
// buffer, which leaves the present lines as its one snapshot. The later tests also pass through
// the data and contents steps, because the unsaved flag and the step index belong to the whole
// creator.
class HeaderText : public HeaderSteps {
protected:
    // Lines "1" to "10", each one word of kind Other.
    void NumberedLines()
    {
        QList<QList<std::pair<QString, T>>> fields;
        for (int i = 1; i <= 10; ++i)
            fields.append({{QString::number(i), T::Other}});
        SetLines(fields);
    }
    // Index counts from 0, and Caret is the number of characters before the cursor. The caret is
    // set first because Enter, Backspace and Delete act differently at the start, inside and at
    // the end of a line.
    void Key(int Index, int Caret, Qt::Key K)
    {
        Text->Line[Index]->setCursorPosition(Caret);
        QTest::keyClick(Text->Line[Index], K);
    }
};

// Both ends are included. The 8 is the kind Other, which NumberedLines gives to each word, so the
// result can be set beside Described() directly.
QStringList NumberedDescribed(int From, int To)
{
    QStringList out;
    for (int i = From; i <= To; ++i)
        out << QStringLiteral("%1|8").arg(i);
    return out;
}

} // namespace

TEST_F(HeaderText, KeysSplitAndJoinLines)
{
    struct Case {
        const char *name;
        bool numbered; // lines "1" to "10", else "00-001 Warszawa" (postal code, city) over "ORBA" (name)
        int line;
        int caret;
        Qt::Key key;
        // Written as Described() returns it: empty lines after the last text are dropped, while
        // empty lines above it stay as "|".
        QStringList expected;
    };
    // The carets follow from the text: "00-001 " is 7 characters, so 11 falls after "Wars" and 15
    // is the end of "00-001 Warszawa". In a split both halves keep the word's kind. A join puts a
    // blank between the texts, so "2" and "3" become "2 3" with two words of kind 8.
    const Case cases[] = {
        {"Enter inside a city word: two city words on two lines",
         false,
         0,
         11,
         Qt::Key_Return,
         {"00-001 Wars|23", "zawa|3", "ORBA|1"}},
        {"Enter at the end of a line: an empty line below",
         false,
         0,
         15,
         Qt::Key_Return,
         {"00-001 Warszawa|23", "|", "ORBA|1"}},
        {"Enter at the start of a line: the line moves down",
         false,
         0,
         0,
         Qt::Key_Return,
         {"|", "00-001 Warszawa|23", "ORBA|1"}},
        {"Enter on the tenth line: nothing", true, 9, 1, Qt::Key_Return, NumberedDescribed(1, 10)},
        {"Backspace at the start of line 3: joined to line 2, the lines below move up", true, 2, 0,
         Qt::Key_Backspace, QStringList{"1|8", "2 3|88"} + NumberedDescribed(4, 10)},
        {"Delete at the end of line 1: line 2 joined to it", true, 0, 1, Qt::Key_Delete,
         QStringList{"1 2|88"} + NumberedDescribed(3, 10)},
        {"Delete at the end of line 10: nothing", true, 9, 2, Qt::Key_Delete, NumberedDescribed(1, 10)},
        {"Backspace deleting the first character: no join", true, 2, 1, Qt::Key_Backspace,
         QStringList{"1|8", "2|8", "|"} + NumberedDescribed(4, 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Either branch goes through SetLines, which resets the lines first, so no case sees what
        // the one before it left.
        if (c.numbered)
            NumberedLines();
        else
            SetLines({{{"00-001", T::PostalCode}, {"Warszawa", T::City}}, {{"ORBA", T::Name}}});
        Key(c.line, c.caret, c.key);
        EXPECT_EQ(Described(), c.expected);
    }
}

TEST_F(HeaderText, BoldAndDoubleWidthExcludeEachOther)
{
    SetLines({{{"ORBA", T::Name}}});
    // Makes the first line the current one; the format tiles work on the current line.
    Text->LineCanFocus(Text->Line[0]);
    Text->LineAttrsClick(Text->RectangleBold);
    EXPECT_TRUE(Line(0).GetBold());
    Text->LineAttrsClick(Text->RectangleDoubleWidth);
    EXPECT_TRUE(Line(0).GetDoubleWidth());
    // Choosing double width must switch bold off in the line and also on its tile, which holds a
    // selected state of its own.
    EXPECT_FALSE(Line(0).GetBold());
    EXPECT_FALSE(GetIsSelected(Text->RectangleBold));
    Text->LineAttrsClick(Text->RectangleBold);
    EXPECT_TRUE(Line(0).GetBold());
    EXPECT_FALSE(Line(0).GetDoubleWidth());
    // With bold alone the value is 1, so nothing of double width remains in it.
    EXPECT_EQ(Line(0).GetAttributes(), 1);
    // The selected alignment tile clicked again keeps the alignment, and stays the one selected.
    Text->LineAttrsClick(Text->RectangleRightAlignment);
    Text->LineAttrsClick(Text->RectangleRightAlignment);
    EXPECT_EQ(Line(0).GetAlignment(), TTextAlign::Trailing);
    EXPECT_TRUE(GetIsSelected(Text->RectangleRightAlignment));
    // SetLines leaves the line centred, so the centre tile has to give up its selection.
    EXPECT_FALSE(GetIsSelected(Text->RectangleCenterAlignment));
}

// The format tiles by keyboard alone: Tab from the last line reaches them in their order, passing over the
// lines below without choosing them; Space and Return press the tile with the focus for the chosen line, and
// the focus stays on the tile; a key typed into a line passed over chooses it.
TEST_F(HeaderText, FormatTilesByKeyboard)
{
    Creator->show();
    // Keyboard focus can be relied on only in a window that is on the screen and active, so the
    // test stops here if the window does not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Creator.get()));
    Creator->activateWindow();
    NumberedLines();
    Creator->SetStepIndex(TCreatorFrame::HeaderDataStepIndex + 1);
    // Focus given by the mouse chooses the line, whereas focus arriving by Tab, as below, does
    // not.
    Text->Line[2]->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Text->Line[2]->hasFocus());
    ASSERT_EQ(Lines().IndexOf(Text->CurrLine()), 2);
    // Seven presses lead from index 2 to index 9. Each goes to the widget that has the focus at
    // that moment, since the focus moves on with every Tab.
    for (int i = 3; i < 10; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Text->Line[9]);
    // The third line is still the chosen one although the cursor is now in the tenth.
    EXPECT_EQ(Lines().IndexOf(Text->CurrLine()), 2);
    // This is the tab order that the frame has to keep; the Shift+Tab counts further down depend
    // on it.
    const QList<TRectangle *> order{Text->RectangleInverse,       Text->RectangleDoubleWidth,
                                    Text->RectangleDoubleHeight,  Text->RectangleBold,
                                    Text->RectangleLeftAlignment, Text->RectangleCenterAlignment,
                                    Text->RectangleRightAlignment};
    for (TRectangle *tile : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), tile) << tile->objectName().toStdString();
    }
    QTest::keyClick(Text->RectangleRightAlignment, Qt::Key_Return);
    // The tile changed the chosen third line, not the tenth, which had the focus last.
    EXPECT_EQ(Line(2).GetAlignment(), TTextAlign::Trailing);
    EXPECT_EQ(QApplication::focusWidget(), Text->RectangleRightAlignment);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    // Three steps back from right alignment, over centre and left, to bold.
    ASSERT_EQ(QApplication::focusWidget(), Text->RectangleBold);
    QTest::keyClick(Text->RectangleBold, Qt::Key_Space);
    EXPECT_TRUE(Line(2).GetBold());
    EXPECT_TRUE(GetIsSelected(Text->RectangleBold));
    // Other keys do nothing to the line.
    QTest::keyClick(Text->RectangleBold, Qt::Key_A);
    // Space together with Ctrl does not press the tile, so bold stays as it was.
    QTest::keyClick(Text->RectangleBold, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(Line(2).GetBold());
    EXPECT_EQ(Line(2).GetText(), QStringLiteral("3"));
    // Back to the last line, a key typed there chooses it; the bold tile now shows that line's look.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    // Four steps back from bold: double height, double width, inverse, then the tenth line.
    ASSERT_EQ(QApplication::focusWidget(), Text->Line[9]);
    // End moves the caret and changes no text, yet it is enough to make this line the chosen one.
    QTest::keyClick(Text->Line[9], Qt::Key_End);
    EXPECT_EQ(Lines().IndexOf(Text->CurrLine()), 9);
    EXPECT_FALSE(GetIsSelected(Text->RectangleBold));
}

TEST_F(HeaderText, AnEditAfterUndoEndsTheRedoHistory)
{
    SetLines({{{"ORBA", T::Name}}});
    // Makes "ORBA" the first snapshot; the counts below start from it.
    Text->ResetUndoBuffer();
    for (char c : {'a', 'b', 'c'}) {
        // Puts the caret at the end without selecting, so the next key adds to the text and does
        // not replace it.
        Text->Line[0]->end(false);
        QTest::keyClick(Text->Line[0], c);
    }
    EXPECT_EQ(Line(0).GetText(), QStringLiteral("ORBAabc"));
    // The starting text and one snapshot for each key: "ORBA", "ORBAa", "ORBAab", "ORBAabc".
    ASSERT_EQ(Text->UndoBufferCount(), 4);
    Text->QLMButtonUndoClick();
    Text->QLMButtonUndoClick();
    EXPECT_EQ(Line(0).GetText(), QStringLiteral("ORBAa"));
    EXPECT_TRUE(Text->QLMButtonRedo->isEnabled());
    // An undo replaces the text, so the caret is placed again, after the fifth character of
    // "ORBAa".
    Text->Line[0]->setCursorPosition(5);
    QTest::keyClick(Text->Line[0], 'x');
    EXPECT_EQ(Line(0).GetText(), QStringLiteral("ORBAax"));
    // Left are "ORBA", "ORBAa" and the new "ORBAax". The two undone snapshots are gone, which is
    // why redo is disabled.
    EXPECT_EQ(Text->UndoBufferCount(), 3);
    EXPECT_FALSE(Text->QLMButtonRedo->isEnabled());
    EXPECT_TRUE(Text->QLMButtonUndo->isEnabled());
    // A key that changes nothing stores nothing.
    Key(0, 2, Qt::Key_Left);
    EXPECT_EQ(Text->UndoBufferCount(), 3);
    // The restore goes back to the first snapshot and keeps the later ones for redo.
    Text->QLMButtonRestoreHeaderClick();
    EXPECT_EQ(Line(0).GetText(), QStringLiteral("ORBA"));
    // A snapshot keeps the kinds of the words too, not just the text.
    EXPECT_EQ(Line(0).Words()[0]->InformationType(), T::Name);
    EXPECT_TRUE(Text->QLMButtonRedo->isEnabled());
}

TEST_F(HeaderText, ATooLongLineBlocksBackAndNext)
{
    Creator->SetStepIndex(TCreatorFrame::HeaderDataStepIndex + 1);
    // Set by hand to a small limit, so that 43 characters are one too many.
    Creator->SetHeaderLineLength(42);
    SetLines({{{QString(43, QLatin1Char('x')), T::Other}}});
    // The calls go through a local pointer to the frame: g++ 12's UndefinedBehaviorSanitizer checks the
    // member-function pointer's code address as the fixture in `(Text->*click)()`, and stops the test.
    TFiscalizationHeaderTextFrame *text = Text;
    // Both directions are tried, because leaving the step either way has to pass the same length
    // check.
    for (auto click : {&TFiscalizationHeaderTextFrame::QLMButtonBackClick,
                       &TFiscalizationHeaderTextFrame::QLMButtonNextClick}) {
        // A plain try block is used because the message of the error is checked as well as its
        // type.
        try {
            (text->*click)();
            ADD_FAILURE() << "no error for a line of 43 characters";
        } catch (const ELineTooLong &e) {
            // The message counts lines from 1, so index 0 is "Linia 1". Only its beginning is
            // compared.
            EXPECT_TRUE(e.Message().startsWith(
                QStringLiteral("Linia 1 jest zbyt długa (długość: 43, maksymalnie: 42).")))
                << e.Message().toStdString();
        }
        // The error has to come before the change of step, so the text step is still open.
        EXPECT_EQ(Creator->GetStepIndex(), TCreatorFrame::HeaderDataStepIndex + 1);
    }
    // Exactly 42 characters are allowed: the limit itself is not an error.
    Line(0).SetText(QString(42, QLatin1Char('x')));
    Text->QLMButtonNextClick();
    EXPECT_EQ(Creator->GetStepIndex(), TCreatorFrame::HeaderDataStepIndex + 2);
}

TEST_F(HeaderText, ImportsPlainTextButRefusesAHeaderCommandFile)
{
    // Gives the lines something to lose, so that the refused import can be seen to leave them
    // alone.
    SetLines({{{"ORBA", T::Name}}});
    QTemporaryDir dir;
    const QString command = dir.filePath(QStringLiteral("naglowek.txt"));
    QFile file(command);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The markers "<ESC>" and "<CR>" are spelled out as ordinary characters, so the file looks
    // like plain text and has to be recognised by its content.
    file.write("<ESC>P1;1#a1/0/1/ORBA<CR>12<ESC>\\\r\n");
    // Closing writes out the buffered bytes before the import opens the same file.
    file.close();
    EXPECT_FALSE(Text->ImportFromFile(command));
    EXPECT_EQ(Described(), QStringList{"ORBA|1"});

    const QString plain = dir.filePath(QStringLiteral("tekst.txt"));
    QFile text(plain);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Sklep Żabka\r\nul. Polna 5\r\n");
    text.close();
    EXPECT_TRUE(Text->ImportFromFile(plain));
    // The import replaces the earlier lines. It splits the text into words but gives them no kind
    // beyond 0, hence two zeros for "Sklep Żabka" and three for "ul. Polna 5".
    EXPECT_EQ(Described(), (QStringList{"Sklep Żabka|00", "ul. Polna 5|000"}));
}

TEST_F(HeaderText, EditedHeaderStepsAreNotSavedUntilSavedAndLoadBackToTheSameFile)
{
    QTemporaryDir dir;
    // The first file just serves to clear the unsaved flag; the other two are compared byte by
    // byte at the end.
    const QString first = dir.filePath(QStringLiteral("a_kreator.txt"));
    const QString saved = dir.filePath(QStringLiteral("b_kreator.txt"));
    const QString second = dir.filePath(QStringLiteral("c_kreator.txt"));
    EXPECT_FALSE(Creator->GetNotSavedYet());

    // A header typed on the text step.
    QTest::keyClicks(Text->Line[0], QStringLiteral("Sklep"));
    EXPECT_TRUE(Creator->GetNotSavedYet());
    Creator->SaveCreatorDataToFile(first);
    EXPECT_FALSE(Creator->GetNotSavedYet());

    // A word typed on the contents step, reached by the text step's next button.
    Creator->SetStepIndex(TCreatorFrame::HeaderDataStepIndex + 1);
    Text->QLMButtonNextClick();
    Contents->RectangleInformationTypeClick(Contents->RectangleName);
    Contents->WordClick(Contents->WordBoxes(0).value(0));
    EXPECT_EQ(Line(0).Words()[0]->InformationType(), T::Name);
    EXPECT_TRUE(Creator->GetNotSavedYet());
    Creator->SaveCreatorDataToFile(first);
    EXPECT_FALSE(Creator->GetNotSavedYet());

    // Fields of the data step: the lines built from them leave the data unsaved.
    Data->NIP->setText(QStringLiteral("1234563218"));
    Data->EditTaxPayerName->setText(QStringLiteral("ORBA S.A."));
    Data->EditTaxPayerPostalCode->setText(QStringLiteral("00-001"));
    Data->EditTaxPayerCity->setText(QStringLiteral("Warszawa"));
    Data->MemoTaxPayerAdditionalInfo->setPlainText(QStringLiteral("tel. 1\ntel. 2"));
    // The contents step is open at this point, so the data step has to be made current before its
    // next button is clicked.
    Creator->SetStepIndex(TCreatorFrame::HeaderDataStepIndex);
    // Moving on builds the header lines from the fields, and that counts as a change that is not
    // saved.
    Data->QLMButtonNextClick();
    EXPECT_TRUE(Creator->GetNotSavedYet());
    // Set after the lines are built, to show that the file also carries attributes and alignment.
    Line(0).SetBold(true);
    Line(1).SetAlignment(TTextAlign::Trailing);
    Creator->SaveCreatorDataToFile(saved);
    EXPECT_FALSE(Creator->GetNotSavedYet());

    const QStringList header = Described();
    Creator->ClearCreatorData();
    EXPECT_TRUE(Described().isEmpty());
    Creator->LoadCreatorDataFromFile(saved);
    EXPECT_EQ(Described(), header);
    // Described() holds text and kinds alone, so bold needs a check of its own.
    EXPECT_TRUE(Line(0).GetBold());
    EXPECT_EQ(Data->MemoTaxPayerAdditionalInfo->toPlainText(), QStringLiteral("tel. 1\ntel. 2"));
    // Loading fills the lines and fields, but it must not count as an edit.
    EXPECT_FALSE(Creator->GetNotSavedYet());
    Creator->SaveCreatorDataToFile(second);
    QFile a(saved), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Equal bytes show that whatever the file holds survives a load and a second save unchanged.
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST_F(HeaderText, LineButtonsActOnTheCurrentLine)
{
    struct Case {
        const char *name;
        void (TFiscalizationHeaderTextFrame::*click)();
        QStringList expected;
        // The zero-based index of the line that should be current after the click. A moved line
        // stays current, so "up" from index 1 ends at 0 and "down" at 2.
        int current;
    };
    // Each button is clicked with line "2" current. There is no eleventh line, so an insert pushes
    // "10" out and the expected texts end at "9"; a delete moves the rest up and leaves the tenth
    // line empty.
    const Case cases[] = {
        {"insert", &TFiscalizationHeaderTextFrame::QLMButtonInsertLineClick,
         QStringList{"1|8", "|"} + NumberedDescribed(2, 9), 1},
        {"delete", &TFiscalizationHeaderTextFrame::QLMButtonDeleteLineClick,
         QStringList{"1|8"} + NumberedDescribed(3, 10), 1},
        {"clear", &TFiscalizationHeaderTextFrame::QLMButtonClearLineClick,
         QStringList{"1|8", "|"} + NumberedDescribed(3, 10), 1},
        {"up", &TFiscalizationHeaderTextFrame::QLMButtonMoveLineUpClick,
         QStringList{"2|8", "1|8"} + NumberedDescribed(3, 10), 0},
        {"down", &TFiscalizationHeaderTextFrame::QLMButtonMoveLineDownClick,
         QStringList{"1|8", "3|8", "2|8"} + NumberedDescribed(4, 10), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NumberedLines();
        // The numbered lines become the one snapshot, so a count of 2 after the click means that
        // the button stored exactly one step.
        Text->ResetUndoBuffer();
        Text->LineCanFocus(Text->Line[1]);
        TFiscalizationHeaderTextFrame *text = Text; // see ATooLongLineBlocksBackAndNext
        (text->*c.click)();
        EXPECT_EQ(Described(), c.expected);
        EXPECT_EQ(Lines().IndexOf(Text->CurrLine()), c.current);
        // The label of the current line carries a " >" mark after its number, and the number
        // counts from 1.
        EXPECT_EQ(Text->LineNumber[c.current]->Text(), QStringLiteral("%1 >").arg(c.current + 1));
        EXPECT_EQ(Text->UndoBufferCount(), 2);
        Text->QLMButtonUndoClick();
        // A single undo must bring back all ten lines, including the "10" that an insert pushed
        // out.
        EXPECT_EQ(Described(), NumberedDescribed(1, 10));
    }
    // The first line cannot move up, the tenth not down.
    Text->LineCanFocus(Text->Line[0]);
    EXPECT_FALSE(Text->QLMButtonMoveLineUp->isEnabled());
    Text->LineCanFocus(Text->Line[9]);
    EXPECT_FALSE(Text->QLMButtonMoveLineDown->isEnabled());
    // The mark has left the first line now that the tenth is current.
    EXPECT_EQ(Text->LineNumber[0]->Text(), QStringLiteral("1"));
}
