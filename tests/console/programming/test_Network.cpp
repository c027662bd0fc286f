// The network frames: the "^n" and "^U" packets with their 15-character addresses and service state, the
// IP edits that take addresses only, the interface list read up to the end mark or the record limit, the
// interface state requests and texts, the DNS count with missing fields and past the limit, the USB write
// and read orders, and the frames on the device emulator over TCP and a pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameBasic.h"
#include "FrameNetwork.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>
#include <gtest/gtest.h>

using namespace console;

namespace {

TEST(NetworkSettingsFrame, Packets)
{
    const FrameSpec &spec = TNetworkSettingsFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(spec.Flags, 1) << "hidden";
    s["IPAddress"].Text = "10.0.0.7";
    s["NetworkMask"].Text = "255.255.255.0";
    s["NetworkGate"].Text = "10.0.0.1";
    EXPECT_EQ(BuildPackets(spec, s, {}),
              TPackets{"^n010.000.000.007\r255.255.255.000\r010.000.000.001\r" + QByteArray(15, ' ') + "\r"});

    // The chosen page decides the packet: the first page sends the addresses with ^n, the second
    // the service with ^U.
    s["Pages"].Index = 1;
    progtest::Choose(spec, s, "NetworkServiceType", 1);
    // The two service types use opposite groups of edits: type 1 needs the host's address and
    // port, type 0 the server port.
    EXPECT_FALSE(s.Enabled("ServerPort") || s.Enabled("RS232IfDisconnected"));
    EXPECT_TRUE(s.Enabled("HostIPAddress") && s.Enabled("HostPort"));
    s["HostIPAddress"].Text = "192.168.1.20";
    s["HostPort"].Text = "9100";
    s["NetworkProtocol"].Index = 1;
    // The leading numbers are the service type and its state. After the mark come server port,
    // host address, host port and protocol, and the unset server port goes out as 0.
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"1;1^U0/192.168.001.020\r9100/1/"});

    // The state adds 1 for an active service and 2 for the fallback to RS232, so both together
    // give 3.
    const struct {
        bool Active, Fallback;
        QByteArray State;
    } states[] = {{false, false, "0"}, {true, false, "1"}, {false, true, "2"}, {true, true, "3"}};
    progtest::Choose(spec, s, "NetworkServiceType", 0);
    EXPECT_TRUE(s.Enabled("ServerPort") && !s.Enabled("HostPort"));
    s["ServerPort"].Text = "6001";
    for (const auto &c : states) {
        s["NetworkServiceActive"].Checked = c.Active;
        s["RS232IfDisconnected"].Checked = c.Fallback;
        EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"0;" + c.State + "^U6001/192.168.001.020\r9100/1/"})
            << "the disabled host fields are still sent";
    }
}

// An enabled address edit without four parts of 0 to 255 stops the send on that edit; a disabled one goes out
// with its missing parts as 0.
TEST(NetworkSettingsFrame, AnAddressWithoutFourPartsIsAnInputError)
{
    const FrameSpec &spec = TNetworkSettingsFrameSpec;
    const struct {
        const char *Edit;
        QByteArray Text;
    } bad[] = {{"IPAddress", "192.168.1"}, {"NetworkMask", "255.255.255."}, {"NetworkGate", ""},
               {"IPAddress", "1.2.3.4.5"}, {"NetworkGate", "10.0.0.256"},   {"IPAddress", "10.0.x.1"}};
    // A fresh state for each case leaves one edit wrong, so the error can name no other.
    for (const auto &c : bad) {
        TFrameState s = InitialState(spec);
        s[c.Edit].Text = c.Text;
        try {
            BuildPackets(spec, s, {});
            ADD_FAILURE() << c.Text.constData() << " went out";
        } catch (const EFrameInputError &e) {
            // The error carries the name of the edit at fault. The cases cover too few parts, an
            // empty last part, no text, too many parts, a part above 255 and a letter.
            EXPECT_EQ(e.Control(), c.Edit);
        }
    }
    TFrameState s = InitialState(spec);
    s["Pages"].Index = 1;
    // Type 1 enables the host address, so the three-part text set next must stop the send.
    progtest::Choose(spec, s, "NetworkServiceType", 1);
    s["HostIPAddress"].Text = "192.168.1";
    EXPECT_THROW(BuildPackets(spec, s, {}), EFrameInputError);
    // The same text stays in the edit, but type 0 disables it. The missing fourth part is sent as
    // 000 and the others are padded as usual.
    progtest::Choose(spec, s, "NetworkServiceType", 0);
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"0;1^U0/192.168.001.000\r0/0/"})
        << "disabled: sent as it stands";
}

TEST(NetworkSettingsFrame, AddressEditsTakeAddressesOnly)
{
    TNetworkSettingsFrame frame;
    auto *edit = frame.findChild<QLineEdit *>("IPAddress");
    // A missing edit or validator ends the test here, before either pointer is used below.
    ASSERT_TRUE(edit && edit->validator());
    // Intermediate is a text that may still become an address, so typing can go on. Invalid makes
    // the edit refuse the input.
    const struct {
        QString Text;
        QValidator::State State;
    } cases[] = {{"192.168.1.5", QValidator::Acceptable}, {"0.0.0.0", QValidator::Acceptable},
                 {"192.168.", QValidator::Intermediate},  {"256.1.1.1", QValidator::Invalid},
                 {"1.2.3.4.5", QValidator::Invalid},      {"a.b.c.d", QValidator::Invalid}};
    for (const auto &c : cases) {
        // A Qt validator takes text and position by reference and may change them, so each case
        // gets a copy.
        QString text = c.Text;
        int pos = 0;
        EXPECT_EQ(edit->validator()->validate(text, pos), c.State) << c.Text.toStdString();
    }
    for (const char *name : {"NetworkMask", "NetworkGate", "HostIPAddress"})
        EXPECT_TRUE(frame.findChild<QLineEdit *>(name)->validator()) << name;
}

TEST(ReadNetworkInterfacesFrame, ListUpToTheEndMark)
{
    const FrameSpec &spec = TReadNetworkInterfacesFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"0?if"});
    // The leading 1 says that a record follows: name, MAC, address, mask and gateway, each closed
    // by a carriage return, then the wireless and active flags, each closed by a slash.
    spec.Parse(s, progtest::Framed("1$ifeth0\r00:11\r10.0.0.2\r255.0.0.0\r10.0.0.1\r0/1/"));
    EXPECT_EQ(s.Ints.value(ReadStateField), rsContinue);
    // Phase 2 stands for the later requests of a read. The first asks with 0 to start the list,
    // the later ones with 1 for the next record.
    s.Ints[RequestPhaseField] = 2;
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"1?if"});
    // A missing last field reads empty, not as the check digits; any other field than "0" reads "tak".
    spec.Parse(s, progtest::Framed("1$ifwlan0\r\r\r\r\r2/"));
    // A leading 0 ends the list, and just the closing line is added for it.
    spec.Parse(s, progtest::Framed("0$if"));
    EXPECT_EQ(s.Ints.value(ReadStateField), rsEnd);
    // A record takes seven lines and a blank one, so two records and the end line make 17. The
    // flag 2 of the second record reads as yes.
    const QList<QByteArray> lines = {"Nazwa interfejsu: eth0",
                                     "Adres MAC: 00:11",
                                     "Adres IP: 10.0.0.2",
                                     "Maska: 255.0.0.0",
                                     "Brama: 10.0.0.1",
                                     "Bezprzewodowy: nie",
                                     "Aktywny: tak",
                                     "",
                                     "Nazwa interfejsu: wlan0",
                                     "Adres MAC: ",
                                     "Adres IP: ",
                                     "Maska: ",
                                     "Brama: ",
                                     "Bezprzewodowy: tak",
                                     "Aktywny: tak",
                                     "",
                                     "--- KONIEC ODCZYTU ---"};
    EXPECT_EQ(s["Data"].Lines, lines);
    // An answer without the mark ends the read as the end mark does, so a broken answer can't keep
    // it asking.
    TFrameState other = InitialState(spec);
    spec.Parse(other, "garbage");
    EXPECT_EQ(other["Data"].Lines, QList<QByteArray>{"--- KONIEC ODCZYTU ---"}) << "no \"$if\": the end";
}

TEST(ReadNetworkInterfaceStateFrame, RequestsAndTexts)
{
    const FrameSpec &spec = TReadNetworkInterfaceStateFrameSpec;
    TFrameState s = InitialState(spec);
    // Request type 0 sends the interface as a number, and type 1 sends it by name with a carriage
    // return. Type 2 names no interface, so its list is disabled. The leading figures 0, 2 and 4
    // are twice the request type.
    progtest::Choose(spec, s, "InterfaceType", 2);
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"0?ifi2/"});
    progtest::Choose(spec, s, "RequestType", 1);
    progtest::Choose(spec, s, "InterfaceType", 1);
    EXPECT_TRUE(s.Enabled("InterfaceType"));
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"2?ifiwlan0\r"});
    progtest::Choose(spec, s, "RequestType", 2);
    EXPECT_FALSE(s.Enabled("InterfaceType"));
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"4?ifi"});

    // The request type picks the group of texts and the state picks the text in it. A state
    // outside the known ones gives the text for no information, which differs for the cable.
    const struct {
        int Type;
        QByteArray State;
        const char *Text;
    } cases[] = {
        {0, "0", "Brak interfejsu w systemie"},        {1, "1", "Interfejs jest aktywny"},
        {0, "x", "Brak informacji o interfejsie"},     {2, "0", "Kabel ethernetowy nie jest podłączony"},
        {2, "1", "Kabel ethernetowy jest podłączony"}, {2, "7", "Brak informacji o kablu ethernetowym"}};
    for (const auto &c : cases) {
        TFrameState t = InitialState(spec);
        progtest::Choose(spec, t, "RequestType", c.Type);
        // The answer's head is the same for all cases, so the text has to follow the request type
        // chosen in the frame.
        spec.Parse(t, progtest::Framed("0$ifieth0\r" + c.State + "/"));
        EXPECT_EQ(t["Informations"].Lines,
                  (QList<QByteArray>{"Nazwa interfejsu: eth0", ToBytes(QString::fromUtf8(c.Text))}))
            << c.Text;
    }
}

TEST(ReadDNSsFrame, CountAndFields)
{
    const FrameSpec &spec = TReadDNSsFrameSpec;
    // The count in front decides the number of lines: 3 with one address gives two empty lines
    // after it, and a count that is no number gives none.
    const struct {
        QByteArray Answer;
        QList<QByteArray> Lines;
    } cases[] = {
        {progtest::Framed("0$dns"), {}},
        {progtest::Framed("x$dns8.8.8.8\r"), {}},
        {progtest::Framed("2$dns8.8.8.8\r1.1.1.1\r"), {"8.8.8.8", "1.1.1.1"}},
        {progtest::Framed("3$dns8.8.8.8\r"), {"8.8.8.8", "", ""}},
    };
    for (const auto &c : cases) {
        TFrameState s = InitialState(spec);
        // The old line shows that each answer replaces the list, even one that brings no address.
        s["Data"].Lines = {"old"};
        spec.Parse(s, c.Answer);
        EXPECT_EQ(s["Data"].Lines, c.Lines) << c.Answer.toStdString();
    }
    TFrameState s = InitialState(spec);
    try {
        // The count comes from the device, so it is held to a limit. Without one, this answer
        // would ask for a thousand million lines.
        spec.Parse(s, progtest::Framed("1000000000$dns8.8.8.8\r"));
        ADD_FAILURE() << "a count past the limit was read";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QString::number(kMaxDeviceRecords))) << e.Message().toStdString();
    }
    // The error comes after the lines up to the limit were added, and they stay in the list.
    EXPECT_EQ(s["Data"].Lines.size(), kMaxDeviceRecords);
}

TEST(USBSettingsFrame, WriteAndReadOrders)
{
    const FrameSpec &spec = TUSBSettingsFrameSpec;
    TFrameState s = InitialState(spec);
    // Each field gets its own short value, so two fields that changed places would show in the
    // packet.
    const struct {
        const char *Name;
        QByteArray Value;
    } fields[] = {{"USBModemPID", "MP"},      {"USBModemVID", "MV"},       {"USBExPID", "XP"},
                  {"USBExVID", "XV"},         {"USBModemInterface", "MI"}, {"USBExInterface", "XI"},
                  {"USBModemProtocol", "MR"}, {"USBExProtocol", "XR"}};
    for (const auto &f : fields)
        s[f.Name].Text = f.Value;
    s["USBExTyp"].Index = 1;
    // The write order puts both PIDs before both VIDs and ends the later fields with slashes. The
    // answer parsed below goes modem PID, modem VID and then the other device's pair, so the two
    // orders must not be shared.
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"0@usbMP\rXP\rMV\rXV\r0/1/MI/XI/MR/XR/"});
    s["Action"].Index = 1;
    // The other action changes the leading number, and the command stays the same.
    EXPECT_EQ(BuildPackets(spec, s, {}).value(0).left(4), "1@us");

    TFrameState r = InitialState(spec);
    EXPECT_EQ(spec.BuildRequest(r, {}), TPackets{"?usb"});
    // The first type is the number 1 and the second is a letter, which must clear the selection
    // and not pick the first entry.
    spec.Parse(r, progtest::Framed("?usbMP\rMV\rXP\rXV\r1/x/MI\rXI\rMR\rXR\r"));
    for (const auto &f : fields)
        EXPECT_EQ(r.Text(f.Name), f.Value) << f.Name;
    EXPECT_EQ(r.Index("USBModemType"), 1);
    EXPECT_EQ(r.Index("USBExTyp"), -1) << "no number: no selection";

    // The function returns the base type, so the pointer owns the frame and the casts below reach
    // ProcessAnswer.
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(spec, nullptr));
    // Text without its frame is refused. The next check has the frame but the made-up check digits
    // 00, and fields missing from it are no error.
    EXPECT_THROW(static_cast<TSpecSendOrReadFrame *>(frame.get())->ProcessAnswer("?usbMP\r"),
                 EInvalidPacketFrame);
    EXPECT_NO_THROW(static_cast<TSpecSendOrReadFrame *>(frame.get())->ProcessAnswer("\x1bP?usbMP\r00\x1b\\"))
        << "the checksum is not checked";
}

class NetworkOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so it never works on a link
        // that isn't connected.
        ASSERT_TRUE(On.Connected);
        On.Link->SetCharacterSet(0);
    }
    QList<QByteArray> Requests() { return progtest::RequestsWithoutStatus(Emu); }
    TScriptedMessageBoxes Boxes;
    // The emulator opens both ways in, and the parameter picks the one the link uses. Port 0 lets
    // the system choose a free one.
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    // Has to be declared after the emulator: members are built in order, and the link needs it
    // running. They are destroyed in reverse, so the link goes first.
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(NetworkOnEmulator, SettingsInterfacesDNSAndUSB)
{
    TNetworkSettingsFrame settings;
    settings.SetCommunicationObject(On.Link.get());
    TFrameState n = settings.State();
    n["IPAddress"].Text = "10.0.0.7";
    settings.SetState(n);
    settings.ButtonSendClick();
    // The mask and gateway were never set and arrive as zeros, padded like the address.
    EXPECT_EQ(progtest::KeptValue(Emu, "net.ip", "010."),
              "010.000.000.007\r000.000.000.000\r000.000.000.000\r" + QByteArray(15, ' ') + "\r");
    // A gateway short of a part never goes out (it was once sent as the device's gateway 192.168.001.001).
    n = settings.State();
    n["NetworkGate"].Text = "192.168.1";
    settings.SetState(n);
    // The earlier send must be over before the transcript is emptied, or its ^n would be taken for
    // one from the refused send.
    Emu.waitForIdle();
    Emu.clearTranscript();
    EXPECT_THROW(settings.ButtonSendClick(), EFrameInputError);
    Emu.waitForIdle();
    for (const auto &entry : Emu.transcript())
        EXPECT_FALSE(entry.request.data.contains("^n")) << entry.request.data.constData();
    // The emulator still holds the values of the first send, which shows that the refused one
    // changed nothing.
    EXPECT_TRUE(
        Emu.state().values.value("net.ip").startsWith("010.000.000.007\r000.000.000.000\r000.000.000.000"));
    settings.SetCommunicationObject(nullptr);

    TReadNetworkInterfacesFrame interfaces;
    interfaces.SetCommunicationObject(On.Link.get());
    Emu.clearTranscript();
    interfaces.ButtonReadClick();
    const QList<QByteArray> data = interfaces.State()["Data"].Lines;
    ASSERT_EQ(data.size(), 17);
    EXPECT_EQ(data[0], "Nazwa interfejsu: ETH0");
    EXPECT_EQ(data[13], "Bezprzewodowy: tak");
    EXPECT_EQ(data.last(), "--- KONIEC ODCZYTU ---");
    // One request for each interface, and a third that brings the end mark.
    EXPECT_EQ(Requests(), (QList<QByteArray>{"0?if", "1?if", "1?if"}));
    // A device that never ends its list stops at the record limit.
    Emu.withState([](EmulatorState &S) { S.values["if.endless"] = "1"; });
    // The small limit of 5 lets the endless list stop after a few requests.
    TReadNetworkInterfacesFrame endless(nullptr, 5);
    endless.SetCommunicationObject(On.Link.get());
    try {
        endless.ButtonReadClick();
        ADD_FAILURE() << "an endless list was read";
    } catch (const Exception &e) {
        // The message has to contain the limit, so the user can see where the read was cut off.
        EXPECT_TRUE(e.Message().contains("5")) << e.Message().toStdString();
    }
    EXPECT_EQ(Requests().size(), 5);
    // Five records of eight lines make 40, without the end line, since the list never came to its
    // end.
    EXPECT_EQ(endless.State()["Data"].Lines.size(), 5 * 8) << "what was read stays shown";
    interfaces.SetCommunicationObject(nullptr);
    endless.SetCommunicationObject(nullptr);

    std::unique_ptr<TBasicFrame> dnsFrame(CreateSpecFrame(TReadDNSsFrameSpec, nullptr));
    auto *dns = static_cast<TSpecSendAndReadFrame *>(dnsFrame.get());
    dns->SetCommunicationObject(On.Link.get());
    dns->ButtonReadClick();
    EXPECT_EQ(dns->State()["Data"].Lines, (QList<QByteArray>{"9.9.9.9", "1.1.1.1"}));
    dns->SetCommunicationObject(nullptr);

    std::unique_ptr<TBasicFrame> usbFrame(CreateSpecFrame(TUSBSettingsFrameSpec, nullptr));
    auto *usb = static_cast<TSpecSendOrReadFrame *>(usbFrame.get());
    usb->SetCommunicationObject(On.Link.get());
    TFrameState u = usb->State();
    u["USBModemPID"].Text = "MP";
    u["USBModemVID"].Text = "MV";
    u["USBExPID"].Text = "XP";
    u["USBExVID"].Text = "XV";
    u["USBExTyp"].Index = 1;
    u["USBModemInterface"].Text = "2";
    u["USBExProtocol"].Text = "7";
    usb->SetState(u);
    usb->ButtonSendClick();
    // The two types are 0 and 1. The interface fields follow, 2 and empty, then the protocols,
    // empty and 7, so unset fields still hold their place.
    EXPECT_EQ(progtest::KeptValue(Emu, "usb", "MP"), "MP\rMV\rXP\rXV\r0/1/2\r\r\r7\r")
        << "kept in the read order";
    // Back to the initial state first, so the values compared below must come from the device.
    usb->SetState(InitialState(TUSBSettingsFrameSpec));
    usb->ButtonReadClick();
    const TFrameState r = usb->State();
    for (const char *name :
         {"USBModemPID", "USBModemVID", "USBExPID", "USBExVID", "USBModemInterface", "USBExProtocol"})
        EXPECT_EQ(r.Text(name), u.Text(name)) << name;
    EXPECT_EQ(r.Index("USBExTyp"), 1);
    // The frames in this test live in its body and the link in the fixture, so each one is
    // detached once its part is done.
    usb->SetCommunicationObject(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ports, NetworkOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
