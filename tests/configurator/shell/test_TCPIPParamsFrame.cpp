// The TCP/IP link settings frame: its values and INI keys, the connect handler's failures, the theme, the
// network search on injected interfaces and tables, and the detection against the emulator on loopback
// addresses.
#include "test_LinkFramesFixture.h"

#include "DeviceEmulator.h"
#include "LinkTestSupport.h"
#include "SVGImages.SVGTexts.h"

#include <QRandomGenerator>
#include <QTcpServer>

using TCPIPParamsFrame = LinkFramesTest;

namespace {

// Gives an address whose other two flags are both true, so a test only picks the text and whether
// it counts as loopback. An IPv6 text such as fe80::2 works as well.
TLocalAddress Local(const char *Text, bool Loopback = false)
{
    return {QHostAddress(QString::fromLatin1(Text)), true, true, Loopback};
}

} // namespace

TEST_F(TCPIPParamsFrame, ValuesAtCreationAndThePortEdit)
{
    TTCPIPParamsFrame &frame = MakeTCPIP();
    EXPECT_EQ(frame.GetAddress(), "");
    EXPECT_EQ(frame.EditTCPIPPort->text(), "6001");
    EXPECT_EQ(frame.GetPort(), 6001);
    EXPECT_EQ(frame.GetInputCodePage(), "Mazovia");
    EXPECT_EQ(frame.GetOutputCodePage(), "Mazovia");
    EXPECT_EQ(frame.EditIPAddressBackground->TextPrompt(), "Adres IP");
    frame.EditTCPIPPort->clear();
    // An empty port edit reads as 0, not as the 6001 it started with; the detection has to handle
    // that 0 itself.
    EXPECT_EQ(frame.GetPort(), 0);
    // Keys go through the edit's input check one at a time: the letter is dropped, 1 to 5 fill the
    // five places and the 6 is refused.
    QTest::keyClicks(frame.EditTCPIPPort, QStringLiteral("12a3456"));
    EXPECT_EQ(frame.EditTCPIPPort->text(), "12345") << "digits only, at most five";
    // The comma and the x are dropped while digits and dots stay, which leaves 10.00.7. The edit
    // filters characters and does not check that the result is a well-formed address.
    QTest::keyClicks(frame.EditIPAddress, QStringLiteral("10.0,0x.7"));
    EXPECT_EQ(frame.GetAddress(), "10.00.7");
}

TEST_F(TCPIPParamsFrame, KeysOfBothChannels)
{
    // Only the PC1 section exists, so opening the frame for PC2 must show the defaults and not the
    // values of the other channel.
    const QByteArray pc1 = "[PC1Communication]\r\nIPAddress=10.0.0.5\r\nTCPIPPort=7000\r\n";
    testsupport::writeFile(IniFileName(), pc1);
    TTCPIPParamsFrame &frame = MakeTCPIP();
    // The channel is chosen before Open, because Open loads the edits from the section of the
    // channel set at that moment.
    frame.SetPC2(true);
    frame.Open();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.GetAddress(), "");
    EXPECT_EQ(frame.GetPort(), 6001);
    frame.SetAddress(QStringLiteral("10.0.0.9"));
    // setText bypasses the key filter, which is how a text that is no number reaches Close; it is
    // saved as 0.
    frame.EditTCPIPPort->setText(QStringLiteral("x"));
    frame.SetOutputCodePage(QStringLiteral("CP852"));
    frame.Close();
    EXPECT_FALSE(frame.isVisible());
    // The file must still begin with the same bytes: saving PC2 may neither rewrite nor reorder
    // the PC1 section.
    EXPECT_TRUE(testsupport::readFile(IniFileName()).startsWith(pc1));
    EXPECT_EQ(IniValue("PC2Communication", "IPAddress"), "10.0.0.9");
    EXPECT_EQ(IniValue("PC2Communication", "TCPIPPort"), "0") << "not a number";
    EXPECT_EQ(IniValue("PC2Communication", "TCPIPInputCodePage"), "Mazovia");
    EXPECT_EQ(IniValue("PC2Communication", "TCPIPOutputCodePage"), "CP852");
    // Back on PC1, Open has to replace the PC2 values still in the edits with those of the file.
    frame.SetPC2(false);
    frame.Open();
    EXPECT_EQ(frame.GetAddress(), "10.0.0.5");
    EXPECT_EQ(frame.GetPort(), 7000);
    frame.Cancel();
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(TCPIPParamsFrame, ConnectHandlerFailureShowsNoNetworkDeviceWithTheCause)
{
    TTCPIPParamsFrame &frame = MakeTCPIP();
    frame.Open();
    frame.Connect();
    EXPECT_TRUE(frame.isVisible()) << "no handler: nothing happens";
    EXPECT_EQ(IniValue("PC1Communication", "IPAddress"), "<none>");

    // The handler fails after the frame has done its part, so the frame is hidden and the port
    // saved although no link came up. The exception's text ends up as the details line of the
    // dialog.
    frame.FOnConnect = [](QObject *) { throw ETCPIPConnectError(QStringLiteral("Connection refused")); };
    QTest::mouseClick(frame.QLMButtonTCPIPParamsConnect, Qt::LeftButton);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(IniValue("PC1Communication", "TCPIPPort"), "6001");
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogText->Text(), rstrNoQLMNetworkProtocolDetected);
    EXPECT_EQ(Dialog().QLMLabelDialogDetails->Text(), "Connection refused");
}

TEST_F(TCPIPParamsFrame, ThemeRecoloursOnlyTheCloseImage)
{
    TTCPIPParamsFrame &frame = MakeTCPIP(QLMDark);
    // A second white image under the same background. If the theme change recoloured every image
    // it finds there, this one would turn blue together with the close image.
    auto *extra = new TQLMImage(frame.TCPIPParamsBackground);
    extra->SetSVGText(QStringLiteral("<svg><path style=\"fill:#FFFFFF\" d=\"M0 0h4v4z\"/></svg>"));
    EXPECT_TRUE(frame.QLMImageTCPIPParamsClose->SVGText().contains(ColorPattern(QLM_ICON_WHITE)));
    ChangeTheme(&frame, QLMBright);
    EXPECT_TRUE(frame.QLMImageTCPIPParamsClose->SVGText().contains(ColorPattern(QLM_ICON_BLUE)));
    EXPECT_TRUE(extra->SVGText().contains(ColorPattern(QLM_ICON_WHITE)));
    ChangeTheme(&frame, QLMDark);
    EXPECT_TRUE(frame.QLMImageTCPIPParamsClose->SVGText().contains(ColorPattern(QLM_ICON_WHITE)));
}

TEST_F(TCPIPParamsFrame, NoDeviceInTheTableWarnsWithTheSubnetAndRaisesNoEvent)
{
    struct Case {
        const char *name;
        QList<TLocalAddress> addresses;
        QByteArray table;
        int triggers;
        QString warning;
    };
    // The warning names the first three numbers of the computer's own address, 192.168.1 for
    // 192.168.1.20. With only loopback and IPv6 addresses that part is empty and the text ends in
    // "podsieci .".
    const QList<Case> cases = {
        {"empty table",
         {Local("192.168.1.20")},
         QByteArray(),
         254,
         "Nie znaleziono żadnych urządzeń Quelmar w podsieci 192.168.1."},
        {"only unresolved entries",
         {Local("192.168.1.20")},
         ArpHeader + ArpLine("192.168.1.7", "0x0", "00:00:00:00:00:00"),
         254,
         "Nie znaleziono żadnych urządzeń Quelmar w podsieci 192.168.1."},
        {"no IPv4 address: no sweep, the table is still read",
         {Local("127.0.0.1", true), Local("fe80::2")},
         ArpHeader,
         0,
         "Nie znaleziono żadnych urządzeń Quelmar w podsieci ."},
    };
    TTCPIPParamsFrame &frame = MakeTCPIP();
    Events events;
    Count(frame, events);
    // One frame serves all cases, so the recorded packets and table reads are reset before each of
    // them.
    for (const Case &c : cases) {
        Addresses = c.addresses;
        Table = c.table;
        Sent.clear();
        TableReads = 0;
        frame.Open();
        frame.Detect();
        EXPECT_EQ(Sent.size(), c.triggers) << c.name;
        if (c.triggers) {
            EXPECT_EQ(Sent.last(), "192.168.1.254") << c.name;
        }
        EXPECT_GE(TableReads, 1) << c.name;
        ASSERT_TRUE(Dialog().isVisible()) << c.name;
        EXPECT_EQ(Dialog().QLMLabelDialogCaption->Text(), rstrWarning) << c.name;
        EXPECT_EQ(Dialog().QLMLabelDialogText->Text(), c.warning) << c.name;
        EXPECT_TRUE(frame.isVisible()) << c.name;
        // Without this the dialog of one case would still be open and satisfy the visibility check
        // of the next.
        Form->CloseDialog();
    }
    EXPECT_EQ(events.Success + events.Failure, 0);
}

TEST_F(TCPIPParamsFrame, InterruptedSweepStillReadsTheTable)
{
    TTCPIPParamsFrame &frame = MakeTCPIP();
    Addresses = {Local("10.0.5.7")};
    // The user presses the panel's close button while the fourth packet goes out.
    OnTrigger = [this](int count) {
        if (count == 4)
            Dialog().QLMButtonCloseDialogClick();
    };
    frame.Detect();
    // The fourth packet is already recorded when the button is pressed, so four addresses remain
    // and the fifth is never tried.
    EXPECT_EQ(Sent, QStringList({"10.0.5.1", "10.0.5.2", "10.0.5.3", "10.0.5.4"}));
    EXPECT_GE(TableReads, 1);
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogText->Text(),
              "Nie znaleziono żadnych urządzeń Quelmar w podsieci 10.0.5.");
    EXPECT_TRUE(Dialog().QLMDialogProgressBar->isHidden());
}

TEST_F(TCPIPParamsFrame, DetectFindsTheDeviceAfterTwoRefusingAddresses)
{
    DeviceEmulator device(linktest::tcpOnly());
    for (bool withHandler : {true, false}) {
        SCOPED_TRACE(withHandler ? "with a success handler" : "without one");
        // The second pass needs a new frame and no INI file; otherwise the address and port saved
        // by the first pass could satisfy the checks.
        QFile::remove(IniFileName());
        delete TCPIP;
        TCPIP = nullptr;
        TTCPIPParamsFrame &frame = MakeTCPIP();
        Addresses = {Local("127.0.0.1", true), Local("127.0.0.9")};
        SetMACPrefix(QStringLiteral("00-1a-2b-"));
        Table = ArpHeader + ArpLine("127.0.0.2", "0x2", "00:1a:2b:00:00:02") +
                ArpLine("127.0.0.8", "0x2", "a4:91:b1:00:00:01") +
                ArpLine("127.0.0.3", "0x2", "00:1A:2B:00:00:03") +
                ArpLine("127.0.0.1", "0x2", "00:1a:2b:00:00:01");
        Sent.clear();
        Events events;
        Count(frame, events, withHandler, false);
        int eventsSeenSaved = 0;
        if (withHandler)
            frame.FOnDetectionSuccess = [&](QObject *) {
                ++events.Success;
                // Reads the INI file from within the handler, so the count becomes 1 only if the
                // address was already saved at that moment.
                eventsSeenSaved += IniValue("PC1Communication", "IPAddress") == "127.0.0.1";
            };
        frame.Open();
        frame.SetPort(device.tcpPort());
        frame.Detect();
        EXPECT_EQ(Sent.size(), 254) << "the sweep of 127.0.0.%d ran on the recording trigger";
        EXPECT_EQ(frame.GetAddress(), "127.0.0.1");
        EXPECT_EQ(frame.GetPort(), device.tcpPort());
        EXPECT_EQ(IniValue("PC1Communication", "IPAddress"), "127.0.0.1");
        EXPECT_EQ(IniValue("PC1Communication", "TCPIPPort"), QString::number(device.tcpPort()));
        EXPECT_EQ(events.Success, withHandler ? 1 : 0);
        EXPECT_EQ(eventsSeenSaved, withHandler ? 1 : 0) << "saved before the handler runs";
        // With a handler the frame closes after success; without one it stays open and shows the
        // address found.
        EXPECT_EQ(frame.isVisible(), !withHandler);
        EXPECT_FALSE(Dialog().isVisible());
        // The detection must leave the PC1 lock free; the unlock gives back what this check has
        // just taken.
        EXPECT_TRUE(PC1CriticalSection.try_lock());
        PC1CriticalSection.unlock();
    }
}

TEST_F(TCPIPParamsFrame, PortEditWithoutANumberProbesPort6001)
{
    // A device on port 6001 of a loopback address that nothing else is likely to use.
    std::unique_ptr<DeviceEmulator> device;
    QString address;
    // A port of 0 means that the emulator could not listen, and another address is tried, at most
    // five times.
    for (int attempt = 0; attempt < 5 && (!device || device->tcpPort() == 0); ++attempt) {
        const quint32 r = QRandomGenerator::global()->bounded(1u << 16);
        address = QStringLiteral("127.%1.%2.%3").arg(40 + attempt).arg(r >> 8).arg((r & 0xFF) | 1);
        DeviceEmulator::Options options = linktest::tcpOnly();
        options.tcpPort = 6001;
        options.listenAddress = address;
        device = std::make_unique<DeviceEmulator>(options);
    }
    ASSERT_EQ(device->tcpPort(), 6001);
    TTCPIPParamsFrame &frame = MakeTCPIP();
    Table = ArpHeader + ArpLine(address, "0x2", "02:00:00:00:00:01");
    frame.Open();
    // The cleared edit reads as 0, and the search must use 6001 in its place. That value also has
    // to appear in the edit and in the INI file afterwards.
    frame.EditTCPIPPort->clear();
    frame.Detect();
    EXPECT_EQ(frame.GetAddress(), address);
    EXPECT_EQ(frame.EditTCPIPPort->text(), "6001");
    EXPECT_EQ(IniValue("PC1Communication", "TCPIPPort"), "6001");
}
