// The link module's bytes: framing in every variant, envelope and chunks, the replay text, replies, status
// answers, the command-line string and the error-handling modes.
#include "DQX210.Protocol.h"

#include "Common.Conversions.h"

#include <gtest/gtest.h>

using namespace qx210;

namespace {

QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(Text);
}

} // namespace

TEST(QX210Protocol, FramesInEveryVariant)
{
    struct Case {
        int Variant, Flags;
        QByteArray Text, Wire;
    };
    const Case cases[] = {
        {0, 3, "#v", Hex("1B5023764141 1B5C")},
        {3, 0, "", ""},
        {2, 3, "#v", Hex("020D2376354103")},
        // No CR: the XOR loses it too (02 ^ 23 ^ 76 = 57).
        {2, 7, "#v", Hex("0223763537 03")},
        {0, 1, "#v", "#vAA"},
        {0, 0, "#v", "#v"},
        {2, 1, "#v", "#v"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FramePacket(c.Text, c.Flags, c.Variant).Bytes.toHex(' '), c.Wire.toHex(' '))
            << c.Variant << "/" << c.Flags;
    // Variant 3 frames like variant 0, then cuts into chunks.
    EXPECT_EQ(FramePacket("#v", 3, 3).Bytes, Hex("120B08") + Hex("1B5023764141 1B5C"));
}

TEST(QX210Protocol, EnvelopeOfVariantOne)
{
    const QByteArray ack = WrapHuginFrame(QByteArray(1, ACK));
    EXPECT_EQ(ack.size(), 31);
    EXPECT_EQ(ack.mid(26, 4), "05CB");
    EXPECT_EQ(ack[24], ACK);
    EXPECT_EQ(WrapHuginFrame(QByteArray(1, NAK)).mid(26, 4), "05DA");
    EXPECT_EQ(ack.left(21), QByteArray("\x01HalvorHS v.4.30   \x02\x1c"));
    const QByteArray v = FramePacket("#v", 3, 1).Bytes;
    EXPECT_EQ(v.size(), 38);
    EXPECT_EQ(v.mid(v.size() - 5, 4), "07C2");
    EXPECT_EQ(UnwrapHuginFrame(v), FramePacket("#v", 3, 0).Bytes);

    // The check of an answer: garbage before SOH is dropped; a sum compared ignoring case.
    THuginCheck good = CheckHuginFrame("xx" + v);
    EXPECT_TRUE(good.HasEOT);
    EXPECT_TRUE(good.SumOK);
    EXPECT_FALSE(good.IsAckOrNak);
    QByteArray lower = v;
    lower.replace("07C2", "07c2");
    EXPECT_TRUE(CheckHuginFrame(lower).SumOK);
    QByteArray bad = v;
    bad[30] = 'X';
    const THuginCheck wrong = CheckHuginFrame(bad);
    EXPECT_FALSE(wrong.SumOK);
    EXPECT_EQ(wrong.Received, "07C2");
    EXPECT_TRUE(CheckHuginFrame(ack).IsAckOrNak);
    EXPECT_FALSE(CheckHuginFrame(ack.left(20)).HasEOT);
}

TEST(QX210Protocol, ChannelChunks)
{
    EXPECT_EQ(WrapControlByte(ENQ, 3), Hex("120B0105"));
    EXPECT_EQ(WrapControlByte(ENQ, 0), Hex("05"));
    EXPECT_EQ(WrapControlByte(ENQ, 1), WrapHuginFrame(QByteArray(1, ENQ)));
    const QByteArray text(300, 'a');
    const QByteArray chunks = WrapChannelChunks(text, 0);
    ASSERT_EQ(chunks.size(), 306);
    EXPECT_EQ(chunks.left(3), Hex("120BFE"));
    EXPECT_EQ(chunks.mid(257, 3), Hex("120B2E"));
    EXPECT_EQ(UnwrapChannelChunks(chunks), text);
    EXPECT_EQ(WrapChannelChunks("x", 3), Hex("1290 01") + "x");

    // A DC2 inside a chunk's data is data.
    const QByteArray withDC2 = QByteArray("ab") + DC2 + "cd";
    EXPECT_EQ(UnwrapChannelChunks(WrapChannelChunks(withDC2, 0)), withDC2);
    // A text that is not a chain loses three bytes at every DC2.
    EXPECT_EQ(UnwrapChannelChunks(QByteArray("ok") + DC2 + "\x0b\x02xy"), "okxy");
}

TEST(QX210Protocol, SecretsFollowTheFraming)
{
    const QByteArray packet = "1;PIN1234\r$x";
    const QList<TSecretField> pin{{5, 4}};
    for (const int variant : {0, 1, 2, 3}) {
        const TWireText wire = FramePacket(packet, 3, variant, 0, pin);
        ASSERT_EQ(wire.Secrets.size(), 1) << variant;
        EXPECT_EQ(wire.Bytes.mid(wire.Secrets[0].Offset, wire.Secrets[0].Length), "1234") << variant;
        EXPECT_FALSE(MaskedPrintable(wire.Bytes, wire.Secrets).contains("1234")) << variant;
        EXPECT_TRUE(MaskedPrintable(wire.Bytes, wire.Secrets).contains("*")) << variant;
    }
    // A secret across the boundary of two chunks is split in two.
    QByteArray longPacket(260, 'a');
    longPacket.replace(250, 8, "SECRET12");
    const TWireText wire = FramePacket(longPacket, 0, 3, 0, {{250, 8}});
    ASSERT_EQ(wire.Secrets.size(), 2);
    EXPECT_EQ(wire.Bytes.mid(wire.Secrets[0].Offset, wire.Secrets[0].Length) +
                  wire.Bytes.mid(wire.Secrets[1].Offset, wire.Secrets[1].Length),
              "SECRET12");
}

// What was written, cut back into its whole packets by the framing it was written in, with the secret ranges
// it was written with; and a rule over one packet's text placed by the same framing.
TEST(QX210Protocol, WrittenTrafficIsCutByItsOwnFramingWithItsSecrets)
{
    const QByteArray secret = "Zq7#Tajne";
    const QByteArray longText = "@SCER" + QByteArray(260, 'k') + secret + '\r';
    struct Case {
        const char *Name;
        int Variant;
        QByteArray Text;
    };
    const Case cases[] = {
        {"native", 0, "6#pAnna\r" + secret + '\r'},
        {"STX frame", 2, "6#pAnna\r" + secret + '\r'},
        {"chunks", 3, "6#pAnna\r" + secret + '\r'},
        {"chunks, the secret across a chunk header", 3, longText},
    };
    const auto rule = [&](const QByteArray &Text) {
        const qsizetype at = Text.indexOf(secret);
        return at < 0 ? QList<TSecretField>{} : QList<TSecretField>{{at, secret.size()}};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QList<TSecretField> inText = rule(c.Text);
        const TWireText first = FramePacket(c.Text, 3, c.Variant, 0, inText);
        const TWireText second = FramePacket("#v", 3, c.Variant);
        TWireText written = first;
        written.Bytes += second.Bytes;
        // Every packet of what was written, and its secret where it was.
        const QList<TWireText> packets = WholePackets(written);
        ASSERT_EQ(packets.size(), 2);
        const TWireText bare = FramePacket(c.Text, 3, c.Variant == 3 ? 0 : c.Variant, 0, inText);
        EXPECT_EQ(packets[0].Bytes, bare.Bytes);
        EXPECT_EQ(MaskSecretFields(packets[0].Bytes, packets[0].Secrets),
                  MaskSecretFields(bare.Bytes, bare.Secrets));
        EXPECT_FALSE(MaskSecretFields(packets[0].Bytes, packets[0].Secrets).contains("Tajne"));
        EXPECT_TRUE(packets[1].Secrets.isEmpty());
        // The rule over each packet's text finds the secret in the written bytes, headers or not.
        const QByteArray byRule = MaskedPrintable(written.Bytes, SecretsByPacketRule(written.Bytes, rule));
        EXPECT_FALSE(byRule.contains("Tajne")) << byRule.toStdString();
        EXPECT_EQ(byRule, MaskedPrintable(written.Bytes, written.Secrets));
        // No rule known: every packet's text is masked whole, the frames stay.
        const QByteArray whole = MaskedPrintable(written.Bytes, SecretsByPacketRule(written.Bytes, {}));
        EXPECT_FALSE(whole.contains("Anna") || whole.contains("kkkk")) << whole.toStdString();
        // An answer read in chunks: the rule reads its data, the mask lands on the chunked bytes.
        const QByteArray answer = MaskedPrintable(
            first.Bytes,
            AnswerSecretsThroughChunks(first.Bytes, [&](const QByteArray &A) { return rule(A); }));
        EXPECT_FALSE(answer.contains("Tajne")) << answer.toStdString();
    }
    // Bytes outside packets are no packet; a text that is no chain of chunks is taken as it is.
    EXPECT_TRUE(WholePackets({QByteArray("\x05\x10xx"), {}}).isEmpty());
    EXPECT_EQ(UnwrapChunkChain({QByteArray("\x12\x0b\x05"
                                           "ab"),
                                {}})
                  .Bytes,
              QByteArray("\x12\x0b\x05"
                         "ab"));
}

TEST(QX210Protocol, ReplayTextIsCutIntoFramesAndFramedAnewInIsoText)
{
    const QByteArray esc = "\x1b";
    EXPECT_EQ(SplitSequenceFrames(esc + "PA" + esc + "\\" + "\x05" + esc + "PB" + esc + "\\tail"),
              (QByteArrayList{esc + "PA" + esc + "\\", "\x05", esc + "PB" + esc + "\\", "tail"}));
    EXPECT_EQ(SplitSequenceFrames(esc + "\\" + esc + "Pabc"), QByteArrayList{esc + "\\" + esc + "Pabc"});

    const QByteArray recorded = esc + "P@" + "\x86\r\n" + "77" + esc + "\\";
    EXPECT_EQ(PrepareSequence(recorded, 1), esc + "P@" + "\xb1\r" + "03" + esc + "\\");
    EXPECT_EQ(PrepareSequence(recorded, 2), recorded);
    // The bytes between frames go out too (recoded, not framed).
    EXPECT_EQ(PrepareSequence("\x05" + recorded, 1), "\x05" + esc + "P@\xb1\r03" + esc + "\\");
}

TEST(QX210Protocol, TextGoesToTheDeviceCodePage)
{
    const QByteArray win1250 = "\xb9"; // "ą"
    EXPECT_EQ(EncodeText(win1250, 0), win1250);
    EXPECT_EQ(EncodeText(win1250, 1), "\xb1");
    EXPECT_EQ(EncodeText(win1250, 2), "\x86");
    EXPECT_EQ(EncodeText(win1250, 3), "\xa5");
    EXPECT_EQ(EncodeText("abc", 2), "abc");
}

TEST(QX210Protocol, RepliesSplitIntoCodeAndCommand)
{
    struct Case {
        QByteArray Reply;
        int Variant;
        QByteArray Code, Command;
    };
    const Case cases[] = {
        {"\x1bP0#Z#c\x1b\\", 0, "0", "#c"},
        {"\x1bP12#Z#c\x1b\\", 0, "12", "#c"},
        {"\x02\r3#Z$h\x03", 2, "3", "$h"},
        {"", 0, "", ""},
    };
    for (const Case &c : cases) {
        const TReplySplit split = SplitReply(c.Reply, c.Variant);
        EXPECT_EQ(split.CodeText, c.Code) << c.Reply.toHex().toStdString();
        EXPECT_EQ(split.Command, c.Command) << c.Reply.toHex().toStdString();
    }
    EXPECT_EQ(ReplyTerminator(0), "\\");
    EXPECT_EQ(ReplyTerminator(1), "\x04");
    EXPECT_EQ(ReplyTerminator(2), "\x03");
    EXPECT_EQ(ReplyTerminator(3), "\\");
}

TEST(QX210Protocol, StatusAnswerBecomesLabelledLines)
{
    const QByteArray body =
        "1#X0;1;0;1;0;5;24;3;5/23/8/5/101/12/100.00/50.00/0.00/0.00/0.00/1234.50/ABC1234567890";
    const TStatusParse plain = ParseStatus("\x1bP" + body + "\x1b\\", 0, false, false);
    const QStringList expected{"Ostatni błąd: 0",
                               "Tryb fiskalny = 1",
                               "Tryb transakcyjny = 0",
                               "Poprawna transakcja = 1",
                               "Ilość zerowań RAM = 5",
                               "Data ostatniego zapisu = 24-3-5",
                               "PTU A = 23%",
                               "PTU B = 8%",
                               "PTU C = 5%",
                               "PTU D = Stawka nieużywana",
                               "Ilość paragonów = 12",
                               "Totalizer A = 100.00",
                               "Totalizer B = 50.00",
                               "Totalizer C = 0.00",
                               "Totalizer D = 0.00",
                               "Totalizer Z = 0.00",
                               "Gotówka w kasie = 1234.50",
                               "Numer unikatowy = ABC1234567890"};
    EXPECT_EQ(plain.Lines, expected);
    EXPECT_FALSE(plain.LastErrorPresent);
    EXPECT_TRUE(plain.ChecksumMessage.isEmpty());

    // The "2" form: one more rate for the same slashes, no Z line, two check digits at the end.
    const QByteArray two = "2#X0;1;0;1;0;5;24;3;5/23/8/5/101/12/100.00/50.00/0.00/0.00/1234.50/ABC1234567890";
    const TStatusParse checked = ParseStatus("\x1bP" + two + "00\x1b\\", 0, false, false);
    EXPECT_EQ(checked.Lines.size(), 17);
    EXPECT_FALSE(checked.Lines.join("|").contains("Totalizer Z"));
    EXPECT_EQ(checked.Lines.last(), "Numer unikatowy = ABC1234567890");
    EXPECT_EQ(checked.ChecksumMessage, "Błędna suma kontrolna (jest 00 a powinno być F9).");
    EXPECT_TRUE(ParseStatus("\x1bP" + two + "F9\x1b\\", 0, false, false).ChecksumMessage.isEmpty());
    EXPECT_THROW(ParseStatus("\x1bP" + two + "ZZ\x1b\\", 0, false, false), EConvertError);

    // A reported error, "#u" markers, a second currency and the STX form.
    const TStatusParse u = ParseStatus("\x02\r1#X3;1;0;1;0;5;24;3;5/99.99/98.99/12/1.00/2.00/0.00/7.00/"
                                       "UNI\r5.00/\x03",
                                       2, true, true);
    EXPECT_TRUE(u.LastErrorPresent);
    EXPECT_TRUE(u.Lines[0].startsWith("Ostatni błąd = "));
    EXPECT_TRUE(u.Lines.contains("PTU A = Stawka nieużywana"));
    EXPECT_TRUE(u.Lines.contains("PTU B = ZW"));
    EXPECT_EQ(u.Lines.mid(u.Lines.size() - 2),
              (QStringList{"Numer unikatowy = UNI", "Gotówka w drugiej walucie = 5.00"}));
    // A code that is no number counts as an error; a short answer gives empty values.
    const TStatusParse junk = ParseStatus("\x1bP1#Xab\x1b\\", 0, false, false);
    EXPECT_TRUE(junk.LastErrorPresent);
    EXPECT_EQ(junk.Lines[0], "Ostatni błąd = ???");
    EXPECT_EQ(junk.Lines[1], "Tryb fiskalny = ");
}

TEST(QX210Protocol, CommandLineStringAndSpeeds)
{
    const QString line = "PortName=TCP/IP;Host=10.0.0.5;Port=6001";
    EXPECT_EQ(ConfigValue(line, "PortName", "COM1"), "TCP/IP");
    EXPECT_EQ(ConfigValue(line, "Host", ""), "10.0.0.5");
    EXPECT_EQ(ConfigValue(line, "Speed", "9600"), "9600");
    EXPECT_EQ(ConfigValue("HostName=x;Host=y", "Host", ""), "y");
    EXPECT_EQ(ConfigValue("MyPort=1;Port=2", "Port", ""), "1");
    EXPECT_EQ(ConfigValue("Port= 7 |x", "Port", ""), "7");
    EXPECT_EQ(ConfigValue("Port=  ;", "Port", "6001"), "6001");
    const std::pair<int, int> speeds[] = {{110, 0},     {9600, 6},    {14400, 7},
                                          {115200, 12}, {256000, 14}, {1, 6}};
    for (const auto &[rate, index] : speeds)
        EXPECT_EQ(ConfigBaudIndex(rate), index) << rate;
}

TEST(QX210Protocol, ErrorHandlingModes)
{
    struct Case {
        int Mode, Variant;
        bool StatusCheck, FullChanged, Full, DLE, Replies;
        int Sent;
    };
    const Case cases[] = {
        {0, 0, false, false, false, false, false, 0}, {1, 0, true, true, true, false, false, 1},
        {2, 0, true, true, false, false, false, 1},   {2, 3, true, true, false, false, false, 0},
        {3, 0, false, false, false, false, true, 2},  {4, 0, false, false, false, false, true, 3},
        {5, 0, true, true, false, true, false, 1},
    };
    for (const Case &c : cases) {
        const TErrorHandlingMode m = ErrorHandlingMode(c.Mode, c.Variant);
        EXPECT_TRUE(m.Valid);
        EXPECT_EQ(m.StatusCheck, c.StatusCheck) << c.Mode;
        EXPECT_EQ(m.ChangesFullStatusCheck, c.FullChanged) << c.Mode;
        if (c.FullChanged) {
            EXPECT_EQ(m.FullStatusCheck, c.Full) << c.Mode;
        }
        EXPECT_EQ(m.DLEBeforeENQ, c.DLE) << c.Mode;
        EXPECT_EQ(m.ReadReplies, c.Replies) << c.Mode;
        EXPECT_EQ(m.SentNumber, c.Sent) << c.Mode << "/" << c.Variant;
    }
    EXPECT_FALSE(ErrorHandlingMode(6, 0).Valid);
    EXPECT_FALSE(ErrorHandlingMode(-1, 0).Valid);
}
