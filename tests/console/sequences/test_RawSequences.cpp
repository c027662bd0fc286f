// The raw sequences: the printable forms, the check-digit fix, the text-file and printout packets, .seq
// files, and the sent and received sequences on the emulator (a masked packet sent again stays masked).
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "Common.Conversions.h"
#include "FileChooser.h"
#include "FrameSequences.h"
#include "MessageBoxes.h"
#include "SeqUtils.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace console;

namespace {

TEST(RawSequencePrintable, BothFormsAndTheTypedTags)
{
    struct Case {
        QByteArray Bytes, Escaped, Printable;
    };
    // The two forms part company in this table just at the zero byte: one writes it by its hex
    // code, the other by name. Both must turn back into the same byte. QByteArray(1, '\0') gives a
    // real one-byte array, where a plain "\0" literal would convert to an empty one.
    const Case cases[] = {
        {QByteArray(1, '\0'), "<#$00>", "<NUL>"},
        {"\x09", "<WCK>", "<WCK>"},
        {"\x7b", "<#$7B>", "<#$7B>"},
        {"\xa8", "<#$A8>", "<#$A8>"},
        {"\x1bP#v\r\n", "<ESC>P#v<CR><LF>", "<ESC>P#v<CR><LF>"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EscapeControlChars(c.Bytes), c.Escaped);
        EXPECT_EQ(UnescapeControlChars(c.Escaped), c.Bytes);
        EXPECT_EQ(StrToPrintable(c.Bytes), c.Printable);
        EXPECT_EQ(PrintableToStr(c.Printable), c.Bytes);
    }
    EXPECT_EQ(UnescapeControlChars("ab<CR>"), "ab\r") << "a typed tag is its byte";
}

TEST(RawSequenceChecksum, FixedAsTheMemoShowsIt)
{
    struct Case {
        QByteArray Memo, Fixed;
    };
    // A missing frame is added, missing check digits are appended and present ones replaced. In
    // "abc" the tail "bc" is replaced just as "00" is, so the body is "a", while "#v" keeps both
    // its characters. The expected digits fit FF XORed with each body byte, without the frame: for
    // "#v", 23 xor 76 is 55, and FF xor 55 is AA; for "a", FF xor 61 is 9E.
    const Case cases[] = {
        {"<ESC>P#v<ESC>\\", "<ESC>P#vAA<ESC>\\"},
        {"<ESC>P#v00<ESC>\\", "<ESC>P#vAA<ESC>\\"},
        {"abc", "<ESC>Pa9E<ESC>\\"},
        {"#v", "<ESC>P#vAA<ESC>\\"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FixSequenceChecksum(c.Memo), c.Fixed) << c.Memo.constData();

    // The real bytes keep their secret where the body moved to.
    const TSequenceBytes fixed = FixSequenceChecksumBytes({"ab#KEYx00", {{3, 3}}});
    EXPECT_EQ(fixed.Bytes, "\x1bP"
                           "ab#KEYx" +
                               ChecksumHex("ab#KEYx") + "\x1b\\");
    // The range began at 3, on the K of "KEY". The added ESC P pushes the body two bytes on, so it
    // must now begin at 5. The check digits lie behind it and do not move it.
    ASSERT_EQ(fixed.Secrets.size(), 1);
    EXPECT_EQ(fixed.Secrets[0].Offset, 5);
    EXPECT_EQ(fixed.Secrets[0].Length, 3);
}

TEST(RawSequencePackets, TextFileAndPrintoutLines)
{
    // Each line becomes one packet with nothing appended: a CR goes out only where the line has
    // the tag, which is accepted in lower case too. An empty line stays as an empty packet, so
    // packets and lines keep the same numbering.
    EXPECT_EQ(TextFilePackets({"abc<cr>", "", "<ESC>x"}), (TPackets{"abc\r", "", "\x1bx"}));

    // The first number after the five CRs counts the lines from 0. The third is 0 on the first
    // line, 1 in between and 9 on the last.
    EXPECT_EQ(
        PrintoutTransmissionPackets(20, {"A", "B", "C"}),
        (TPackets{"20^w\r\r\r\r\r0/1/0/A\r\r", "20^w\r\r\r\r\r1/1/1/B\r\r", "20^w\r\r\r\r\r2/1/9/C\r\r"}));
    // A lone line is both first and last, and it gets the 0 of a first line, not the 9.
    EXPECT_EQ(PrintoutTransmissionPackets(10, {"X"}), TPackets{"10^w\r\r\r\r\r0/1/0/X\r\r"});

    TFrameState s = InitialState(TPrintoutTransmissionFrameSpec);
    progtest::Choose(TPrintoutTransmissionFrameSpec, s, "Operation", 1);
    // With two lines there is no middle one, so the third number goes straight from 0 to 9. Entry
    // 1 of "Operation" gives the same leading 20 as the direct call above.
    s["Printout"].Lines = {"L1", "L2"};
    EXPECT_EQ(BuildPackets(TPrintoutTransmissionFrameSpec, s, {}),
              (TPackets{"20^w\r\r\r\r\r0/1/0/L1\r\r", "20^w\r\r\r\r\r1/1/9/L2\r\r"}));
    EXPECT_EQ(TPrintoutTransmissionFrameSpec.ProtocolFlags, 3);
    EXPECT_EQ(TSendTextFileFrameSpec.ProtocolFlags, 0);
    EXPECT_EQ(TSendTextFileFrameSpec.Flags, 1);
}

TEST(RawSequenceFrames, SeqFileRoundTripAndInsertedTags)
{
    TScriptedMessageBoxes boxes;
    TScriptedFileChooser files;
    QTemporaryDir dir;
    const QString in = dir.filePath("in.seq"), out = dir.filePath("out.seq");
    {
        // The inner scope closes the file, which flushes the bytes to disk before the frame loads
        // them.
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x1bP#v\r\n");
    }
    TSentSequenceFrame frame;
    // The answer has to be in place before the click, because click() runs the handler at once.
    files.Answer(in);
    frame.LoadSequenceBT->click();
    EXPECT_EQ(frame.Sequence->toPlainText(), "<ESC>P#v<CR><LF>") << "one line";
    files.Answer(out);
    frame.SaveSequenceBT->click();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Saving turns the tags back into bytes, so the file equals the one loaded and holds no
    // printable text.
    EXPECT_EQ(f.readAll(), "\x1bP#v\r\n");

    frame.ClearSequence->click();
    frame.Code->setText("A8");
    frame.InsertChar->click();
    frame.InsertENQ->click();
    EXPECT_EQ(frame.Sequence->toPlainText(), "<#$A8><ENQ>");
    // "G" is no hex digit, unlike "A8" above, which was inserted as a hex code.
    frame.Code->setText("G");
    frame.InsertChar->click();
    EXPECT_EQ(frame.Sequence->toPlainText(), "<#$A8><ENQ>") << "a bad code changes nothing";
    // Exactly one request also shows that the load, the save and the good inserts raised no box.
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests().last().Text, TranslateText(rstrInvalidCharCode));
}

TEST(RawSequenceOnEmulator, ReSentMaskedPacketAndCountedRead)
{
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on(emu, true);
    ASSERT_TRUE(on.Connected);
    TSentSequenceFrame sent;
    TReadSequenceFrame read;
    sent.SetCommunicationObject(on.Link.get());
    read.SetCommunicationObject(on.Link.get());
    on.Link->SentView = sent.Sequence;
    on.Link->ReceivedView = read.Sequence;
    QList<QByteArray> written;
    // Records the real bytes of each write, so they can be compared with what the view shows.
    on.Link->OnWritten = [&](const QByteArray &Bytes, int) { written << Bytes; };

    // A frame's packet with a secret: the view shows the mask and the memo is read-only.
    const QByteArray packet = "@NAAKSECRET77\r";
    // The range starts after the five bytes "@NAAK" and covers the eight of "SECRET77"; the
    // closing CR stays outside it.
    ASSERT_TRUE(on.Link->Send(packet, 0, 0, {{5, 8}}));
    const QString masked = sent.Sequence->toPlainText();
    EXPECT_FALSE(masked.contains("SECRET77"));
    EXPECT_TRUE(sent.Sequence->isReadOnly());
    EXPECT_FALSE(sent.Reveal->isHidden());

    // Sent again from the view: the real bytes go out, the view still masks them.
    written.clear();
    // The memo now holds the mask, so a send that converted its text would put the mask on the
    // line. The bytes must come from the packet kept behind the view.
    sent.ButtonSend->click();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0], packet);
    EXPECT_EQ(sent.Sequence->toPlainText(), masked);

    // The reveal box shows the real text and lets it be edited; a typed send detects no secrets.
    sent.Reveal->setChecked(true);
    EXPECT_TRUE(sent.Sequence->toPlainText().contains("SECRET77"));
    EXPECT_FALSE(sent.Sequence->isReadOnly());
    sent.Sequence->setPlainText("ab<CR>");
    // Replacing the text drops the link to the masked packet. With no known secrets there is
    // nothing to reveal, so the box goes away.
    EXPECT_TRUE(sent.Reveal->isHidden());
    written.clear();
    sent.ButtonSend->click();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0], "ab\r");

    // A typed body fixed and sent; its answer read by count: three bytes, shown in the printable form.
    sent.Sequence->setPlainText("#v");
    sent.CRC->click();
    EXPECT_EQ(sent.Sequence->toPlainText(), "<ESC>P#vAA<ESC>\\");
    // Drops what earlier sends left in the input, so the counted read begins with the answer to
    // this packet.
    on.Link->ClearInput();
    sent.ButtonSend->click();
    // Entry 0 ends the read by count, so the count field shows and the end character field hides.
    read.EndType->setCurrentIndex(0);
    EXPECT_FALSE(read.Count->isHidden());
    EXPECT_TRUE(read.Char->isHidden());
    read.Count->setText("3");
    read.ButtonRead->click();
    // The first two of the three bytes are the ESC P frame. The third is taken from the emulator's
    // own record of its last answer, so the test does not fix the answer's content.
    EXPECT_EQ(read.Sequence->toPlainText(), "<ESC>P" + QString(QChar(emu.transcript().last().answer.at(2))));

    // Counting from here makes the check independent of boxes raised earlier in the test.
    const qsizetype shown = boxes.Requests().size();
    read.Count->setText("x");
    read.ButtonRead->click();
    ASSERT_EQ(boxes.Requests().size(), shown + 1) << "a count that is no number";
    EXPECT_TRUE(boxes.Requests().last().Text.contains("x"));

    EXPECT_TRUE(SaveFramePicture(sent, "console-sequences", "SentSequence"));
    EXPECT_TRUE(SaveFramePicture(read, "console-sequences", "ReadSequence"));
    TPrintoutTransmissionFrame printout;
    TFrameState s = printout.State();
    // The lines go in through a copy of the state, which changes the frame only once SetState gets
    // it back.
    s["Printout"].Lines = {"Linia 1", "Linia 2", "Linia 3"};
    printout.SetState(s);
    EXPECT_TRUE(SaveFramePicture(printout, "console-sequences", "PrintoutTransmission"));
}

} // namespace
