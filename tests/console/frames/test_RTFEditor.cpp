// The embedded rich-text editor: its lines with their bold and alignment sequences, and its section of an
// INI file.
#include "Common.IniFile.h"
#include "FrameRTFEditor.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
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
