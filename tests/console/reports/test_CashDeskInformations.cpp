// The cash-register information: the status decoder's markers, totalizers and last-error flag, the other
// decoders, the checks by request item, and item 3 on the emulator with a good and a bad check.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "DQX210.Errors.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameCashDeskInformations.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace console;
using namespace console::cashdeskinformations;

namespace {

// Wraps a body as ESC P, body, optional check digits, ESC backslash. The check is the XOR of the
// body bytes alone, started from 0xFF and written as two upper-case hex digits: for the body "1"
// (0x31) it is 0xFF ^ 0x31 = "CE". Without rightJustified a sum below 16 would lose its leading
// zero and shift the end of the frame.
QByteArray CashDeskFramed(const QByteArray &Body, bool Check)
{
    unsigned char sum = 0xFF;
    for (const char c : Body)
        sum ^= static_cast<unsigned char>(c);
    return "\x1bP" + Body +
           (Check ? QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') : QByteArray()) + "\x1b\\";
}

// Passes the expected texts through ToBytes, the conversion used for the single-line checks too,
// so that Polish letters compare byte for byte with the decoded lines.
QList<QByteArray> CashDeskLines(const QList<const char *> &Texts)
{
    QList<QByteArray> out;
    for (const char *text : Texts)
        out.append(ToBytes(QString::fromUtf8(text)));
    return out;
}

// The two check digits of a "2#X" answer: the XOR from 0xFF of the answer before them.
QByteArray CashDeskAnswerCheck(const QByteArray &Answer)
{
    unsigned char sum = 0xFF;
    for (const char c : Answer)
        sum ^= static_cast<unsigned char>(c);
    // For example "2#X" gives 0x32 ^ 0x23 ^ 0x58 = 0x49, and from 0xFF that is "B6".
    return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

// A status answer with the given last error, rates and the fields after them; the "2#X" form ends in its
// own check digits, as the device sends it.
QByteArray CashDeskStatus(const QByteArray &Prefix, const QByteArray &Error, const QByteArray &Rates,
                          const QByteArray &After)
{
    // Each rate in Rates brings its own closing slash, so an empty Rates adds no field: error "0",
    // rates "23.00/" and After "7/U1" give "0;1;0;1;9;3;24;5;31/23.00/7/U1" behind the "#X". The 3
    // is what the tests expect back as the RAM reset count and 24;5;31 as the date.
    const QByteArray answer = Prefix + "#X" + Error + ";1;0;1;9;3;24;5;31/" + Rates + After;
    // These digits are part of the body. A frame built with Check set adds a second pair that
    // covers them as well.
    return Prefix == "2" ? answer + CashDeskAnswerCheck(answer) : answer;
}

// The error field is tried as zero, as a known number and as text that is no number. The last is
// quoted in the line and still raises the flag, so a value that cannot be read counts as an error.
TEST(CashDeskInformationsStatus, LastErrorAndFlag)
{
    struct Case {
        QByteArray error;
        QString shown;
        int pending;
    };
    for (const Case &c : {Case{"0", "<brak>", 0}, Case{"12", ErrorCodeToText(12), 1},
                          Case{"x", QStringLiteral("nieznany błąd \"x\""), 1}}) {
        const TInformations info =
            DecodeInformations(4, CashDeskFramed(CashDeskStatus("1", c.error, "", "5/0.00/U1"), false));
        // Stops this test when nothing was decoded, since the next check reads the first line by
        // index.
        ASSERT_FALSE(info.Lines.isEmpty());
        EXPECT_EQ(info.Lines[0], ToBytes(QStringLiteral("Ostatni błąd: ") + c.shown));
        EXPECT_EQ(info.DeviceErrorPending, c.pending) << c.error.toStdString();
    }
}

// The same fields change meaning with the item, the prefix and the rates. After the rates come the
// receipt count, one totalizer for each rate, then Z or the payment sum where the answer has them,
// the cash and the unique number; every case below moves one of these borders.
TEST(CashDeskInformationsStatus, MarkersTotalizersAndTheRest)
{
    // The item chooses both the decoder and the kind of frame check, and the prefix chooses the
    // answer form. Only the lines from index 6 on are listed, as the six before them come from the
    // fixed fields.
    struct Case {
        const char *what;
        int item;
        QByteArray prefix, rates, after;
        QList<const char *> expectedTail; // from the first "PTU" line on
    };
    // In the second and third cases one field is left over beside the totalizers and the cash.
    // With an exempt rate it is read as the payment sum after the cash (5.00); without one it is Z
    // before the cash (4.00).
    const std::vector<Case> cases{
        {"items 0 and 1: 98.99 exempt, 99.99 unused; item 0 reads Z",
         0,
         "2",
         "23.00/98.99/99.99/",
         "7/1.00/2.00/3.00/9.00/100.00/U1",
         {"PTU A: 23.00%", "PTU B: ZW", "PTU C: Stawka nieużywana", "Ilość paragonów: 7", "Totalizer A: 1.00",
          "Totalizer B: 2.00", "Totalizer C: 3.00", "Totalizer Z: 9.00", "Gotówka w kasie: 100.00",
          "Numer unikatowy: U1"}},
        {"items 2 to 10: 100.00 exempt, 101.00 unused; prefix 1 with an exempt rate: no Z",
         6,
         "1",
         "100.00/101.00/",
         "7/1.00/2.00/100.00/5.00/U2",
         {"PTU A: ZW", "PTU B: Stawka nieużywana", "Ilość paragonów: 7", "Totalizer A: 1.00",
          "Totalizer B: 2.00", "Gotówka w kasie: 100.00", "Suma opłat: 5.00", "Numer unikatowy: U2"}},
        {"no exempt rate: one more field is Z",
         2,
         "1",
         "23.00/",
         "7/1.00/4.00/50.00/U3",
         {"PTU A: 23.00%", "Ilość paragonów: 7", "Totalizer A: 1.00", "Totalizer Z: 4.00",
          "Gotówka w kasie: 50.00", "Numer unikatowy: U3"}},
        {"98.99 is no marker past item 1",
         2,
         "2",
         "98.99/",
         "7/1.00/50.00/U4",
         {"PTU A: 98.99%", "Ilość paragonów: 7", "Totalizer A: 1.00", "Gotówka w kasie: 50.00",
          "Numer unikatowy: U4"}},
        {"zero rates: the field is the receipt count, no totalizers",
         1,
         "2",
         "",
         "7/50.00/U5",
         {"Ilość paragonów: 7", "Gotówka w kasie: 50.00", "Numer unikatowy: U5"}},
    };
    for (const Case &c : cases) {
        // The frame gets outer check digits just where the item's row asks for them, so one table
        // can hold items with both kinds of check.
        const bool checked = RequestRows()[c.item].Check == TAnswerCheck::FrameAndChecksum;
        const TInformations info = DecodeInformations(
            c.item, CashDeskFramed(CashDeskStatus(c.prefix, "0", c.rates, c.after), checked));
        // The five checks by index need six lines to exist; mid(6) below would cope with fewer.
        ASSERT_GE(info.Lines.size(), 6) << c.what;
        EXPECT_EQ(info.Lines[1], "Drukarka jest zafiskalizowana: TAK") << c.what;
        EXPECT_EQ(info.Lines[2], "Paragon lub faktura jest otwarta: NIE") << c.what;
        EXPECT_EQ(info.Lines[4], ToBytes(QStringLiteral("Ilość zerowań RAM: 3"))) << c.what;
        EXPECT_EQ(info.Lines[5],
                  ToBytes(QStringLiteral("Data ostatniego zapisu do pamięci fiskalnej: 24-5-31")));
        // The whole tail is compared, so a surplus line, such as a Z totalizer that should not
        // appear, fails as well as a missing one.
        EXPECT_EQ(info.Lines.mid(6), CashDeskLines(c.expectedTail)) << c.what;
    }
}

// The "#u" answer ("2#X"): its own check digits end it and the second currency's cash follows the unique
// number after a CR; wrong digits are a damaged answer.
TEST(CashDeskInformationsStatus, TheCheckedFormOfHashU)
{
    // The body becomes "2#X...7/1.00/50.00/EMU0000001", a CR, "12.50/" and the two digits. The
    // frame is then built without a check, because the digits are inside the body already.
    const QByteArray answer = CashDeskStatus("2", "0", "23.00/", "7/1.00/50.00/EMU0000001\r12.50/");
    const TInformations info = DecodeInformations(1, CashDeskFramed(answer, false));
    ASSERT_GE(info.Lines.size(), 2);
    EXPECT_EQ(info.Lines.mid(info.Lines.size() - 3),
              CashDeskLines({"Gotówka w kasie: 50.00", "Numer unikatowy: EMU0000001",
                             "Gotówka w drugiej walucie: 12.50"}));
    // The field after the CR must be taken as the second currency's cash and must not turn up as a
    // payment sum.
    for (const QByteArray &line : info.Lines)
        EXPECT_FALSE(line.startsWith("Suma opłat")) << line.toStdString();
    QByteArray bad = answer;
    // Swaps the last digit for another valid one, '0' for '1' and anything else for '0'. The
    // length and the form stay right, so only the comparison of the sums can fail.
    bad[bad.size() - 1] = bad[bad.size() - 1] == '0' ? '1' : '0';
    EXPECT_THROW(DecodeInformations(1, CashDeskFramed(bad, false)), EInvalidPacketCRC);
}

// Covers the decoders of items 5, 8, 9 and 10, then what each kind of check refuses: a missing
// frame, bytes after the frame's end, and a wrong sum.
TEST(CashDeskInformationsOther, DecodersAndChecks)
{
    const TInformations additional = DecodeInformations(
        5, CashDeskFramed("1#X24;5;31;120;1710;3;1.00/2.00/3.00/4.00/5.00/6.00/7.00/", true));
    // One date line, three numbers (120, 1710 and 3) and seven totals make 11 lines, so index 10
    // is the total of rate G.
    ASSERT_EQ(additional.Lines.size(), 11);
    EXPECT_EQ(additional.Lines[0], "Data fiskalizacji: 24-5-31");
    EXPECT_EQ(additional.Lines[10], ToBytes(QStringLiteral("Aktualna wartość paragonu w stawce G: 7.00")));
    // This answer has no last-error field, and -1 says so: it differs from both 0 (no error) and 1
    // (error pending).
    EXPECT_EQ(additional.DeviceErrorPending, -1);
    EXPECT_EQ(DecodeInformations(8, CashDeskFramed("1#X12/1/7/", true)).Lines,
              CashDeskLines({"Ilość dokumentów: 12", "Zerowe totalizery drukarki: TAK", "Ilość faktur: 7"}));
    // The text has neither a frame nor fields, yet both captions come back with empty values and
    // nothing is thrown.
    EXPECT_EQ(DecodeInformations(9, "foreign").Lines,
              CashDeskLines({"Liczba dokumentów pomniejszona o liczbę faktur: ", "Ilość faktur: "}))
        << "item 9 takes any answer";
    // Item 10 is given without any frame here. Its first field 2 reads as NIE, where item 8 above
    // reads 1 as TAK, and its second field 5 is the document count.
    const TInformations counters = DecodeInformations(10, "1#X2/5/");
    ASSERT_EQ(counters.Lines.size(), 21);
    EXPECT_EQ(counters.Lines[0], "Zerowe totalizery drukarki: NIE");
    EXPECT_EQ(counters.Lines[1], ToBytes(QStringLiteral("Ilość dokumentów: 5")));
    EXPECT_EQ(counters.Lines[20].endsWith(": "), true) << "a short answer gives empty values";

    EXPECT_THROW(DecodeInformations(0, "1#X0;"), EInvalidPacketFrame);
    // The frame itself is whole; the single byte after its end is enough to refuse it.
    EXPECT_THROW(DecodeInformations(3, CashDeskFramed("1#X0;", false) + "x"), EInvalidPacketFrame);
    QByteArray bad = CashDeskFramed("2#X0;1;0;1;0;0;24;5;31/7/", true);
    // The packet ends in two check digits, ESC and a backslash, so size - 3 is the second check
    // digit.
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    EXPECT_THROW(DecodeInformations(3, bad), EInvalidPacketCRC);
    EXPECT_NO_THROW(DecodeInformations(0, CashDeskFramed("2#X0;", true))) << "frame only: any check digits";
}

// Goes through the 11 request items in their list order; the position in both arrays is the item
// number.
TEST(CashDeskInformationsRequests, PacketsAndFlags)
{
    // The "x" is the ignored parameter. It leads the packets of items 0, 1, 2 and 4, while the
    // other items send a number of their own in that place and drop it.
    const QByteArray expected[] = {"x#u",  "x#u",  "x#s",  "23#s", "x#s", "24#s",
                                   "22#s", "99#s", "50#s", "50#s", "51#s"};
    const int flags[] = {2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3};
    TBuildContext c;
    c.IgnoredParameter = "x";
    TFrameState s = InitialState(TCashDeskInformationsFrameSpec);
    // The second item is chosen when the frame is created.
    EXPECT_EQ(s.Index("RequestType"), 1);
    for (int item = 0; item < 11; ++item) {
        // One state serves all the items in turn, so a choice must replace everything the one
        // before it left in the packet.
        progtest::Choose(TCashDeskInformationsFrameSpec, s, "RequestType", item);
        EXPECT_EQ(TCashDeskInformationsFrameSpec.BuildRequest(s, c), TPackets{expected[item]}) << item;
        EXPECT_EQ(RequestRows()[item].ProtocolFlags, flags[item]) << item;
    }
}

// Runs one frame through a good answer, a damaged one and a change of item, over TCP and over the
// pty, and follows the memo, the protocol flags and the link's error flag.
TEST(CashDeskInformationsOnEmulator, ItemThreeAndTheErrorFlag)
{
    // Lives across both transports, so the check at the end covers every run in the test, the one
    // that throws included.
    console::TScriptedMessageBoxes boxes;
    for (const bool tcp : {true, false}) {
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        TLinkOnEmulator on(emu, tcp);
        emu.withState([](EmulatorState &s) { s.values["checkedStatus"] = "1"; });
        TCashDeskInformationsFrame frame;
        frame.SetCommunicationObject(on.Link.get());
        auto *request = qobject_cast<QComboBox *>(frame.Control("RequestType"));
        auto *memo = qobject_cast<QPlainTextEdit *>(frame.Control("Informations"));
        request->setCurrentIndex(3);
        // Raised beforehand, so that finding it false after the run proves that the answer's error
        // 0 cleared it.
        on.Link->LastErrorPresent = true;
        frame.Execute();
        EXPECT_EQ(frame.ProtocolFlags, 2) << "kept after the run";
        EXPECT_EQ(emu.transcript().back().request.data, "23#s");
        EXPECT_TRUE(memo->toPlainText().startsWith("Ostatni błąd: <brak>\n"))
            << memo->toPlainText().toStdString();
        EXPECT_FALSE(on.Link->LastErrorPresent);

        emu.withState([](EmulatorState &s) { s.values["checkedStatus"] = "0"; });
        // Replaces the answer to "23#s" with one whose last two characters, FF, stand where the
        // check digits belong. The XOR of the text before them, from 0xFF, is E6, so the sum is
        // wrong while the frame is whole. The false keeps sendFrame from adding digits of its own.
        emu.addCommand(EmulatorCommand::onFrame("23", "#s", [](EmulatorExchange &x) {
                           x.sendFrame("1#X0;1;0;1;0;0;24;5;31/7/0.00/U1FF", false);
                       }).acceptingUncheckedFrames());
        EXPECT_THROW(frame.Execute(), EInvalidPacketCRC);
        // The text of the good run must be gone, so that old data is not read as the answer to the
        // failed request.
        EXPECT_TRUE(memo->toPlainText().isEmpty());

        request->setCurrentIndex(10);
        frame.Execute();
        // The flags follow the chosen item: 2 for item 3 above, 3 for item 10.
        EXPECT_EQ(frame.ProtocolFlags, 3);
        // The 21 lines of item 10 are joined by 20 line breaks.
        EXPECT_EQ(memo->toPlainText().count('\n'), 20);
        request->setCurrentIndex(5);
        // Checked before Execute, so it is the change of item that clears the memo and not the
        // next run.
        EXPECT_TRUE(memo->toPlainText().isEmpty()) << "a new item clears the memo";
        frame.Execute();
        EXPECT_TRUE(memo->toPlainText().startsWith("Data fiskalizacji: 24-5-31"));
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

} // namespace

// The emulator as it starts: "#u" shows the unique number and the second currency, "23#s" passes its check
// digits, over TCP and the pty.
TEST(CashDeskInformationsOnEmulator, HashUAndTwentyThreeAsTheDeviceAnswers)
{
    console::TScriptedMessageBoxes boxes;
    for (const bool tcp : {true, false}) {
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        TLinkOnEmulator on(emu, tcp);
        // Sets the two values that must come back in the memo; the other values stay as the
        // emulator starts with them.
        emu.withState([](EmulatorState &s) {
            s.values["uniqueNumber"] = "ABC1234567";
            s.values["secondCash"] = "12.50";
        });
        TCashDeskInformationsFrame frame;
        frame.SetCommunicationObject(on.Link.get());
        auto *request = qobject_cast<QComboBox *>(frame.Control("RequestType"));
        auto *memo = qobject_cast<QPlainTextEdit *>(frame.Control("Informations"));
        request->setCurrentIndex(1);
        frame.Execute();
        const QString shown = memo->toPlainText();
        // The search text starts with a line break and spans two lines, so it also proves that the
        // number begins a line of its own and that the second currency comes right after it.
        EXPECT_TRUE(shown.contains("\nNumer unikatowy: ABC1234567\nGotówka w drugiej walucie: 12.50"))
            << shown.toStdString();
        EXPECT_FALSE(shown.contains("Suma opłat")) << shown.toStdString();
        // The same frame goes from item 1 to item 3, whose answer must pass the check with no
        // emulator value set for it.
        request->setCurrentIndex(3);
        EXPECT_NO_THROW(frame.Execute());
        EXPECT_EQ(emu.transcript().back().request.data, "23#s");
        EXPECT_TRUE(memo->toPlainText().startsWith("Ostatni błąd: <brak>\n"))
            << memo->toPlainText().toStdString();
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
}
