// The link's ready-made commands: packet layouts as plain functions, the read commands and the picture pieces
// against the emulator.
#include "Common.Conversions.h"
#include "ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FileChooser.h"
#include "MessageBoxes.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qx210cmd;

namespace {

// An empty context: with no cash desk or other names set, the builders add no name lines, so the
// expected packets show the command's own fields alone.
TPacketContext Plain()
{
    return {};
}

TEST(QX210Commands, ReceiptLines)
{
    TReceiptLine line;
    line.LineNumber = "5", line.Name = "Chleb", line.Quantity = "1", line.Rate = "A";
    line.Price = line.Gross = "2.50";
    struct Case {
        const char *what;
        std::function<void(TReceiptLine &)> change;
        QByteArray packet;
    };
    const QList<Case> cases = {
        {"plain line: every ;0 pair removed", [](TReceiptLine &) {}, "5$lChleb\r1\rA/2.50/2.50/"},
        {"negative quantity: line 0, sign dropped", [](TReceiptLine &l) { l.Quantity = "-2"; },
         "0$lChleb\r2\rA/2.50/2.50/"},
        {"negative percentage: kind 4, value 10", [](TReceiptLine &l) { l.Discount = "-10%"; },
         "5;4$lChleb\r1\rA/2.50/2.50/10/"},
        {"deposit line of rate P7", [](TReceiptLine &l) { l.Rate = "P7"; }, "7$lChleb\r1\rP/2.50/2.50/"},
        {"deposit rate without number", [](TReceiptLine &l) { l.Rate = "P"; }, "6$lChleb\r1\rP/2.50/2.50/"},
        {"code: ^l and all parameters", [](TReceiptLine &l) { l.Code = "590"; },
         "5;0;0;0;0^lChleb\r590\r1\rA/2.50/2.50/"},
        {"description", [](TReceiptLine &l) { l.ItemDescription = "opis"; },
         "5;0;0;1$lChleb\r1\rA/2.50/2.50/\ropis\r"},
    };
    for (const Case &c : cases) {
        // Each case changes a fresh copy, so a field set by one case can't leak into the next.
        TReceiptLine l = line;
        c.change(l);
        EXPECT_EQ(ReceiptLine(Plain(), l), c.packet) << c.what;
    }
    // The kind combines sign and form: 1 is an amount, 2 a percentage, and a minus adds 2. So
    // "-10%" is 4, which is the second parameter of "5;4$l" above. Blanks around the number are
    // ignored and an empty text is 0.
    EXPECT_EQ(DiscountKind(" 5 "), 1);
    EXPECT_EQ(DiscountKind("5%"), 2);
    EXPECT_EQ(DiscountKind("-5"), 3);
    EXPECT_EQ(DiscountKind(""), 0);
}

TEST(QX210Commands, SimplePackets)
{
    TPacketContext names;
    names.CashDeskName = "Kasa 1";
    // The number -1 means "not given" and leaves the parameter out, while 2 is sent as "0;2$e". An
    // extra line raises the third parameter, so "x" gives "0;0;1".
    EXPECT_EQ(TransactionCancel(names, -1, ""), "0$eKasa 1\r\r");
    EXPECT_EQ(TransactionCancel(Plain(), -1, "x"), "0;0;1$ex\r");
    EXPECT_EQ(TransactionCancel(Plain(), 2, ""), "0;2$e");
    EXPECT_EQ(DatabaseCheck(Plain(), 1, "Chleb", "A"), "1#bChleb\rA/");
    EXPECT_EQ(DatabaseCheck(Plain(), 3, "", ""), "");
    EXPECT_EQ(DepositPacket(Plain(), 10, "1.5", "", "2"), "10$d1.5/\r2\r");
    // Optional fields vanish completely when both are empty; as soon as they are given, the blank
    // lines in front of them are sent too, so that they keep their place.
    EXPECT_EQ(CashOut(Plain(), "5", "", ""), "#d5/");
    EXPECT_EQ(CashOut(Plain(), "5", "1", "t"), "#d5/\r\r1/t\r");
    EXPECT_EQ(DailyReport(Plain(), "24", "3", "5"), "1;24;3;5#r");
    EXPECT_EQ(DrawerCommand(Plain(), 1, " "), "1$d ");
    EXPECT_EQ(TunnelData(2, "A1B2"), "3;2;2^x2/A1B2\r");
    const QStringList header{"a", "b"};
    // The second and fourth parameters are both 2 here, and trailing zero parameters are left out:
    // without a header and flags just "0$h" remains. The header is passed by pointer and may be
    // null.
    EXPECT_EQ(ReceiptBegin(Plain(), 3, &header, false, false, 2, "X"), "3;2;0;2$ha\rb\rX\r");
    EXPECT_EQ(ReceiptBegin(Plain(), 0, nullptr, false, false, 0, ""), "0$h");
    EXPECT_EQ(ReceiptBegin(Plain(), 4, nullptr, true, true, 0, ""), "4;0;1$h");
    // The years are sent as 31 and 32 without the century, and the numbers aren't padded: 7 March
    // 2031, 14:05:09 becomes 31/3/7/14/5/9.
    EXPECT_EQ(PlayList(true, 5, QDate(2031, 3, 7), QTime(14, 5, 9), QDate(2032, 1, 2), QTime(0, 0), 1, 2, 3),
              "1@AL5/31/3/7/14/5/9/32/1/2/0/0/0/1/2/3/");
}

TEST(QX210Commands, TransactionEndForms)
{
    // The structures keep a pointer to this list, so it has to outlive the cases.
    const QStringList lines{"L1", "L2"};
    struct Case {
        const char *what;
        TTransactionEnd end;
        QByteArray packet;
    };
    TTransactionEnd base;
    base.Code = "K", base.Discount = "5", base.Amount2 = "2", base.Amount1 = "1";
    auto with = [&](auto change) {
        TTransactionEnd t = base;
        change(t);
        return t;
    };
    // Which fields are set decides the form, and with it where the discount goes. The plain forms
    // and those with N4 or lines send it as the second parameter, "1;5". The forms with N5, N6 or
    // Amount4 send 0 there and put it after the amounts, "1/2/5/".
    const QList<Case> cases = {
        {"long with N5",
         with([&](TTransactionEnd &t) { t.Long = true, t.N5 = 3, t.N4 = 1, t.Lines = &lines; }),
         "1;0;2;1;3;$eK\rL1\rL2\r1/2/5/"},
        {"long with amount 4", with([](TTransactionEnd &t) { t.Long = true, t.Amount4 = "9"; }),
         "1;0;0;0;0;$eK\r1/2/5/9/"},
        {"long with lines", with([&](TTransactionEnd &t) { t.Long = true, t.Lines = &lines, t.N4 = 4; }),
         "1;5;2;4$eK\rL1\rL2\r1/2/"},
        {"long plain", with([](TTransactionEnd &t) { t.Long = true; }), "1;5$eK\r1/2/"},
        {"short with N6", with([](TTransactionEnd &t) { t.N6 = 7; }), "1;0;0;0;0;7$eK\r1/2/5/"},
        {"short with N4", with([](TTransactionEnd &t) { t.N4 = 2; }), "1;5;0;2$eK\r1/2/"},
        {"short plain", base, "1;5$eK\r1/2/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TransactionEnd(Plain(), c.end), c.packet) << c.what;
}

TEST(QX210Commands, TransactionEndsWithPlacedFields)
{
    const QStringList lines{"a"};
    TTransactionEnd2 x;
    // The numbers in the field names are places: N7 is the seventh parameter, A1 and A9 the first
    // and ninth amount. Fields left unset are sent as 0 or empty and not dropped, since the device
    // would otherwise read the rest one place off.
    x.T1 = "K", x.A1 = "1", x.A9 = "9", x.N7 = 1, x.Lines = &lines, x.LineLimit = 2, x.OptionsOn = true;
    x.X1 = "p", x.X2 = "q", x.X3 = "r";
    EXPECT_EQ(TransactionEnd2(Plain(), x), "2;0;0;0;0;0;1;0;0;0;0$xK\ra\r\r\r\r\r1////////9//p\rq\r")
        << "blank lines up to the limit; X3 only with N8";

    // The three lists run in parallel: amount, id and name of one payment share an index. Two
    // payments give the 2 in the ninth parameter, the ids 3;4 after it, and the amounts 10/20 at
    // their own places.
    const QStringList amounts{"10", "20"}, ids{"3", "4"}, names{"Karta", "Bon"};
    TTransactionEnd3 y;
    y.T1 = "K", y.A2 = "-5", y.T3 = "t", y.PayAmounts = &amounts, y.PayIds = &ids, y.PayNames = &names;
    y.OptFlag = 1, y.OptText = "o";
    EXPECT_EQ(TransactionEnd3(Plain(), y),
              "0;0;0;1;0;0;0;1;2;0;0;3;4;1$yK\r\rt\rKarta\rBon\ro\r/-5///10/20//");
}

TEST(QX210Commands, AnswersTakenApart)
{
    // The two-digit year is completed to 2024 for 24 and to 1999 for 99. The frame's start may be
    // present or already cut off, and the sixth field isn't used.
    EXPECT_EQ(DateTimeAnswerText("\x1bP1#C24;3;5;14;7;"), "2024-03-05 14:07");
    EXPECT_EQ(DateTimeAnswerText("1#C99;12;31;23;59;0"), "1999-12-31 23:59");
    EXPECT_THROW(DateTimeAnswerText("1#C24;x;5;14;7;"), EConvertError);
    // Blanks and CR both separate, quotes keep "c d" together, and the CR at the end doesn't add
    // an empty item.
    EXPECT_EQ(DelimitedItems("a b\r\"c d\"\re\r"), (QStringList{"a", "b", "c d", "e"}));
}

TEST(QX210Commands, PictureColumns)
{
    QImage black(8, 9, QImage::Format_RGB32);
    black.fill(Qt::black);
    // The data start with width and height in hex, 08 and 09. Then come the columns, low byte
    // first: nine black rows fill eight bits (FF) and the lowest bit of a second byte (01).
    EXPECT_EQ(ClipPictureData(black), "0809" + QByteArray("FF01").repeated(8));
    QImage wide(100, 9, QImage::Format_RGB32);
    wide.fill(Qt::white);
    const QByteArray data = ClipPictureData(wide);
    // A height of 9 takes two bytes, or four hex digits, per column: 4 + 100 * 4 = 404. Cut at 256
    // characters this gives pieces of 256 and 148, each telling the total, its offset and its
    // length.
    ASSERT_EQ(data.size(), 404);
    const QByteArrayList pieces = ClipPicturePieces(3, data);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_TRUE(pieces[0].startsWith("0;3@AO0/404/0/256/6409")) << pieces[0].toStdString();
    EXPECT_TRUE(pieces[1].startsWith("0;3@AO0/404/256/148/")) << pieces[1].toStdString();
}

TEST(QX210Commands, SequenceFileNameComesThroughTheChooser)
{
    // While this object lives it answers the file dialogs. Without a prepared answer a dialog
    // counts as cancelled, yet it is still recorded, hence two requests below.
    console::TScriptedFileChooser chooser;
    QTemporaryDir dir;
    IQX210Host host;
    TQx210ErrorDlg dialog(&host);
    dialog.AddSequence("\x1bP#v\x1b\\", {});
    dialog.SaveOperationsBT->click(); // cancelled: nothing written
    chooser.Answer(dir.filePath("run.ssq"));
    dialog.SaveOperationsBT->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("run.ssq")));
    ASSERT_EQ(chooser.Requests().size(), 2);
    EXPECT_EQ(chooser.Requests()[0].Kind, console::TFileDialogKind::Save);
    EXPECT_EQ(chooser.Requests()[0].Title, "Zapisz wysłane sekwencje sterujące");
    EXPECT_TRUE(chooser.Requests()[0].Filter.startsWith("Pliki sekwencji (*.ssq)"));
}

class QX210CommandsOnline : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(on.Connected); }
    // Makes the emulator answer "#c" with the given fields, without check digits. Unchecked
    // requests must be accepted, because the link sends this command without digits.
    void AnswerClock(const QByteArray &Fields)
    {
        emu.addCommand(EmulatorCommand::onFrame("#c", [Fields](EmulatorExchange &x) {
                           x.sendFrame("1#C" + Fields, false);
                       }).acceptingUncheckedFrames());
    }
    console::TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on{emu, true};
    // Taken from the member above, so it must stay declared after it; the emulator in turn must
    // come before both.
    TQX210 *link = on.Link.get();
};

TEST_F(QX210CommandsOnline, ReadDateTimeAndItsRepliesSwitch)
{
    AnswerClock("24;3;5;14;7;");
    QString text;
    qint64 ms = -1;
    link->ReadDateTime(text, ms);
    EXPECT_EQ(text, "2024-03-05 14:07");
    EXPECT_GE(ms, 0);

    // Cleared so that entry 0 of the transcript is the failing request. A clock field that isn't a
    // number raises EConvertError, and the reply switch must survive that way out as well.
    emu.clearTranscript();
    AnswerClock("24;x;5;14;7;");
    link->ReadReplies = true;
    EXPECT_THROW(link->ReadDateTime(text, ms), EConvertError);
    EXPECT_TRUE(link->ReadReplies) << "restored after the failure";
    ASSERT_TRUE(emu.waitForRequests(1));
    EXPECT_EQ(emu.transcript()[0].request.raw, "\x1bP#c\x1b\\") << "no check digits";
}

TEST_F(QX210CommandsOnline, VersionInfoAndTunnel)
{
    QByteArray text;
    qint64 ms = 0;
    link->ReadVersion(false, text, ms);
    const EmulatorState s = emu.state();
    EXPECT_EQ(link->DeviceType, s.deviceName);
    EXPECT_EQ(link->DeviceVersion, s.deviceVersion);
    link->ReadVersion(true, text, ms);
    EXPECT_EQ(text, s.deviceName + '/' + s.deviceVersion);

    // The list starts with an old entry, so a call that merely appended would put it at index 0
    // and fail.
    QStringList info{"old"};
    link->ReadInfo(0, info);
    EXPECT_EQ(info.value(0), QString(s.deviceName));
    EXPECT_EQ(info.value(1), QString(s.deviceVersion));

    // The value returned by opening the tunnel is handed to the query that follows. The emulator
    // keeps the text to be received under the same tunnel number, 2.
    EXPECT_EQ(link->SendTunnelOpen(2, 1, 0), 102);
    emu.withState([](EmulatorState &st) { st.values["tunnel.receive 2"] = "A1B2"; });
    link->SendTunnelQuery(2, 102, 0, text);
    EXPECT_EQ(text, "A1B2");
}

// Protocol 2 (STX CR ... ETX): the version and the status answers are read up to ETX and taken apart without
// the frame's start; the "2#X" form is still told by its parameter and its digits checked.
TEST_F(QX210CommandsOnline, ProtocolTwoVersionAndStatusAnswers)
{
    link->SetProtocolVersion(2);
    const EmulatorState s = emu.state();
    QByteArray text;
    qint64 ms = 0;
    link->ReadVersion(true, text, ms);
    EXPECT_EQ(text, s.deviceName + '/' + s.deviceVersion);

    emu.withState([](EmulatorState &st) {
        st.values["cash"] = "12.50";
        st.values["uniqueNumber"] = "ABC12345678";
        st.values["secondCash"] = "3.00";
    });
    // Request is the command as sent, Row the entry of the emulator that answered it. They differ
    // for "23#s", which goes through the row for unchecked frames.
    struct Case {
        bool Use23, UseU, SecondCurrency;
        QByteArray Request, Row;
        QStringList Lines; // lines the answer must give
    };
    const Case cases[] = {
        {false,
         false,
         false,
         "#s",
         "#s",
         {"Gotówka w kasie = 12.50", "Totalizer Z = 0.00", "Numer unikatowy = ABC12345678"}},
        // The "2#X" form: no Z total, the second currency after the unique number, its digits checked.
        {false,
         true,
         true,
         "#u",
         "#u",
         {"Gotówka w kasie = 12.50", "Numer unikatowy = ABC12345678", "Gotówka w drugiej walucie = 3.00"}},
        // The status read after a refused command, though its frame carries check digits.
        {true, false, false, "23#s", "23#s unchecked", {"Tryb fiskalny = 0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Request.toStdString());
        emu.clearTranscript();
        QStringList lines;
        link->ReadStatus(lines, false, c.Use23, c.UseU, c.SecondCurrency, ms);
        ASSERT_TRUE(emu.waitForRequests(1));
        EXPECT_EQ(emu.transcript()[0].request.key(), c.Request);
        EXPECT_TRUE(emu.transcript()[0].request.stx);
        EXPECT_EQ(emu.transcript()[0].row, c.Row);
        EXPECT_EQ(lines.value(0), "Ostatni błąd: 0") << lines.join('|').toStdString();
        for (const QString &line : c.Lines)
            EXPECT_TRUE(lines.contains(line))
                << line.toStdString() << " in " << lines.join('|').toStdString();
        // The Z total belongs to the plain "#s" answer alone, so its presence is checked in both
        // directions.
        EXPECT_EQ(lines.contains("Totalizer Z = 0.00"), !c.UseU && !c.Use23) << lines.join('|').toStdString();
    }
    EXPECT_TRUE(boxes.Requests().isEmpty()) << boxes.Requests().value(0).Text.toStdString();
}

TEST_F(QX210CommandsOnline, PicturePiecesAndAnUnconfirmedOne)
{
    QImage picture(100, 9, QImage::Format_RGB32);
    picture.fill(Qt::black);
    link->SendClipPicture(4, picture);
    EXPECT_EQ(emu.state().values.value("clip.picture 4"), ClipPictureData(picture));
    // A picture 100 columns wide makes two pieces, and the ENQ after each one asks whether it was
    // taken before the next is sent.
    EXPECT_EQ(emu.requestKeys(), (QList<QByteArray>{"0;4@AO", "ENQ", "0;4@AO", "ENQ"}));

    emu.clearTranscript();
    // The fault hits the first piece, and just once. The second piece would therefore succeed, so
    // the short list of keys below proves that the link stopped by itself.
    emu.addFault(EmulatorFault::deviceError("@AO", 3, 1));
    try {
        link->SendClipPicture(5, picture);
        ADD_FAILURE() << "no failure raised";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Błąd podczas programowania grafiki");
    }
    EXPECT_EQ(emu.requestKeys(), (QList<QByteArray>{"0;5@AO", "ENQ"})) << "stops at the first piece";
}

} // namespace
