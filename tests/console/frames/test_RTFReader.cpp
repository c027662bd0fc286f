// The RTF reader on files edited by hand: no control character reaches the editor, a \uN's fallback ends at
// the next control word or group end, a destination skips its own group only; and our .vhd files read back
// and save again byte for byte, trailing empty paragraphs included.
#include "FileChooser.h"
#include "FrameRTFEditor.h"
#include "MessageBoxes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace console;

namespace {

QStringList RtfTexts(const QByteArray &Data)
{
    QList<TRTFParagraph> paragraphs;
    EXPECT_TRUE(ReadRTF(Data, paragraphs)) << Data.constData();
    QStringList texts;
    for (const TRTFParagraph &p : paragraphs) {
        EXPECT_EQ(p.Bold.size(), p.Text.size()) << Data.constData();
        texts << p.Text;
    }
    return texts;
}

TEST(RTFReader, HandEditedFilesGiveOnlyPrintableText)
{
    struct Case {
        const char *What;
        QByteArray Data;
        QStringList Texts;
    };
    const Case cases[] = {
        {"\\u0 is no character", "{\\rtf1 A\\u0?B\\par}", {"AB"}},
        {"an overflowing \\uN is none", "{\\rtf1 A\\u4294967361?B\\u99999999999999999999?C\\par}", {"ABC"}},
        {"a \\uN beyond 16 bits is none", "{\\rtf1 A\\u65601?B\\par}", {"AB"}},
        {"a negative \\uN is its 16-bit value", "{\\rtf1 \\u-3913?\\par}", {QString(QChar(0xF0B7))}},
        {"a \\uN of a control code is none", "{\\rtf1 A\\u27?B\\u7?\\par}", {"AB"}},
        {"a lone surrogate is none", "{\\rtf1 A\\u55357?B\\par}", {"AB"}},
        {"\\'1b is no printer escape", "{\\rtf1 A\\'1b+B\\'07\\par}", {"A+B"}},
        {"a raw escape byte is dropped", "{\\rtf1 A\x1b|B\\par}", {"A|B"}},
        {"a \\' without two digits is no character", "{\\rtf1 A\\'zB\\par}", {"AzB"}},
        {"the fallback ends at a control word",
         "{\\rtf1\\uc5 \\u322 ab\\par cdefgh\\par}",
         {QString::fromUtf8("ł"), "cdefgh"}},
        {"the fallback ends at a group's end",
         "{\\rtf1\\uc3 {\\u322 a}bcd\\par}",
         {QString::fromUtf8("ł") + "bcd"}},
        {"\\'hh counts as one fallback character", "{\\rtf1 \\u322\\'b3x\\par}", {QString::fromUtf8("łx")}},
        {"a destination in its own group", "{\\rtf1{\\fonttbl{\\f0 Courier;}}A\\par}", {"A"}},
        {"a bare \\fonttbl skips only its groups",
         "{\\rtf1\\ansi\\fonttbl{\\f0 Courier;}{\\f1 Arial;}\\pard A\\par B}",
         {"A", "B"}},
        {"a \\fonttbl of the document group", "{\\rtf1 X\\fonttbl{\\f0 Courier;} Y\\par}", {"X Y"}},
        {"a skip stays in its group", "{\\rtf1{\\*\\generator W;}{\\info{\\title T}}A\\par}", {"A"}},
        {"a huge \\uc ends at the next word",
         "{\\rtf1\\uc2000000000 \\u322 abc\\b d\\par}",
         {QString::fromUtf8("ł") + "d"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RtfTexts(c.Data), c.Texts) << c.What;
}

TEST(RTFReader, OurFilesSaveOpenAndSaveAgainByteForByte)
{
    const QList<QList<TRTFParagraph>> documents{
        {{"A", {false}, Qt::AlignLeft}, {"", {}, Qt::AlignLeft}, {"", {}, Qt::AlignLeft}},
        {{"", {}, Qt::AlignLeft}},
        {{QString::fromUtf8("Łąka"), {true, true, false, false}, Qt::AlignHCenter},
         {"", {}, Qt::AlignRight},
         {"{x}\\", {false, false, false, false}, Qt::AlignRight}},
    };
    QTemporaryDir dir;
    TScriptedMessageBoxes boxes;
    TScriptedFileChooser chooser;
    for (const QList<TRTFParagraph> &doc : documents) {
        const QByteArray written = WriteRTF(doc);
        QList<TRTFParagraph> back;
        ASSERT_TRUE(ReadRTF(written, back));
        ASSERT_EQ(back.size(), doc.size()) << written.constData();
        EXPECT_EQ(WriteRTF(back), written);
        EXPECT_EQ(written.count("\\par\r\n"), doc.size()) << "every paragraph ends with \\par";

        // Through the editor and its file.
        TRTFEditorFrame editor;
        editor.SetParagraphs(doc);
        const QString first = dir.filePath("first.vhd");
        const QString second = dir.filePath("second.vhd");
        chooser.Answer(first);
        editor.SaveRTF->click();
        TRTFEditorFrame opened;
        chooser.Answer(first);
        opened.OpenRTF->click();
        chooser.Answer(second);
        opened.SaveRTF->click();
        QFile a(first), b(second);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

} // namespace
