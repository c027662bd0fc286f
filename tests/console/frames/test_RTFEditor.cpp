// The embedded rich-text editor: its lines with their bold and alignment sequences, and its section of an
// INI file.
#include "Common.IniFile.h"
#include "FrameRTFEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Appends a paragraph with its alignment, bold from its first character when Bold.
void AddLine(QTextEdit &Edit, const QString &Text, Qt::Alignment Align, bool Bold)
{
    QTextCursor c(Edit.document());
    c.movePosition(QTextCursor::End);
    if (!Edit.document()->isEmpty())
        c.insertBlock();
    QTextBlockFormat block;
    block.setAlignment(Align);
    c.setBlockFormat(block);
    QTextCharFormat chars;
    chars.setFontWeight(Bold ? QFont::Bold : QFont::Normal);
    c.insertText(Text, chars);
}

TEST(RTFEditor, TextCarriesBoldAndAlignmentOfEachLine)
{
    struct Line {
        const char *text;
        Qt::Alignment align;
        bool bold;
    };
    struct Case {
        std::vector<Line> lines;
        QByteArray text;
    };
    const Case cases[] = {
        {{}, ""},
        {{{"A", Qt::AlignHCenter, true}, {"b", Qt::AlignRight, false}}, "\x1b+\x1b|A\n\x1b>b"},
        {{{"Łąka", Qt::AlignLeft, false}}, "\xa3\xb9ka"},
        {{{"x", Qt::AlignLeft, true}, {"", Qt::AlignLeft, false}, {"y", Qt::AlignHCenter, false}},
         "\x1b+x\n\n\x1b|y"},
    };
    for (const Case &c : cases) {
        TRTFEditorFrame editor;
        for (const Line &l : c.lines)
            AddLine(*editor.RTF, QString::fromUtf8(l.text), l.align, l.bold);
        EXPECT_EQ(editor.GetRTFText(), c.text) << c.text.toStdString();
    }
}

TEST(RTFEditor, BoldOnlyLaterInTheLineDoesNotCount)
{
    TRTFEditorFrame editor;
    AddLine(*editor.RTF, "ab", Qt::AlignLeft, false);
    QTextCursor c(editor.RTF->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText("C", bold);
    c.setPosition(1);
    editor.RTF->setTextCursor(c);
    EXPECT_EQ(editor.GetRTFText(), "abC");
    EXPECT_EQ(editor.RTF->textCursor().position(), 1) << "the caret stays";
}

TEST(RTFEditor, IniSectionRoundTripKeepsPlainLines)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("doc.ini"));
    ini.WriteString("AdditionalInfoFrame", "Stale", "x");
    {
        TRTFEditorFrame editor;
        editor.setObjectName("AdditionalInfoFrame");
        AddLine(*editor.RTF, "Pierwsza", Qt::AlignHCenter, true);
        AddLine(*editor.RTF, "Łąka", Qt::AlignLeft, false);
        editor.PrinterType->setCurrentIndex(2);
        // Set after the width, which writes the ruler.
        editor.Ruler->setPlainText("----+----1");
        editor.SaveToIni(ini);
    }
    EXPECT_FALSE(ini.ValueExists("AdditionalInfoFrame", "Stale")) << "the section is erased first";
    EXPECT_EQ(ini.ReadInteger("AdditionalInfoFrame", "RTF_Lines", -1), 2);
    EXPECT_EQ(ini.ReadString("AdditionalInfoFrame", "RTF_Line_1", ""), "Łąka");
    EXPECT_EQ(ini.ReadInteger("AdditionalInfoFrame", "PrinterType", -1), 2);

    TRTFEditorFrame loaded;
    loaded.setObjectName("AdditionalInfoFrame");
    loaded.RTF->setPlainText("stare\nlinie\ntrzy");
    loaded.LoadFromIni(ini);
    EXPECT_EQ(loaded.RTF->toPlainText(), "Pierwsza\nŁąka");
    EXPECT_EQ(loaded.Ruler->toPlainText(), "----+----1");
    EXPECT_EQ(loaded.PrinterType->currentIndex(), 2);
    EXPECT_EQ(loaded.GetRTFText(), "Pierwsza\n\xa3\xb9ka") << "plain lines: no attributes come back";

    TRTFEditorFrame other;
    other.setObjectName("Elsewhere");
    other.RTF->setPlainText("zostaje");
    other.LoadFromIni(ini);
    EXPECT_TRUE(other.RTF->toPlainText().isEmpty()) << "a section without lines empties the editor";

    loaded.ResetControls();
    EXPECT_TRUE(loaded.GetRTFText().isEmpty());
}

// What the editor shows as lines is what GetRTFText sends: Shift+Enter and pasted separators become paragraph
// breaks, a pasted tab and the CR of a CR LF are refused, nothing goes out as "?".
TEST(RTFEditor, ShownLinesAreSentLines)
{
    TRTFEditorFrame editor;
    editor.show();
    editor.RTF->setFocus();
    QTest::keyClicks(editor.RTF, "abc");
    QTest::keyClick(editor.RTF, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor.RTF, "def");
    EXPECT_EQ(editor.GetRTFText(), "abc\ndef");
    EXPECT_EQ(editor.RTF->document()->blockCount(), 2);

    const struct {
        QString Pasted;
        QByteArray Sent;
    } cases[] = {
        {QStringLiteral("ab") + QChar(QChar::LineSeparator) + "cd", "ab\ncd"},
        {QStringLiteral("ab") + QChar(QChar::ParagraphSeparator) + "cd", "ab\ncd"},
        {QStringLiteral("ab\tcd"), "abcd"},
        {QStringLiteral("ab\r\ncd\ref"), "ab\ncd\nef"},
        {QStringLiteral("ab\vcd\fef"), "ab\ncd\nef"},
    };
    for (const auto &c : cases) {
        editor.RTF->clear();
        QApplication::clipboard()->setText(c.Pasted);
        editor.RTF->paste();
        EXPECT_EQ(editor.GetRTFText(), c.Sent) << c.Pasted.toStdString();
        EXPECT_FALSE(editor.GetRTFText().contains('?'));
    }
}

// The 450-character limit refuses only what was just typed or pasted over it: a longer text set from outside
// (an answer, a file, the settings) stays whole, with a notice, and a keystroke takes nothing away from it.
TEST(RTFEditor, TheLimitRefusesOnlyWhatComesOverIt)
{
    TRTFEditorFrame editor;
    editor.show();
    // (GetRTFText also breaks the paragraphs into the device's lines: the text itself is compared.)
    const QByteArray longText = QByteArray(300, 'a') + "\n" + QByteArray(199, 'b') + "END";
    const QString longPlain = QString::fromLatin1(longText);
    editor.SetRTFText(longText);
    EXPECT_EQ(editor.RTF->toPlainText(), longPlain);
    EXPECT_TRUE(editor.LengthNotice->isVisible());
    EXPECT_TRUE(editor.LengthNotice->text().contains("503"));

    editor.RTF->setFocus();
    for (const auto move : {QTextCursor::End, QTextCursor::Start}) {
        editor.RTF->moveCursor(move);
        QTest::keyClicks(editor.RTF, "x");
        EXPECT_EQ(editor.RTF->toPlainText(), longPlain) << "the keystroke is refused, the text stays";
    }
    editor.RTF->moveCursor(QTextCursor::End);
    QTest::keyClick(editor.RTF, Qt::Key_Backspace);
    EXPECT_EQ(editor.RTF->toPlainText(), longPlain.chopped(1));

    // Within the limit a paste keeps what fits, from its start, and nothing that was there.
    editor.SetRTFText(QByteArray(445, 'a') + "Z");
    EXPECT_FALSE(editor.LengthNotice->isVisible());
    QTextCursor c = editor.RTF->textCursor();
    c.setPosition(445);
    editor.RTF->setTextCursor(c);
    editor.RTF->insertPlainText("0123456789");
    EXPECT_EQ(editor.RTF->toPlainText(), QString(445, 'a') + "0123Z");

    // Loaded from the settings: whole.
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("long.ini"));
    {
        TRTFEditorFrame saved;
        saved.setObjectName("Header");
        saved.SetRTFText(longText);
        saved.SaveToIni(ini);
    }
    TRTFEditorFrame loaded;
    loaded.setObjectName("Header");
    loaded.show();
    loaded.LoadFromIni(ini);
    EXPECT_EQ(loaded.RTF->toPlainText(), longPlain) << "its end is kept";
    EXPECT_TRUE(loaded.LengthNotice->isVisible());
}

} // namespace

namespace {

// A long text goes into the editor in one edit, its runs of one weight whole: the document tells a few
// changes (a character a time told one per character and laid itself out as often), and reads back as it
// was set.
TEST(RTFEditor, ALongTextIsSetInOneChange)
{
    TRTFEditorFrame editor;
    TRTFParagraph p;
    for (int i = 0; i < 8000; ++i) {
        p.Text += QChar(u'a' + i % 26);
        p.Bold.append(true);
    }
    p.Align = Qt::AlignHCenter;
    int changes = 0;
    QObject::connect(editor.RTF->document(), &QTextDocument::contentsChange, [&changes] { ++changes; });
    editor.SetParagraphs({p, TRTFParagraph{QStringLiteral("end"), {false, false, false}, Qt::AlignLeft}});
    EXPECT_LT(changes, 10) << "the clear, the edit and the line check, not one a character";
    const QList<TRTFParagraph> back = editor.Paragraphs();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].Text, p.Text);
    EXPECT_EQ(back[0].Bold, p.Bold);
    EXPECT_EQ(back[0].Align, Qt::AlignHCenter);
    EXPECT_EQ(back[1].Text, QStringLiteral("end"));
}

} // namespace
