// The invoice start, options and check frames: their packets from the device protocol's cases, the encoding
// of each text, the "ibg" and "iop" files and the document section, the line frames numbered from 1 after a
// start, the status checks of the check run, and the packets on the wire over TCP and a pty.
#include "Common.IniFile.h"
#include "ConsoleControls.h"
#include "DateTimeSelector.h"
#include "FileChooser.h"
#include "FrameInvoiceOpen.h"
#include "FrameInvoiceOptions.h"
#include "FrameInvoiceVerification.h"
#include "FrameRTFEditor.h"
#include "MessageBoxes.h"
#include "TxTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

using namespace console;
using namespace txtest;

namespace {

// Takes the state by value because InvoiceOpenPacket writes into it, filling the memo when it is
// empty. The caller's state stays as it was, and two calls in a row give the same packet.
QByteArray OpenPacket(TFrameState S)
{
    return InvoiceOpenPacket(S, PlainContext());
}

TEST(InvoiceOpen, Packets)
{
    const TFrameState initial = InitialState(TInvoiceOpenFrameSpec);
    {
        TFrameState s = initial;
        // The second parameter, 3, counts the additional lines; an empty memo is sent as three
        // empty ones. The eleven CRs are the number, those three lines, the NIP, the payment date,
        // four more texts and the buyer: 1 + 3 + 1 + 1 + 4 + 1.
        EXPECT_EQ(InvoiceOpenPacket(s, PlainContext()), "1;3;1;0;0;0;1;0;0;1;0$h" + QByteArray(11, '\r'));
        EXPECT_EQ(s["AdditionalLines"].Lines, (QList<QByteArray>{"", "", ""})) << "the memo gets its lines";
    }
    // begins is compared as a prefix, so a case can stop at the parameters it is about.
    struct Case {
        const char *what;
        std::function<void(TFrameState &)> set;
        QByteArray begins;
    };
    // The invoice type drives two parameters. The third is 2 for the pharmacy types and 1 by
    // default; the first is 0 for the online pharmacy type and 1 for the offline one. The fourth
    // parameter is the index of Description.
    const Case cases[] = {
        {"pharmacy online, original and copy",
         [](TFrameState &S) {
             S["InvoiceType"].Index = 3;
             S["Description"].Index = 2;
         },
         "0;3;2;2;0;0;1;0;0;1;0$h"},
        {"pharmacy offline", [](TFrameState &S) { S["InvoiceType"].Index = 2; }, "1;3;2;"},
        {"place for signs", [](TFrameState &S) { S["AddPlaceForSigns"].Checked = true; },
         "1;3;1;0;0;0;1;0;0;0;0$h"},
        {"margin, form 3, PL, copies as typed",
         [](TFrameState &S) {
             // These land in the fifth, sixth, eleventh and seventh parameters. The copy count is
             // passed on as text, so "x2" shows that it is neither parsed nor corrected. In the
             // case before, a checked AddPlaceForSigns turns the tenth parameter from 1 to 0.
             S["AddMargin"].Checked = true;
             S["FormType"].Index = 3;
             S["PLInNIP"].Checked = true;
             S["AdditionalCopyCount"].Text = "x2";
         },
         "1;3;1;0;1;3;x2;0;0;1;1$h"},
    };
    for (const Case &c : cases) {
        TFrameState s = initial;
        c.set(s);
        EXPECT_TRUE(OpenPacket(s).startsWith(c.begins)) << c.what << ": " << OpenPacket(s).toStdString();
    }

    TFrameState s = initial;
    // Ten lines go in, L0 to L9, but the packet carries L0 to L7 and the count parameter says 8.
    // Count and lines have to be cut together, or the fields after them would shift.
    for (int i = 0; i < 10; ++i)
        s["AdditionalLines"].Lines.append("L" + QByteArray::number(i));
    s["Number"].Text = "FV/1";
    s["NIP"].Text = "5260001246";
    // The date is sent because this box is checked; with it unchecked, as in the first case, the
    // field stays empty but keeps its CR. The format is day-month-year, unlike the options packet,
    // which uses year-month-day.
    s["UsePaymentDate"].Checked = true;
    s["PaymentDate"].Date = Day(2024, 5, 21);
    s["Buyer"].Text = "B";
    EXPECT_EQ(OpenPacket(s),
              "1;8;1;0;0;0;1;0;0;1;0$hFV/1\rL0\rL1\rL2\rL3\rL4\rL5\rL6\rL7\r5260001246\r21-05-2024\r"
              "\r\r\r\rB\r")
        << "ten lines send eight";
}

TEST(InvoiceOpen, Encoding)
{
    TFrameState base = InitialState(TInvoiceOpenFrameSpec);
    // One line is enough to keep the memo from being filled with empty ones.
    base["AdditionalLines"].Lines = {"a"};
    ExpectEncoding(base,
                   {{"Number", true},
                    {"NIP", true},
                    {"PaymentType", true},
                    {"Customer", true},
                    {"Seller", true},
                    {"SystemNumber", true},
                    {"Buyer", true},
                    {"AdditionalCopyCount", false}},
                   [](TFrameState S, const TBuildContext &C) { return TPackets{InvoiceOpenPacket(S, C)}; });
    // The memo is a list of lines and not a Text, so its encoding is checked apart from the table.
    // The CRs on both sides show that the encoded line is a field of its own.
    base["AdditionalLines"].Lines = {Meadow};
    EXPECT_TRUE(InvoiceOpenPacket(base, MazoviaContext()).contains("\r" + MeadowMazovia + "\r"));
}

// The part of the options packet after its parameters: the payment date, the payment form, two
// names, an empty Paid field and the system number. Apart from the date these are the frame's
// default texts, so a changed default breaks both the packet test and the wire test.
const QByteArray OptionsTail2017 = "@c2024-05-21\rPrzelew\rJan Kowalski\rAnna Nowak\r\r1500/100/900\r";

TEST(InvoiceOptions, Packets)
{
    TFrameState s = InitialState(TInvoiceOptionsFrameSpec);
    // Both dates are fixed because the expected packets spell them out. The sale date becomes
    // parameters five to seven with a two-digit year, and the payment date opens the text part.
    s["SaleDate"].Date = Day(2024, 5, 7);
    s["PaymentDate"].Date = Day(2024, 5, 21);
    // The default protocol sends twelve parameters and closes with the editor's text and the
    // buyer. The text is passed in as an argument, since the editor is not part of the state.
    EXPECT_EQ(InvoiceOptionsPacket(s, "INFO", PlainContext()),
              "1;1;1;0;24;05;07;0;0;0;0;0" + OptionsTail2017 + "INFO\rHurtownia Nabywca Sp. z o.o.\r");

    s["Protocol"].Index = 0;
    EXPECT_EQ(InvoiceOptionsPacket(s, "INFO", PlainContext()), "1;1;1;0;24;05;07;0;0;0;0" + OptionsTail2017)
        << "the standard protocol: eleven parameters, the packet ends after the system number";

    struct Case {
        const char *what;
        std::function<void(TFrameState &)> set;
        QByteArray params;
    };
    // Protocol index 0 is still set in s, so these starts have eleven parameters and run straight
    // into "@c". A Paid text of one blank already turns the fourth parameter to 1: the test is for
    // an empty text, without trimming.
    const Case cases[] = {
        {"one blank paid", [](TFrameState &S) { S["Paid"].Text = " "; }, "1;1;1;1;24;05;07;0;0;0;0"},
        {"flags of each group",
         [](TFrameState &S) {
             // The check list is cut into three bit masks: items 0 to 5, 6 to 13 and 14 to 18,
             // with bit 0 for the first item of each. Items 0 and 5 give 1 + 32 = 33, items 6 and
             // 13 give 1 + 128 = 129, items 14 and 18 give 1 + 16 = 17. The 0 before the 17 is not
             // a mask.
             for (int i : {0, 5, 6, 13, 14, 18})
                 S["PrintingOptions"].Checks[i] = true;
         },
         "1;1;1;0;24;05;07;33;129;0;17"},
        {"identifier and data options",
         [](TFrameState &S) {
             // The copy count is the first parameter here, not the seventh as in the start packet,
             // and SellerOptions is the third.
             S["IdentifierType"].Index = 2;
             S["BuyerOptions"].Index = 2;
             S["SellerOptions"].Index = 0;
             S["AdditionalCopyCount"].Text = "3";
         },
         "3;2;0;0;24;05;07;0;0;2;0"},
    };
    for (const Case &c : cases) {
        TFrameState t = s;
        c.set(t);
        EXPECT_TRUE(InvoiceOptionsPacket(t, {}, PlainContext()).startsWith(c.params + "@c2024-05-21\r"))
            << c.what;
    }

    TFrameState t = s;
    // Unchecking this empties the date alone; the payment form still follows it. Protocol 1 brings
    // back the twelfth parameter, which carries the index of PurchaserLabelOptions.
    t["PaymentDateAndForm"].Checked = false;
    t["Protocol"].Index = 1;
    t["PurchaserLabelOptions"].Index = 1;
    EXPECT_TRUE(
        InvoiceOptionsPacket(t, {}, PlainContext()).startsWith("1;1;1;0;24;05;07;0;0;0;0;1@c\rPrzelew\r"))
        << "no payment date: CR alone";
}

TEST(InvoiceOptions, Encoding)
{
    TFrameState base = InitialState(TInvoiceOptionsFrameSpec);
    ExpectEncoding(
        base,
        {{"PaymentForm", true},
         {"Customer", true},
         {"Seller", true},
         {"Paid", true},
         {"SystemNumber", true},
         {"Buyer", true},
         {"AdditionalCopyCount", false}},
        [](TFrameState S, const TBuildContext &C) { return TPackets{InvoiceOptionsPacket(S, {}, C)}; });
    // The editor's text is an argument and not a field, so the table cannot cover it. It appears
    // in the packet because the default protocol is in force; index 0 would leave it out.
    EXPECT_TRUE(InvoiceOptionsPacket(base, Meadow, MazoviaContext()).contains("\r" + MeadowMazovia + "\r"))
        << "the editor's text is encoded";
}

TEST(InvoiceOptions, ProtocolEnablesTheBuyerAndTheEditorPage)
{
    TInvoiceOptionsFrame frame;
    auto *protocol = frame.findChild<QComboBox *>("Protocol");
    auto *buyer = frame.findChild<QLineEdit *>("Buyer");
    QTabWidget *pages = frame.Pages();
    ASSERT_TRUE(protocol && buyer && pages);
    // The page count stays 3 whatever the protocol is. The editor page is hidden and not removed,
    // so page index 2 keeps its meaning.
    EXPECT_EQ(pages->count(), 3);
    protocol->setCurrentIndex(0);
    EXPECT_FALSE(buyer->isEnabled());
    // isHidden is used because the frame is never shown: isVisible would be false for any child,
    // while isHidden tells whether the control itself was hidden.
    EXPECT_FALSE(buyer->isHidden()) << "visible, disabled";
    EXPECT_FALSE(frame.findChild<QComboBox *>("PurchaserLabelOptions")->isEnabled());
    EXPECT_FALSE(pages->isTabVisible(2));
    protocol->setCurrentIndex(1);
    EXPECT_TRUE(buyer->isEnabled());
    EXPECT_TRUE(pages->isTabVisible(2));
    // The object name matters beyond lookup: the "iop" file stores the editor's text in a section
    // with this same name.
    EXPECT_EQ(frame.AdditionalInfoFrame->objectName(), "AdditionalInfoFrame");
    EXPECT_EQ(frame.AdditionalInfoFrame->parentWidget()->objectName(), "AdditionalInfoPage");
}

TEST(InvoiceVerification, Packets)
{
    LocaleScope pl("pl_PL");
    TFrameState s = InitialState(TInvoiceVerificationFrameSpec);
    s["DateAndTime"].Date = Day(2024, 5, 7, 14, 30);
    s["Code"].Text = "K1";
    s["UniqueId"].Text = "ABC";
    s["InvoiceNumber"].Text = "FV/7";
    s["PTUAmount"].Text = "2,30";
    s["SaleAmount"].Text = "12,30";
    const QByteArray closing = "2;24;05;07;14;30$jK1\rABC\rFV/7\r2.30/12.30/";
    // The run is framed by an opening packet and a closing one that holds the date, time, codes
    // and totals. Without items those two remain. The amounts are typed with a comma and sent with
    // a dot.
    EXPECT_EQ(InvoiceVerificationPackets(s, PlainContext()), (TPackets{"0$j", closing})) << "an empty grid";

    TControlState &grid = s["InvoiceItems"];
    // Cells are addressed by column and then row, and the items start at row 1. Column 0 is the
    // name, column 1 the PTU letter. Row 3 is left empty, so reading stops there and the filled
    // row 4 is not sent.
    grid.SetCell(0, 1, "Mleko");
    grid.SetCell(1, 1, "A");
    grid.SetCell(0, 2, "Chleb");
    grid.SetCell(0, 4, "Za luką");
    grid.SetCell(1, 4, "B");
    EXPECT_EQ(InvoiceVerificationPackets(s, PlainContext()),
              (TPackets{"0$j", "1;A$jMleko\r", "1;$jChleb\r", closing}))
        << "an empty PTU cell; rows after the first empty name stay";

    LocaleScope en("en_US");
    // SaleAmount still holds "12,30" from the Polish part and also has to come out as 12.30, since
    // the whole closing packet is compared again.
    s["PTUAmount"].Text = "2.30";
    EXPECT_EQ(InvoiceVerificationPackets(s, PlainContext()).back(), closing);
    grid.SetCell(0, 1, Meadow);
    EXPECT_TRUE(InvoiceVerificationPackets(s, MazoviaContext())[1].contains(Meadow)) << "cells go as typed";
}

// A line frame that records the number it was given.
class TNumberedLines : public TBasicFrame, public ILineNumbered {
public:
    // Appends instead of keeping the last number, so a list of exactly one 1 proves that the frame
    // was told once, and a missed or repeated call would show.
    void SetLineNumber(int Number) override { Numbers.append(Number); }
    QList<int> Numbers;
};

TEST(InvoiceOpen, StartOnTheWireNumbersBothLineFramesFromOne)
{
    TScriptedMessageBoxes boxes;
    for (const bool tcp : {true, false}) {
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        TInvoiceOpenFrame frame;
        TNumberedLines receipt, pharmacy;
        // The start frame gets plain pointers to the two line frames and passes them the number
        // after a start; here they live on the stack, so it does not own them.
        frame.SetLineFrames(&receipt, &pharmacy);
        frame.findChild<QLineEdit *>("Number")->setText("FV/1");
        frame.findChild<QPlainTextEdit *>("AdditionalLines")->setPlainText("ul. Łąkowa 1\n00-001 Warszawa");
        const auto sent = RunOnEmulator(
            emu, tcp, frame, [&] { frame.ButtonSendClick(); }, 1);
        // The two Polish letters leave as the single bytes A3 and B9, their Windows-1250 codes.
        // Two memo lines make the second parameter 2, and the seven closing CRs are the NIP, the
        // date, four texts and the buyer, all empty.
        EXPECT_EQ(sent,
                  QList<QByteArray>{"1;2;1;0;0;0;1;0;0;1;0$hFV/1\rul. \xa3\xb9kowa 1\r00-001 Warszawa\r" +
                                    QByteArray(7, '\r')})
            << (tcp ? "tcp" : "pty");
        EXPECT_EQ(receipt.Numbers, QList<int>{1});
        EXPECT_EQ(pharmacy.Numbers, QList<int>{1});
    }
    TInvoiceOpenFrame frame;
    TScriptedMessageBoxes quiet;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    RunOnEmulator(
        emu, true, frame, [&] { frame.ButtonSendClick(); }, 1);
    // With an empty memo the three lines are also written back to the widget. Three line breaks
    // make four blocks in a QPlainTextEdit, but State() reads three lines, so the empty last block
    // is not counted as one.
    EXPECT_EQ(frame.findChild<QPlainTextEdit *>("AdditionalLines")->blockCount(), 4)
        << "three empty lines, the caret on the fourth";
    EXPECT_EQ(frame.State()["AdditionalLines"].Lines.size(), 3);
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(InvoiceOptions, OnTheWireWithTheEditorsText)
{
    TScriptedMessageBoxes boxes;
    for (const bool tcp : {true, false}) {
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        TInvoiceOptionsFrame frame;
        // Set on the real selectors, so that the packet can be compared with the same tail as in
        // the packet test.
        frame.findChild<TDateTimeSelector *>("SaleDate")->SetDateTime(Day(2024, 5, 7));
        frame.findChild<TDateTimeSelector *>("PaymentDate")->SetDateTime(Day(2024, 5, 21));
        QTextEdit *rtf = frame.AdditionalInfoFrame->RTF;
        rtf->setPlainText("Uwagi");
        // setAlignment works on the paragraphs of the selection, so the text is selected first.
        // The right alignment then appears in the packet as ESC and ">" before the text.
        rtf->selectAll();
        rtf->setAlignment(Qt::AlignRight);
        const auto sent = RunOnEmulator(
            emu, tcp, frame, [&] { frame.ButtonSendClick(); }, 1);
        // ASSERT and not EXPECT, because the next line indexes the list and must not run when
        // nothing was sent.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0], "1;1;1;0;24;05;07;0;0;0;0;0" + OptionsTail2017 +
                               "\x1b>Uwagi\rHurtownia Nabywca Sp. z o.o.\r")
            << (tcp ? "tcp" : "pty");
        EXPECT_EQ(frame.AdditionalInfoFrame->CommunicationObject, nullptr) << "the editor follows the link";
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(InvoiceVerification, ChecksAfterEveryPacketButTheLast)
{
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TInvoiceVerificationFrameSpec, nullptr));
    auto *grid = frame->findChild<TStringGrid *>("InvoiceItems");
    grid->SetCell(0, 1, "Mleko");
    grid->SetCell(1, 1, "A");
    // A refused item line is reported and ends the run.
    emu.addFault(EmulatorFault::deviceError("1;A", 1022, 1));
    TLinkOnEmulator on(emu, true);
    on.Link->SetCharacterSet(0);
    frame->SetCommunicationObject(on.Link.get());
    EXPECT_THROW(frame->Execute(), std::exception);
    // The five requests are the opening packet, its status query, the item line, its status query
    // and the reading of the error. Waiting for the emulator to be idle afterwards keeps the
    // transcript from being read too early.
    ASSERT_TRUE(emu.waitForRequests(5));
    emu.waitForIdle();
    QList<QByteArray> seen;
    // Frames are cut to four bytes, enough to tell the packets apart: "1;A$" is the item line.
    // Other requests are listed by their key, such as ENQ.
    for (const auto &e : emu.transcript())
        seen.append(e.request.kind == EmulatorRequestKind::Frame ? e.request.data.left(4) : e.request.key());
    EXPECT_EQ(seen.mid(0, 4), (QList<QByteArray>{"0$j", "ENQ", "1;A$", "ENQ"}));
    EXPECT_EQ(seen.size(), 5) << "the run stops at the refused packet and reads the error";

    // Empties the transcript so that the wait below counts the second run alone. The same item
    // line now goes through, and the run reaches its closing packet.
    emu.clearTranscript();
    try {
        frame->Execute();
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
    }
    // Again five, but other ones: the opening packet and the item line, each with its status
    // query, and then the closing packet.
    ASSERT_TRUE(emu.waitForRequests(5));
    emu.waitForIdle();

    seen.clear();
    for (const auto &e : emu.transcript())
        seen.append(e.request.kind == EmulatorRequestKind::Frame ? e.request.data.left(4) : e.request.key());
    // Guards the call of back() below, which must not be made on an empty list.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.back().left(2), "2;")
        << "no status query after the last packet: the frame shows no success";
    // The link holder was declared after the frame and is destroyed before it, so the frame must
    // let go of the link while it still exists.
    frame->SetCommunicationObject(nullptr);
}

TEST(InvoiceFiles, StartFileRoundTripInTheKeyOrder)
{
    TScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    const QString file = dir.filePath("a.ibg");
    {
        // In a block of its own, so that this object is gone before the frame saves to the same
        // file. The foreign key then shows whether saving keeps what it does not know.
        TIniFile ini(file);
        ini.WriteString("InvoiceOpen", "Foreign", "stays");
    }
    TInvoiceOpenFrame frame;
    frame.findChild<QComboBox *>("InvoiceType")->setCurrentIndex(2);
    frame.findChild<QLineEdit *>("Number")->setText("FV/Łąka");
    frame.findChild<QPlainTextEdit *>("AdditionalLines")->setPlainText("a\nb");
    frame.findChild<QCheckBox *>("UsePaymentDate")->setChecked(true);
    frame.findChild<TDateTimeSelector *>("PaymentDate")->SetDateTime(Day(2024, 6, 1));
    frame.findChild<QComboBox *>("FormType")->setCurrentIndex(3);
    ASSERT_TRUE(frame.SaveToFile(file));

    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("InvoiceOpen", "Foreign", ""), "stays") << "the section is not erased";
    QStringList keys = ini.ReadSection("InvoiceOpen");
    // The foreign key was written first and is no part of the frame's own order, so it is taken
    // out before the comparison.
    keys.removeAll("Foreign");
    // The memo takes several keys: the count and one per line, here two for "a" and "b". It is the
    // first entry of InvoiceOpenFileKeys(), so mid(1) drops it and the other keys follow in their
    // fixed order.
    QStringList expected{"AdditionalLines_Lines", "AdditionalLines_Line_0", "AdditionalLines_Line_1"};
    expected += InvoiceOpenFileKeys().mid(1);
    EXPECT_EQ(keys, expected);

    TInvoiceOpenFrame loaded;
    // A value that differs from the saved one, so the comparison below fails if loading skips this
    // field.
    loaded.findChild<QLineEdit *>("Seller")->setText("zostaje?");
    ASSERT_TRUE(loaded.LoadFromFile(file));
    TFrameState a = frame.State(), b = loaded.State();
    // Controls of different kinds keep their value in different members, so the loop compares the
    // five value members for each key instead of choosing by kind. The dates must match exactly
    // after the trip through the file.
    for (const QString &key : InvoiceOpenFileKeys())
        EXPECT_TRUE(a[key].Text == b[key].Text && a[key].Index == b[key].Index &&
                    a[key].Checked == b[key].Checked && a[key].Lines == b[key].Lines &&
                    a[key].Date == b[key].Date)
            << key.toStdString();

    // A file without some keys: those controls keep their values; the memo comes back empty.
    {
        TIniFile partial(dir.filePath("b.ibg"));
        partial.WriteString("InvoiceOpen", "Number", "7");
    }
    ASSERT_TRUE(loaded.LoadFromFile(dir.filePath("b.ibg")));
    EXPECT_EQ(loaded.findChild<QLineEdit *>("Number")->text(), "7");
    // This 2 comes from the file loaded before, since the partial file has no such key. The memo
    // is the exception: without its keys it is emptied.
    EXPECT_EQ(loaded.findChild<QComboBox *>("InvoiceType")->currentIndex(), 2);
    EXPECT_TRUE(loaded.findChild<QPlainTextEdit *>("AdditionalLines")->toPlainText().isEmpty());

    // The buttons go through the file chooser; a cancelled dialog does nothing.
    TScriptedFileChooser chooser;
    chooser.Answer(dir.filePath("c.ibg"));
    loaded.findChild<QPushButton *>("Save")->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("c.ibg")));
    // One answer was scripted and the save has used it. The Load click is here for the request it
    // records, whose default extension is checked below.
    loaded.findChild<QPushButton *>("Load")->click();
    ASSERT_EQ(chooser.Requests().size(), 2);
    EXPECT_EQ(chooser.Requests()[0].Title, "Do jakiego pliku zapisać dane rozpoczęcia faktury?");
    EXPECT_EQ(chooser.Requests()[1].DefaultExt, "ibg");

    EXPECT_FALSE(loaded.SaveToFile(dir.path())) << "a folder cannot be written";
    // The failed save raises the first box of the whole test, so the saves and loads before it
    // must have been silent.
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Text, rstrInvoiceOpenSaveFailed);
}

TEST(InvoiceFiles, OptionsFileAppliesTheProtocolAndKeepsTheEditorsSection)
{
    TScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    const QString file = dir.filePath("a.iop");
    TInvoiceOptionsFrame frame;
    // The protocol with the buyer and the editor page switched off, so that loading the file has
    // something to apply.
    frame.findChild<QComboBox *>("Protocol")->setCurrentIndex(0);
    frame.findChild<QLineEdit *>("Paid")->setText("12.00");
    frame.findChild<TCheckListBox *>("PrintingOptions")->SetChecked(17, true);
    frame.AdditionalInfoFrame->RTF->setPlainText("Uwaga\nDruga");
    ASSERT_TRUE(frame.SaveToFile(file));
    {
        TIniFile ini(file);
        const QStringList keys = ini.ReadSection("InvoiceOptions");
        // The protocol has to come first. Key 18 is the last of the nineteen printing options, and
        // Buyer must stand right after it; a missing option key would give -1 + 1 = 0, the place
        // of Protocol, and fail too.
        EXPECT_EQ(keys.front(), "Protocol");
        EXPECT_EQ(keys.indexOf("PrintingOptions_Checked_18") + 1, keys.indexOf("Buyer"));
        EXPECT_EQ(keys.back(), "PaymentDateAndForm");
        EXPECT_EQ(ini.ReadInteger("AdditionalInfoFrame", "RTF_Lines", 0), 2);
    }

    TInvoiceOptionsFrame loaded;
    // A precondition: a new frame has the buyer enabled, so finding it disabled after the load
    // must be the work of the load.
    ASSERT_TRUE(loaded.findChild<QLineEdit *>("Buyer")->isEnabled());
    ASSERT_TRUE(loaded.LoadFromFile(file));
    EXPECT_EQ(loaded.findChild<QComboBox *>("Protocol")->currentIndex(), 0);
    EXPECT_FALSE(loaded.findChild<QLineEdit *>("Buyer")->isEnabled()) << "loading applies the protocol";
    EXPECT_FALSE(loaded.Pages()->isTabVisible(2));
    EXPECT_EQ(loaded.findChild<QLineEdit *>("Paid")->text(), "12.00");
    EXPECT_TRUE(loaded.findChild<TCheckListBox *>("PrintingOptions")->Checked(17));
    // The editor's text is restored although its page is hidden under this protocol, so switching
    // the protocol does not lose it.
    EXPECT_EQ(loaded.AdditionalInfoFrame->RTF->toPlainText(), "Uwaga\nDruga");

    // The document file: the frame's own section, erased first; the protocol enabling is not re-applied.
    TIniFile doc(dir.filePath("doc.ini"));
    // Planted to show the difference between the two ways of saving: the document section is
    // erased first, while the start frame's file above keeps a foreign key.
    doc.WriteString("InvoiceOptionsFrame", "Old", "x");
    frame.SaveToIni(doc);
    EXPECT_FALSE(doc.ValueExists("InvoiceOptionsFrame", "Old"));
    EXPECT_EQ(doc.ReadString("InvoiceOptionsFrame", "Paid", ""), "12.00");
    TInvoiceOptionsFrame fromDoc;
    fromDoc.LoadFromIni(doc);
    EXPECT_EQ(fromDoc.findChild<QComboBox *>("Protocol")->currentIndex(), 0);
    EXPECT_TRUE(fromDoc.findChild<QLineEdit *>("Buyer")->isEnabled());

    // Resetting blanks the controls and does not bring back the defaults: the system number is
    // filled in a new frame but empty here. The editor lies outside the state, so it is checked on
    // its own.
    fromDoc.ResetControls();
    const TFrameState r = fromDoc.State();
    EXPECT_EQ(r.Index("Protocol"), 0);
    EXPECT_EQ(r.Index("BuyerOptions"), 0);
    EXPECT_TRUE(r.Text("SystemNumber").isEmpty());
    EXPECT_FALSE(r.Checked("PaymentDateAndForm"));
    EXPECT_FALSE(r["PrintingOptions"].Checks[17]);
    EXPECT_TRUE(fromDoc.AdditionalInfoFrame->GetRTFText().isEmpty());
    // The two dates are floating-point values, so they are compared with a tolerance instead of
    // for equality.
    EXPECT_LT(qAbs(r["PaymentDate"].Date - r["SaleDate"].Date), 1e-9) << "no two weeks added";
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(InvoiceFrames, Pictures)
{
    TInvoiceOptionsFrame options;
    options.resize(640, 560);
    options.show();
    const char *names[] = {"invoice-options-general", "invoice-options-printing",
                           "invoice-options-additional"};
    // The names stand in the order of the pages. The third page can be pictured because a new
    // frame starts with a protocol that shows it.
    for (int page = 0; page < 3; ++page) {
        options.Pages()->setCurrentIndex(page);
        EXPECT_TRUE(
            options.grab().save(testsupport::outputDir("console-transactions") + "/" + names[page] + ".png"));
    }
    TInvoiceOpenFrame open;
    EXPECT_TRUE(SavePicture(open, "invoice-open", 760, 480));
}

} // namespace

namespace {

TEST(InvoiceFrames, VerificationPicture)
{
    // Built from its spec, as in the run above, whereas the start and options frames have classes
    // of their own. The test fails only if the picture cannot be saved.
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TInvoiceVerificationFrameSpec, nullptr));
    frame->resize(640, 480);
    frame->show();
    EXPECT_TRUE(
        frame->grab().save(testsupport::outputDir("console-transactions") + "/invoice-verification.png"));
}

} // namespace
