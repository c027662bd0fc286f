// The serial link settings frame: its values and INI keys, the connect handler's failures, the theme and the
// search over four pseudo-terminals.
#include "test_LinkFramesFixture.h"

#include "Communication.Config.Utils.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.ErrorList.h"
#include "LinkTestSupport.h"
#include "SVGImages.SVGTexts.h"

#include <QSerialPort>

using RS232ParamsFrame = LinkFramesTest;

namespace {

const QStringList TwoPorts{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};

// Only the port varies between callers, so the outcome of opening the link depends on the port
// alone.
QString SerialConfig(const QString &Port)
{
    return BuildRS232ConfigString(Port, 8, 115200, QStringLiteral("N"), 1, QStringLiteral("N"), 500, 500, 500,
                                  0, QString(), 0, 0, QString(), 0, QStringLiteral("Mazovia"),
                                  QStringLiteral("Mazovia"));
}

} // namespace

TEST_F(RS232ParamsFrame, SpeedItemsAndTheirValues)
{
    TRS232ParamsFrame &frame = MakeRS232(TwoPorts);
    // An empty text means that no item may be selected: 300, 0 and 115201 are not in the list and
    // must not fall to a near one such as 115 200.
    const QList<std::pair<int, QString>> cases = {
        {115200, "115 200 bps"}, {9600, "9 600 bps"}, {1200, "1 200 bps"}, {300, ""}, {0, ""}, {115201, ""}};
    for (const auto &[speed, item] : cases) {
        // The frame is reused, so an unknown speed must also clear the choice of the case before
        // it: 300 follows 1200 and may not leave "1 200 bps" selected.
        frame.SetSpeed(speed);
        EXPECT_EQ(frame.ComboBoxRS232Speed->currentIndex() < 0 ? QString()
                                                               : frame.ComboBoxRS232Speed->currentText(),
                  item)
            << speed;
        // The number comes back without the digit grouping and the unit, "9 600 bps" as 9600, and
        // no selection reads as 0.
        EXPECT_EQ(frame.GetSpeed(), item.isEmpty() ? 0 : speed) << speed;
    }
}

TEST_F(RS232ParamsFrame, OpenWithoutIniFileSelectsTheFirstPortAndTheDefaults)
{
    ASSERT_FALSE(QFile::exists(IniFileName()));
    TRS232ParamsFrame &frame = MakeRS232(TwoPorts);
    frame.Open();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.GetPort(), "/dev/ttyS0");
    EXPECT_EQ(frame.ComboBoxRS232Speed->currentText(), "115 200 bps");
    EXPECT_EQ(frame.GetInputCodePage(), "Mazovia");
    EXPECT_EQ(frame.GetOutputCodePage(), "Mazovia");
    EXPECT_EQ(frame.ComboBoxRS232Port->count(), 2);
    EXPECT_EQ(frame.ComboBoxRS232Speed->maxVisibleItems(), 8);
    EXPECT_EQ(frame.ComboBoxRS232InputCodePage->maxVisibleItems(), 4);
}

TEST_F(RS232ParamsFrame, ChannelPC2KeepsItsOwnSectionAndLeavesPC1ByteForByte)
{
    // A rewrite of this section could lose the spaces round the port and the comment line, which
    // the byte comparison below would show; reading must still give the port name without the
    // spaces.
    const QByteArray pc1 = "[PC1Communication]\r\nRS232Port = /dev/ttyUSB0 \r\nRS232Speed=9600\r\n"
                           "RS232InputCodePage=CP852\r\n; kept\r\nRS232OutputCodePage=ISO 8859-2\r\n";
    testsupport::writeFile(IniFileName(), pc1);
    TRS232ParamsFrame &frame = MakeRS232(TwoPorts);
    // The channel is set before Open, because Open loads from the section that SectionName names
    // at that moment.
    frame.SetPC2(true);
    EXPECT_EQ(frame.SectionName(), "PC2Communication");
    frame.Open();
    EXPECT_EQ(frame.GetPort(), "/dev/ttyS0") << "PC2 has no keys yet";
    frame.SetPort(QStringLiteral("/dev/ttyUSB0"));
    frame.SetSpeed(38400);
    frame.SetInputCodePage(QStringLiteral("Windows 1250"));
    // Close saves the settings as well as hiding the frame; no connect is needed.
    frame.Close();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(testsupport::readFile(IniFileName()).startsWith(pc1));
    EXPECT_EQ(IniValue("PC2Communication", "RS232Port"), "/dev/ttyUSB0");
    EXPECT_EQ(IniValue("PC2Communication", "RS232Speed"), "38400");
    EXPECT_EQ(IniValue("PC2Communication", "RS232InputCodePage"), "Windows 1250");
    // Nothing set this code page, so the default is written: Close stores it along with the
    // changed values.
    EXPECT_EQ(IniValue("PC2Communication", "RS232OutputCodePage"), "Mazovia");

    frame.SetPC2(false);
    frame.Open();
    EXPECT_EQ(frame.GetPort(), "/dev/ttyUSB0");
    EXPECT_EQ(frame.GetSpeed(), 9600);
    EXPECT_EQ(frame.GetInputCodePage(), "CP852");
    EXPECT_EQ(frame.GetOutputCodePage(), "ISO 8859-2");
}

TEST_F(RS232ParamsFrame, SavedPortThatIsGoneLeavesNoSelection)
{
    testsupport::writeFile(IniFileName(), "[PC1Communication]\r\nRS232Port=/dev/ttyACM7\r\n");
    TRS232ParamsFrame &frame = MakeRS232(TwoPorts);
    frame.Open();
    EXPECT_EQ(frame.ComboBoxRS232Port->currentIndex(), -1);
    EXPECT_EQ(frame.GetPort(), "");
    frame.Close();
    // The lost port is saved as an empty text, so the old name is gone from the file even if that
    // port returns later.
    EXPECT_EQ(IniValue("PC1Communication", "RS232Port"), "");
}

TEST_F(RS232ParamsFrame, ConnectWithoutHandlerNeitherSavesNorHides)
{
    TRS232ParamsFrame &frame = MakeRS232(TwoPorts);
    frame.Open();
    QTest::mouseClick(frame.QLMButtonRS232ParamsConnect, Qt::LeftButton);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(IniValue("PC1Communication", "RS232Port"), "<none>");
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(RS232ParamsFrame, ConnectSavesCallsTheHandlerAndHides)
{
    TRS232ParamsFrame &frame = MakeRS232(TwoPorts);
    frame.Open();
    QString portSeen;
    frame.FOnConnect = [&](QObject *sender) {
        EXPECT_EQ(sender, &frame);
        portSeen = IniValue("PC1Communication", "RS232Port");
    };
    QTest::mouseClick(frame.QLMButtonRS232ParamsConnect, Qt::LeftButton);
    EXPECT_EQ(portSeen, "/dev/ttyS0") << "saved before the handler runs";
    EXPECT_FALSE(frame.isVisible());
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(RS232ParamsFrame, FailingConnectHandlerShowsNoPrinterWithTheCauseAsDetails)
{
    DeviceEmulator device(linktest::ptyOnly());
    // Another program holds the device's port.
    QSerialPort holder(device.ptyPath());
    // QSerialPort opens a port exclusively, so a second open is refused for as long as holder
    // lives, which is to the end of the test. If this open failed, the second case would have
    // nothing to refuse it.
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));

    struct Case {
        const char *name;
        // Each handler ends in an exception, which Connect must catch and turn into the dialog.
        std::function<void()> handler;
        QString details;
    };
    const QString notOpened = QStringLiteral("Nie powiodło sie otwarcie portu szeregowego %1.");
    const QList<Case> cases = {
        {"device error", [] { throw EFiscalPrinterError(GetStdErrorMessage(8)); }, GetStdErrorMessage(8)},
        {"port held by another program",
         [&] {
             TCommunication link;
             link.SetConfigString(SerialConfig(device.ptyPath()));
             link.Open();
         },
         notOpened.arg(device.ptyPath()) + QStringLiteral("\r\n") + rstrSerialPortAccessDenied},
        {"port that does not exist",
         [] {
             // A port that does not exist gives the message alone, while the held port adds the
             // cause on a second line.
             TCommunication link;
             link.SetConfigString(SerialConfig(QStringLiteral("/dev/halvor-no-such-port")));
             link.Open();
         },
         notOpened.arg(QStringLiteral("/dev/halvor-no-such-port"))},
    };
    TRS232ParamsFrame &frame = MakeRS232(TwoPorts);
    for (const Case &c : cases) {
        // The failed connect of the case before hid the frame, so it is opened anew each time.
        frame.Open();
        frame.FOnConnect = [&](QObject *) { c.handler(); };
        frame.Connect();
        EXPECT_FALSE(frame.isVisible()) << c.name;
        ASSERT_TRUE(Dialog().isVisible()) << c.name;
        EXPECT_EQ(Dialog().QLMLabelDialogCaption->Text(), rstrError) << c.name;
        EXPECT_EQ(Dialog().QLMLabelDialogText->Text(), rstrNoQLMSerialProtocolDetected) << c.name;
        // The panel wraps long details to its width.
        EXPECT_EQ(Dialog().QLMLabelDialogDetails->Text().simplified(), c.details.simplified()) << c.name;
        // Without this the dialog of one case would still be visible and satisfy the check of the
        // next.
        Form->CloseDialog();
    }
}

TEST_F(RS232ParamsFrame, ThemeRecoloursEveryImageOfTheBackground)
{
    TRS232ParamsFrame &frame = MakeRS232(TwoPorts, QLMDark);
    // An image the host puts into the panel is recoloured too.
    auto *extra = new TQLMImage(frame.RS232ParamsBackground);
    extra->SetSVGText(QStringLiteral("<svg><path style=\"fill:#FFFFFF\" d=\"M0 0h4v4z\"/></svg>"));
    // The first value is the frame's own image, the second the added one; each tells whether the
    // bright theme's icon colour is present.
    const auto colours = [&] {
        return std::make_pair(frame.QLMImageRS232ParamsClose->SVGText().contains(ColorPattern(QLM_ICON_BLUE)),
                              extra->SVGText().contains(ColorPattern(QLM_ICON_BLUE)));
    };
    EXPECT_TRUE(frame.QLMImageRS232ParamsClose->SVGText().contains(ColorPattern(QLM_ICON_WHITE)));
    ChangeTheme(&frame, QLMBright);
    EXPECT_EQ(colours(), std::make_pair(true, true));
    // The way back starts from colours already replaced once, so it shows that recolouring works
    // from either theme.
    ChangeTheme(&frame, QLMDark);
    EXPECT_EQ(colours(), std::make_pair(false, false));
    EXPECT_TRUE(extra->SVGText().contains(ColorPattern(QLM_ICON_WHITE)));
}

TEST_F(RS232ParamsFrame, DetectFindsThePortAndSpeedAndSavesThemWithASuccessHandler)
{
    // The device answers only at 19 200 bps on the third port; one other port answers garbage.
    linktest::FourPorts setup(1, 2, 19200);
    TRS232ParamsFrame &frame = MakeRS232(setup.ports);
    frame.Open();
    Events events;
    // With handlers attached a find saves and hides the frame; without them, as in the next test,
    // it only selects.
    Count(frame, events);
    frame.Detect();
    EXPECT_EQ(events.Success, 1);
    EXPECT_EQ(events.Failure, 0);
    EXPECT_EQ(frame.GetPort(), setup.ports[2]);
    EXPECT_EQ(frame.ComboBoxRS232Speed->currentText(), "19 200 bps");
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(IniValue("PC1Communication", "RS232Port"), setup.ports[2]);
    EXPECT_EQ(IniValue("PC1Communication", "RS232Speed"), "19200");
    EXPECT_FALSE(Dialog().isVisible());
    // The link was given back, closed.
    EXPECT_TRUE(PC1CriticalSection.try_lock());
    // The successful try_lock took the lock, and it has to be released or the channel would stay
    // locked for later users.
    PC1CriticalSection.unlock();
    EXPECT_FALSE(PC1Communication->IsOpen());
}

TEST_F(RS232ParamsFrame, DetectWithoutHandlersSelectsButSavesNothing)
{
    linktest::FourPorts setup(0, 2, 19200);
    TRS232ParamsFrame &frame = MakeRS232(setup.ports);
    frame.Open();
    frame.Detect();
    EXPECT_EQ(frame.GetPort(), setup.ports[2]);
    EXPECT_EQ(frame.GetSpeed(), 19200);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(IniValue("PC1Communication", "RS232Port"), "<none>");
}

TEST_F(RS232ParamsFrame, DetectFindingNothingCallsTheFailureHandlerAndShowsTheDetectorsError)
{
    DeviceEmulator silent(linktest::ptyOnly());
    silent.addFault(EmulatorFault::silence());
    TRS232ParamsFrame &frame = MakeRS232({silent.ptyPath()});
    frame.Open();
    frame.ComboBoxRS232Speed->clear();
    frame.ComboBoxRS232Speed->addItem(QStringLiteral("115 200 bps"));
    Events events;
    Count(frame, events);
    frame.Detect();
    EXPECT_EQ(events.Success, 0);
    EXPECT_EQ(events.Failure, 1);
    EXPECT_FALSE(frame.isVisible());
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogText->Text(), rstrNoQLMSerialProtocolDetected);
}

// Both frames as a person sees them, in both themes, for a look at test-output/link-frames.
TEST_F(RS232ParamsFrame, FramesAsShown)
{
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        const QString suffix = theme == QLMBright ? QStringLiteral("bright") : QStringLiteral("dark");
        // The frames go before the form that hosts them: were they its children, resetting it
        // first would delete them and these calls would delete them again.
        delete RS232;
        delete TCPIP;
        RS232 = nullptr;
        TCPIP = nullptr;
        Form.reset();
        MakeForm(theme);
        TRS232ParamsFrame &serial = MakeRS232(TwoPorts, theme);
        TTCPIPParamsFrame &network = MakeTCPIP(theme);
        serial.Open();
        network.Open();
        // The network frame is moved clear of the serial one, to x = 408 for a width of 400.
        network.move(serial.width() + 8, 0);
        const QImage a = serial.grab().toImage();
        const QImage b = network.grab().toImage();
        // A grab is measured in device pixels, so this size holds at a pixel ratio of 1.
        EXPECT_EQ(a.size(), QSize(400, 340));
        const QString dir = testsupport::outputDir(QStringLiteral("link-frames"));
        EXPECT_TRUE(a.save(dir + QStringLiteral("/rs232-") + suffix + QStringLiteral(".png")));
        EXPECT_TRUE(b.save(dir + QStringLiteral("/tcpip-") + suffix + QStringLiteral(".png")));
        // The panel is painted in the theme's colour, not left blank.
        EXPECT_EQ(a.pixelColor(200, 5).rgba(), QColor::fromRgba(QLMPanelColor[theme]).rgba());
    }
}
