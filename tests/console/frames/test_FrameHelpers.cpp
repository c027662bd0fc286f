// The frames' helpers without a device: check digits, framed packets, the "#n" answer, column layout, the NIP
// check and the edit checks.
#include "FrameBasic.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace console;

namespace {

const QByteArray Esc = "\x1b";

TEST(FrameHelpers, ChecksumsAndFrames)
{
    // The XOR starts from FF: 61 ^ 62 ^ 63 is 60, and FF ^ 60 is 9F. An empty text therefore gives
    // FF.
    EXPECT_EQ(ChecksumHex("abc"), "9F");
    EXPECT_EQ(ChecksumHex(""), "FF");
    EXPECT_EQ(PacketChecksum(""), 0xFF);

    struct Case {
        QByteArray packet;
        bool valid;
    };
    // The digits may be in either case but have to stand inside the frame, before the closing ESC
    // \. A packet too short for two digits is refused.
    for (const Case &c : {Case{"abc9F", true}, Case{"abc9f", true}, Case{Esc + "Pabc9f" + Esc + "\\", true},
                          Case{"abc9E", false}, Case{"9", false}, Case{Esc + "Pabc" + Esc + "\\9F", false}})
        EXPECT_EQ(ChecksumIsValid(c.packet), c.valid) << c.packet.toStdString();

    QByteArray framed = Esc + "Pabc9F" + Esc + "\\";
    // The digits are cut out from inside the frame, which stays whole; RemoveFrame then takes the
    // frame off.
    RemoveChecksum(framed);
    EXPECT_EQ(framed, Esc + "Pabc" + Esc + "\\");
    RemoveFrame(framed);
    EXPECT_EQ(framed, "abc");
    QByteArray unframed = "x" + Esc + "P1" + Esc + "\\";
    RemoveFrame(unframed);
    EXPECT_EQ(unframed, "x" + Esc + "P1" + Esc + "\\") << "a text with bytes before the frame stays";
    // Nothing may follow the closing bytes either.
    EXPECT_FALSE(IsFramed(Esc + "Pa" + Esc + "\\b"));
}

// Protocol 2's answers: STX, CR (or none), the text, two digits of the XOR from 0 over all of that, ETX.
TEST(FrameHelpers, StxFramedAnswers)
{
    // 02 ^ 0D ^ "abc" = 6F; without the CR 02 ^ "abc" = 62.
    struct Case {
        QByteArray packet;
        bool framed, valid;
        QByteArray unframed, withoutChecksum;
    };
    // Some literals are split after \x02 because a hex escape takes every hex digit that follows
    // and would swallow "abc62". In the case without text the XOR is 02 ^ 0D = 0F, so 6F is wrong.
    // In the last case the trailing x breaks the frame: RemoveFrame leaves the bytes alone, and
    // RemoveChecksum cuts the last two, whatever they are.
    for (const Case &c : {
             Case{"\x02\rabc6F\x03", true, true, "abc6F", "\x02\rabc\x03"},
             Case{"\x02\rabc6f\x03", true, true, "abc6f", "\x02\rabc\x03"},
             Case{"\x02"
                  "abc62\x03",
                  true, true, "abc62",
                  "\x02"
                  "abc\x03"},
             Case{"\x02\rabc62\x03", true, false, "abc62", "\x02\rabc\x03"},
             // The native rule's digits (from 0xFF, over the text only) are wrong here.
             Case{"\x02\rabc9F\x03", true, false, "abc9F", "\x02\rabc\x03"},
             Case{"\x02\r6F\x03", true, false, "6F", "\x02\r\x03"},
             Case{"\x02\rabc6F\x03x", false, false, "\x02\rabc6F\x03x", "\x02\rabc6F"},
         }) {
        SCOPED_TRACE(c.packet.toHex(' ').toStdString());
        EXPECT_EQ(IsFramed(c.packet), c.framed);
        EXPECT_EQ(ChecksumIsValid(c.packet), c.valid);
        QByteArray text = c.packet;
        RemoveFrame(text);
        EXPECT_EQ(text, c.unframed);
        // Taken afresh, as RemoveFrame has changed the copy.
        text = c.packet;
        RemoveChecksum(text);
        EXPECT_EQ(text, c.withoutChecksum);
    }
}

TEST(FrameHelpers, SplitPacketsKeepsWholeFramedPacketsOnly)
{
    const QByteArray a = Esc + "Pa" + Esc + "\\", b = Esc + "Pb" + Esc + "\\";
    struct Case {
        QByteArray text;
        QByteArrayList packets;
    };
    // An unfinished packet at the end is dropped. Bytes before the first packet cost that packet
    // as well: of "xx", a and b only b is left.
    for (const Case &c : {Case{a + Esc + "Pb", {a}}, Case{"xx" + a + b, {b}}, Case{a + b, {a, b}},
                          Case{"", {}}, Case{"noise", {}}}) {
        EXPECT_EQ(SplitPackets(c.text), c.packets) << c.text.toStdString();
        EXPECT_EQ(LastPacket(c.text), c.packets.isEmpty() ? QByteArray() : c.packets.last());
    }
}

TEST(FrameHelpers, LastErrorAnswers)
{
    struct Case {
        QByteArray answer;
        int protocol;
        QByteArray code;
        QString message;
    };
    const QString head = "Urządzenie zgłosiło błąd:\r\n\r\n";
    // The code is what follows #E, returned as text under both protocols. If it is no number, or
    // there is no answer, the message shows -1 with no description.
    for (const Case &c :
         {Case{Esc + "P1#E3" + Esc + "\\", 0, "3", head + "Błąd ilości parametrów (3)"},
          Case{"\x02\r1#E5\x03", 2, "5", head + "Błąd zegara (5)"},
          Case{Esc + "P1#Exyz" + Esc + "\\", 0, "xyz", head + " (-1)"}, Case{"", 0, "", head + " (-1)"}}) {
        EXPECT_EQ(LastErrorCodeText(c.answer, c.protocol), c.code);
        EXPECT_EQ(DeviceReportedErrorMessage(c.code), c.message);
    }
}

TEST(FrameHelpers, ColumnLayout)
{
    struct Case {
        int frameWidth, count, width;
        TLefts lefts;
    };
    // Gaps of 4 stand at both edges and between the columns: for three columns (400 - 4 * 4) / 3 =
    // 128, and each left edge lies 132 after the one before. No columns give width 0 and an empty
    // list.
    for (const Case &c : {Case{400, 3, 128, {4, 136, 268}}, Case{443, 1, 435, {4}}, Case{100, 0, 0, {}}}) {
        int width = -1;
        TLefts lefts;
        ColumnLayout(c.frameWidth, c.count, width, lefts);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(lefts, c.lefts);
    }
}

TEST(FrameHelpers, NIPCheck)
{
    struct Case {
        QString nip;
        bool valid;
    };
    // The weighted sum of the first nine digits modulo 11 has to equal the tenth. For the first
    // number it is 118, remainder 8; for the second it is 76, remainder 10, which is accepted with
    // the digit 0.
    for (const Case &c : {Case{"1234563218", true}, Case{"1010000090", true} /* remainder 10 */,
                          Case{"1234563217", false}, Case{"123456321", false}, Case{"12345632a8", false}})
        EXPECT_EQ(IsValidNIP(c.nip, false), c.valid) << c.nip.toStdString();

    TScriptedMessageBoxes boxes;
    // The answers are used in order. Yes to the zero first digit lets the check go on, and No to
    // the next question ends it with false, so there is no third box.
    boxes.Answer(TMessageButton::Yes);
    boxes.Answer(TMessageButton::No);
    EXPECT_FALSE(IsValidNIP("0004563218", true)) << "first digit accepted, second and third refused";
    ASSERT_EQ(boxes.Requests().size(), 2);
    EXPECT_EQ(boxes.Requests()[0].Caption, "Nieprawidłowy NIP");
    EXPECT_EQ(boxes.Requests()[1].Text, "Druga i trzecia cyfra NIP nie mogą jednocześnie być zerowe.\r\nCzy "
                                        "pomimo to chcesz wprowadzić taki NIP?");
    EXPECT_EQ(boxes.Requests()[1].Default, TMessageButton::No);
}

TEST(FrameHelpers, EditChecks)
{
    TScriptedMessageBoxes boxes;
    QLineEdit edit;
    edit.setText(QStringLiteral("żółw"));
    // With the last argument true the call turns the text to upper case and ignores the set ABC,
    // though none of these letters is in it.
    CheckEditChars(&edit, false, "ABC", ErrorColor, true, true);
    EXPECT_EQ(edit.text(), QStringLiteral("ŻÓŁW"));
    EXPECT_EQ(edit.cursorPosition(), 4);
    EXPECT_TRUE(boxes.Requests().isEmpty()) << "the upper-casing call checks nothing else";

    edit.setText("AxBy");
    CheckEditChars(&edit, false, "AB", ErrorColor, true, false);
    EXPECT_EQ(edit.text(), "AxB") << "only the last illegal character goes";
    EXPECT_EQ(ControlColor(&edit), ErrorColor);
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Text, "Pole to może zawierać jedynie następujące znaki: AB");

    edit.setText("");
    // The second argument says whether an empty field is acceptable: with false it is marked, and
    // with true the mark goes.
    CheckEditChars(&edit, false, "", ErrorColor, false, false);
    EXPECT_EQ(ControlColor(&edit), ErrorColor);
    CheckEditChars(&edit, true, "", ErrorColor, false, false);
    EXPECT_NE(ControlColor(&edit), ErrorColor);

    // The dashes are passed over, and the ten digits left form a valid number. Below, the x is
    // removed, and the nine digits that remain fail the check.
    edit.setText("123-456-32-18");
    CheckNIPEdit(&edit, ErrorColor, false);
    EXPECT_NE(ControlColor(&edit), ErrorColor);
    edit.setText("123-456-32-1x");
    CheckNIPEdit(&edit, ErrorColor, false);
    EXPECT_EQ(edit.text(), "123-456-32-1");
    EXPECT_EQ(ControlColor(&edit), ErrorColor);

    QComboBox combo;
    MarkComboSelection(&combo, false, ErrorColor);
    EXPECT_EQ(ControlColor(&combo), ErrorColor);
    // The first item added to an empty combo box becomes the current one, so the mark goes without
    // an explicit selection.
    combo.addItem("a");
    MarkComboSelection(&combo, false, ErrorColor);
    EXPECT_NE(ControlColor(&combo), ErrorColor);
    // A true condition picks the last argument, not the first.
    EXPECT_EQ(IfThenStr(true, "0", "1"), "1");
}

} // namespace
