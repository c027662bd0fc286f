// The rich-text editor's widths, its displayed lines (the pure wrapping equal to the editor's own layout),
// the line form both ways, its ".vhd" files through the file chooser, and its mechanism detection on the
// device emulator over TCP and a pseudo-terminal.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FileChooser.h"
#include "FramePrintingDeviceDetector.h"
#include "FrameRTFEditor.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Drives the rich-text editor from its width selector to the lines it sends, and checks the
// wrapping function alone before comparing it with the layout on screen. The chosen entry gives
// the characters per line and the bold scale, and these two decide where a paragraph breaks.
// SetRTFText turns the line form into paragraphs, and GetRTFText gives a line for every displayed
// line, so the same text reads back differently at another width. Files and the detected mechanism
// come in through the editor's own buttons, with scripted choosers, message boxes and an emulated
// device behind them.
TEST(RTFEditorWidths, EntriesAndTexts)
{
    struct Case {
        QString Text;
        int Chars, Scale;
        QString After;
    };
    // Widths are held between 18 and 85. "100 znaków" becomes 85 and its text is rewritten, "10"
    // becomes 18 with its text kept, and a text without a number gives 40. The fourteen-digit
    // number does not fit an int and must still end at 85. The first two texts have bold scale 1,
    // the others 2.
    for (const Case &c :
         {Case{"33 znaki (FTP634 - HERON)", 33, 1, "33 znaki (FTP634 - HERON)"},
          Case{"22 ZNAKI (LT482 - HALVOR)", 22, 1, "22 ZNAKI (LT482 - HALVOR)"},
          Case{"100 znaków", 85, 2, "85 znaków"}, Case{"10", 18, 2, "10"}, Case{"abc", 40, 2, "abc"},
          Case{"20 znaków", 20, 2, "20 znaków"}, Case{"99999999999999 znaków", 85, 2, "85 znaków"}}) {
        const TPrinterWidth w = WidthOf(c.Text);
        EXPECT_EQ(w.CharsPerLine, c.Chars) << c.Text.toStdString();
        EXPECT_EQ(w.BoldScale, c.Scale) << c.Text.toStdString();
        EXPECT_EQ(w.Text, c.After) << c.Text.toStdString();
    }

    TRTFEditorFrame editor;
    EXPECT_EQ(editor.PrinterType->currentIndex(), 8);
    EXPECT_EQ(editor.CharsPerLine, 64);
    EXPECT_EQ(editor.Ruler->toPlainText().size(), 64);
    // Among the first ten ruler characters the fifth and the tenth carry a different mark.
    EXPECT_EQ(ToBytes(editor.Ruler->toPlainText().left(10)), "\xb7\xb7\xb7\xb7\x95\xb7\xb7\xb7\xb7\x95");
    editor.PrinterType->setCurrentIndex(2);
    EXPECT_EQ(editor.CharsPerLine, 33);
    EXPECT_FALSE(editor.Bold->isEnabled());
    EXPECT_EQ(editor.Ruler->toPlainText().size(), 33);
    editor.PrinterType->setCurrentIndex(1);
    EXPECT_EQ(editor.CharsPerLine, 22);
    EXPECT_TRUE(editor.Bold->isEnabled()) << "entry 1 keeps bold, at the normal size";
    // Entry 1 has bold scale 1, so the bold text keeps the pixel size of the editor's font and
    // differs by weight alone.
    editor.SetRTFText("\x1b+Gruby");
    const QTextBlock block = editor.RTF->document()->begin();
    EXPECT_EQ(block.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(block.begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize),
              editor.RTF->font().pixelSize());

    // An editable selector with a text that names no entry is rewritten.
    editor.PrinterType->setEditable(true);
    editor.PrinterType->setEditText("100 znaków");
    editor.PrinterTypeChange();
    EXPECT_EQ(editor.CharsPerLine, 85);
    EXPECT_EQ(editor.PrinterType->currentText(), "85 znaków");
}

TEST(RTFEditorLines, LineFormBothWays)
{
    TRTFEditorFrame editor;
    struct Case {
        QByteArray Set, Got;
    };
    // An escape before an unknown character is dropped and the character stays, as in "xyz". Bold
    // and alignment are accepted in either order but come back with bold first.
    for (const Case &c : {Case{"\x1b+\x1b|A\n\x1b>b", "\x1b+\x1b|A\n\x1b>b"}, Case{"\x1bxyz", "xyz"},
                          Case{"", ""}, Case{"a\n\nb", "a\n\nb"}, Case{"\x1b>\x1b+R", "\x1b+\x1b>R"}}) {
        editor.SetRTFText(c.Set);
        EXPECT_EQ(editor.GetRTFText(), c.Got) << c.Set.toStdString();
    }
    editor.SetRTFText("");
    EXPECT_TRUE(editor.RTF->toPlainText().isEmpty());

    editor.PrinterType->setCurrentIndex(2);
    // 70 characters at 33 per line give 33, 33 and 4.
    editor.SetRTFText("\x1b|" + QByteArray(70, 'w'));
    EXPECT_EQ(editor.GetRTFText(), "\x1b|" + QByteArray(33, 'w') + "\n\x1b|" + QByteArray(33, 'w') +
                                       "\n\x1b|" + QByteArray(4, 'w'))
        << "a wrapped paragraph gives one line per displayed line, each with its alignment";

    editor.PrinterType->setCurrentIndex(8);
    // At bold scale 2 each character takes two columns: 40 of them need 80, so 32 fill the 64
    // columns and 8 go to the next line.
    editor.SetRTFText("\x1b+" + QByteArray(40, 'g'));
    EXPECT_EQ(editor.GetRTFText(), "\x1b+" + QByteArray(32, 'g') + "\n\x1b+" + QByteArray(8, 'g'))
        << "a bold line at 64 wraps at 32";
}

TEST(RTFEditorLines, BoldIsAPropertyOfTheCaretsLine)
{
    TRTFEditorFrame editor;
    editor.PrinterType->setCurrentIndex(2); // 33, bold disabled there: take 64, scale 2
    editor.PrinterType->setCurrentIndex(8);
    editor.SetRTFText("jeden\ndwa");
    QTextCursor c = editor.RTF->textCursor();
    // "jeden" takes positions 0 to 4 and the break 5, so 7 lies inside "dwa". Bold must still
    // cover the whole line, from its first character.
    c.setPosition(7);
    editor.RTF->setTextCursor(c);
    editor.Bold->click();
    EXPECT_EQ(editor.GetRTFText(), "jeden\n\x1b+"
                                   "dwa");
    EXPECT_EQ(editor.RTF->textCursor().position(), 7) << "the caret stays";
    editor.Center->click();
    EXPECT_EQ(editor.GetRTFText(), "jeden\n\x1b+\x1b|dwa");
    // Typing on the bold line keeps it bold at the bold size.
    c = editor.RTF->textCursor();
    c.movePosition(QTextCursor::End);
    editor.RTF->setTextCursor(c);
    editor.RTF->insertPlainText("x");
    EXPECT_EQ(editor.GetRTFText(), "jeden\n\x1b+\x1b|dwax");
    // The second paragraph; its first fragment shows the doubled pixel size that goes with bold
    // scale 2 at 64 characters.
    const QTextBlock second = editor.RTF->document()->begin().next();
    EXPECT_EQ(second.begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize),
              editor.RTF->font().pixelSize() * 2);
}

TEST(RTFEditorLines, AtMost450Characters)
{
    TRTFEditorFrame editor;
    // 460 characters arrive in one insertion and the ten over the limit are refused, not the whole
    // insertion.
    editor.RTF->insertPlainText(QString(460, 'a'));
    EXPECT_EQ(editor.RTF->toPlainText().size(), 450);
}

// Expected lines are pairs of start and length. An empty Bold list stands for text without bold.
TEST(RTFEditorWrap, PureWrapping)
{
    struct Case {
        QString Text;
        QList<bool> Bold;
        int Chars, Scale;
        QList<TWrappedLine> Lines;
    };
    // Spaces at a break belong to the line they end and may hang over the width: "aaa bbb" at 3
    // gives a first line of 4, "aa   bb" one of 5. A word longer than the width starts on its own
    // line and is then cut, so "ab cdefgh" at 4 gives 3, 4 and 2. An empty paragraph still has one
    // line, of length 0. Four bold characters at width 4 need two lines at scale 2 and one at
    // scale 1.
    for (const Case &c : {
             Case{"", {}, 10, 2, {{0, 0}}},
             Case{"aaa bbb", {}, 3, 2, {{0, 4}, {4, 3}}},
             Case{"ab cdef", {}, 4, 2, {{0, 3}, {3, 4}}},
             Case{"abcdefgh", {}, 3, 2, {{0, 3}, {3, 3}, {6, 2}}},
             Case{"ab cdefgh", {}, 4, 2, {{0, 3}, {3, 4}, {7, 2}}},
             Case{"aa   bb", {}, 3, 2, {{0, 5}, {5, 2}}},
             Case{"abcd", {true, true, true, true}, 4, 2, {{0, 2}, {2, 2}}},
             Case{"abcd", {true, true, true, true}, 4, 1, {{0, 4}}},
         })
        EXPECT_EQ(WrapParagraph(c.Text, c.Bold, c.Chars, c.Scale), c.Lines) << c.Text.toStdString();
}

// The editor's own layout, line by line, for a table of paragraphs at four widths.
TEST(RTFEditorWrap, LayoutEqualsTheWrapping)
{
    // Ordinary words, bold and aligned text, words longer than any of the widths, single letters
    // that put a possible break at every second character, and an empty paragraph.
    const QByteArray paragraphs[] = {
        "Sklep spożywczy \"Pod Lipami\" sp. z o.o. ul. Długa 15/17, 00-950 Warszawa NIP 123-456-78-90",
        "\x1b+\x1b|Zapraszamy ponownie do naszego sklepu, otwartego codziennie od rana do wieczora",
        "\x1b>" + QByteArray(100, 'x') + " krotkie slowo",
        "a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h i j k l m n o p q r s t u v w x "
        "y z",
        "",
        "\x1b+" + QByteArray(30, 'B') + " " + QByteArray(40, 'C'),
    };
    QByteArray text;
    // The empty paragraph adds its line break as well and so becomes an empty block between its
    // neighbours.
    for (const QByteArray &p : paragraphs)
        text += (text.isEmpty() ? "" : "\n") + p;
    TRTFEditorFrame editor;
    editor.resize(900, 500);
    editor.show();
    // The entry is chosen before the text is set, so the text is laid out at the width under test.
    for (const int entry : {0, 2, 4, 8}) {
        editor.PrinterType->setCurrentIndex(entry);
        editor.PrinterTypeChange(); // as the refresher does after the size changed
        editor.SetRTFText(text);
        QTextDocument *doc = editor.RTF->document();
        // Qt may lay out a document lazily; asking for its size finishes the layout, without which
        // the line counts below could be incomplete.
        doc->documentLayout()->documentSize(); // laid out now
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            // One flag for each character of the block, gathered from its fragments, which is the
            // form WrapParagraph takes.
            QList<bool> bold;
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
                for (int i = 0; i < it.fragment().length(); ++i)
                    bold.append(it.fragment().charFormat().fontWeight() >= QFont::Bold);
            // textStart counts from the start of the block, so these pairs compare directly with
            // those of WrapParagraph.
            QList<TWrappedLine> shown;
            QTextLayout *layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i)
                shown.append({layout->lineAt(i).textStart(), layout->lineAt(i).textLength()});
            EXPECT_EQ(shown, WrapParagraph(block.text(), bold, editor.CharsPerLine, editor.BoldScale))
                << "entry " << entry << ": " << block.text().toStdString();
        }
        const QString ruler = editor.Ruler->toPlainText();
        EXPECT_LE(QFontMetricsF(editor.Ruler->font()).horizontalAdvance(ruler),
                  editor.RTF->viewport()->width())
            << "the ruler is fully shown at entry " << entry;
    }
}

const char RTFEditorWindowsFixture[] =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0\\nouicompat\\deflang1045{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset238 "
    "Courier New;}}\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n\\pard\\qc\\b\\f0\\fs40 "
    "Sklep "
    "\\'a3\\'b9ka\\b0\\fs20\\par\r\n\\pard\\qr Ul. D\\u322?uga 1 \\{\\\\\\}\\par\r\n}\r\n";

TEST(RTFEditorFiles, WindowsFixtureOursAndPlainText)
{
    QList<TRTFParagraph> read;
    ASSERT_TRUE(ReadRTF(RTFEditorWindowsFixture, read));
    // The \par before the closing brace ends the second paragraph and must not open an empty third
    // one.
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].Text, "Sklep Łąka");
    EXPECT_EQ(read[0].Align, Qt::AlignHCenter);
    // "Sklep Łąka" has ten characters, and each has its own flag.
    EXPECT_EQ(read[0].Bold, QList<bool>(10, true));
    EXPECT_EQ(read[1].Text, "Ul. Długa 1 {\\}");
    EXPECT_EQ(read[1].Align, Qt::AlignRight);
    EXPECT_EQ(read[1].Bold, QList<bool>(read[1].Text.size(), false));

    // Picked for what is easily lost in writing: bold that ends inside a paragraph, braces and a
    // trailing backslash that need escaping, an empty paragraph with its own alignment, and
    // Cyrillic letters that code page 1250 does not have.
    const QList<TRTFParagraph> ours{
        {"Łąka {x}", {true, true, true, true, false, false, false, false}, Qt::AlignLeft},
        {"", {}, Qt::AlignHCenter},
        {"Жук\\", {false, false, false, false}, Qt::AlignRight},
    };
    const QByteArray written = WriteRTF(ours);
    EXPECT_TRUE(written.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
    // Ł exists in code page 1250, so it is written as its byte A3.
    EXPECT_TRUE(written.contains("\\'a3")) << written.toStdString();
    QList<TRTFParagraph> back;
    ASSERT_TRUE(ReadRTF(written, back));
    // Fatal, because the loop below indexes three paragraphs.
    ASSERT_EQ(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].Text, ours[i].Text) << i;
        EXPECT_EQ(back[i].Bold, ours[i].Bold) << i;
        EXPECT_EQ(back[i].Align, ours[i].Align) << i;
    }
    // Text without an RTF header is reported as false; opening such a file through the editor
    // takes it as plain lines, as the chooser test shows.
    EXPECT_FALSE(ReadRTF("zwykly tekst", back));
}

TEST(RTFEditorFiles, OpenAndSaveThroughTheChooser)
{
    QTemporaryDir dir;
    TScriptedFileChooser chooser;
    TScriptedMessageBoxes boxes;
    TRTFEditorFrame editor;
    {
        QFile f(dir.filePath("windows.vhd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(RTFEditorWindowsFixture);
    }
    chooser.Answer(dir.filePath("windows.vhd"));
    editor.OpenRTF->click();
    EXPECT_EQ(editor.GetRTFText(), "\x1b+\x1b|Sklep \xa3\xb9ka\n\x1b>Ul. D\xb3uga 1 {\\}");
    EXPECT_EQ(chooser.Requests()[0].DefaultExt, "vhd");

    chooser.Answer(dir.filePath("ours.vhd"));
    editor.SaveRTF->click();
    // Replaces the text so that the next opening has to bring it back from the file.
    editor.SetRTFText("inne");
    chooser.Answer(dir.filePath("ours.vhd"));
    editor.OpenRTF->click();
    EXPECT_EQ(editor.GetRTFText(), "\x1b+\x1b|Sklep \xa3\xb9ka\n\x1b>Ul. D\xb3uga 1 {\\}")
        << "ours round-trips";

    {
        QFile f(dir.filePath("plain.vhd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Pierwsza\r\nDruga\r\n");
    }
    chooser.Answer(dir.filePath("plain.vhd"));
    editor.OpenRTF->click();
    // The CR LF at the end of the file adds no empty third line.
    EXPECT_EQ(editor.GetRTFText(), "Pierwsza\nDruga");
    // No answer is queued for the chooser here, which counts as cancelling, and the text stays.
    editor.OpenRTF->click(); // cancelled
    EXPECT_EQ(editor.GetRTFText(), "Pierwsza\nDruga");
    // The directory "missing" was not created, so the file cannot be opened for writing.
    chooser.Answer(dir.filePath("missing/x.vhd"));
    editor.SaveRTF->click();
    // Counts the boxes of the whole test, so the plain file and the cancelled chooser must not
    // have shown one either.
    ASSERT_EQ(boxes.Requests().size(), 1) << "a file that cannot be written says so";
    EXPECT_EQ(boxes.Requests()[0].Kind, TMessageKind::Error);
}

// Runs each test over TCP and over the pseudo-terminal. On is built from Emu and is destroyed
// before it, which fixes the order of these members.
class RTFEditorOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(RTFEditorOnEmulator, DetectionChoosesTheEntry)
{
    TRTFEditorFrame editor;
    editor.SetCommunicationObject(On.Link.get());
    Emu.withState([](EmulatorState &S) {
        S.deviceName = "EIDER II ONLINE";
        S.values.insert("deviceinfo 3$i", "1.13\r44\r80\r");
    });
    editor.ButtonRead->click();
    // The same replies give entry 10 in the detector frame: the two lists are numbered differently
    // although both use mechanism kind 10.
    EXPECT_EQ(editor.PrinterType->currentIndex(), 9);
    EXPECT_EQ(editor.CharsPerLine, 44);
    EXPECT_EQ(editor.MechanismKind, 10);

    // The name "X" says nothing of the mechanism, so the editor asks for it. The line information
    // of the first device is still stored.
    Emu.withState([](EmulatorState &S) {
        S.deviceName = "X";
        S.values.insert("mechanism", "LT281/1");
    });
    editor.ButtonRead->click();
    EXPECT_EQ(editor.PrinterType->currentIndex(), 6);

    Emu.withState([](EmulatorState &S) { S.values.insert("mechanism", "KX/1"); });
    editor.ButtonRead->click();
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text,
              "Nieznany typ mechanizmu drukującego!\nProszę wprowadzić samodzielnie!");
    EXPECT_EQ(editor.PrinterType->currentIndex(), 6) << "the entry stays";
    EXPECT_EQ(editor.CharsPerLine, 44);
    // A failed detection still replaces the kind, so afterwards it no longer matches the entry
    // that stayed selected.
    EXPECT_EQ(editor.MechanismKind, UnknownMechanismKind);
}

INSTANTIATE_TEST_SUITE_P(Channels, RTFEditorOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
