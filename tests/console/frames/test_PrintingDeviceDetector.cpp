// The printing mechanism from the device's name, its mechanism's name and its line information, as the
// rich-text editor and the detector each test them; the detector frame's lists, its entry by its text, and
// its detection against the device emulator over TCP and a pseudo-terminal.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FramePrintingDeviceDetector.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Checks how a device's replies become a mechanism kind and then an entry of a list, first as
// plain functions over a table and then through the frame. The name is tested first, the mechanism
// is read when the name does not settle the kind, and the line information helps to pick the
// entry. The frame tests talk to an emulated device whose state changes between detections, and
// what the frame remembers is checked by counting the requests in the emulator's transcript.
struct TDetectorCase {
    // An empty Mechanism marks a row whose name settles the kind; the test then expects no read of
    // the mechanism.
    QByteArray Name, Mechanism;
    // Index 1 is the characters per line and index 2 decides the paper. Some rows cut the list
    // short or put a letter in it to try missing and unreadable values.
    QStringList Info;
    int EditorEntry;   // -1: the message
    int StandardEntry; // -1: the message
    // Expected of the Detector order; the Editor order must give false in every row, TOWHEE
    // included.
    bool WindowsTexts;
    // Index into the shorter online list, -1 where that list has no entry for the device.
    int OnlineEntry;
};

// The two TOWHEE rows differ by the SKUA prefix: the Editor order gives entry 10 for both, the
// Detector order 11 and then 7, so the sequence of the name tests is part of the result. In the
// EIDER rows 44 with 80 gives standard entry 10 and 64 with 57 gives 8, while 44 without a third
// line gives the detector no entry although the editor still takes 9.
const TDetectorCase DetectorCases[] = {
    {"TOWHEE/1.0", "", {"1.13", "48", "80"}, 10, 11, true, 3},
    {"SKUA TOWHEE/1.0", "", {"1.13", "48", "80"}, 10, 7, false, -1},
    {"SKUA E/4.00", "", {}, 10, 11, false, 3},
    {"SMEW/1.0", "", {}, 4, 4, false, -1},
    {"X/1", "LT281/1", {}, 6, 6, false, -1},
    {"EIDER II ONLINE/1", "", {"1.13", "44", "80"}, 9, 10, false, 2},
    {"EIDER II ONLINE/1", "", {"1.13", "44"}, 9, -1, false, -1},
    {"EIDER II ONLINE/1", "", {"1.13", "64", "57"}, 8, 8, false, 0},
    {"DUNLIN/1", "", {"1.13", "44", "x"}, 9, 9, false, 1},
    {"dunlin/1", "", {"1"}, 8, -1, false, -1},
    {"QLM-EMU/1.00", "CAP-1", {"1.13", "44", "57"}, 9, 9, false, 1},
    {"QLM-EMU/1.00", "KX/2", {}, -1, -1, false, -1},
    {"VIREO/1", "", {}, 7, 7, false, -1},
    {"PIPIT/2", "", {}, 10, 11, true, 3},
    {"SKUA ONLINE/1", "", {}, 10, 11, false, 3},
};

TEST(PrintingMechanismTables, KindsAndEntriesOfBothOrders)
{
    for (const TDetectorCase &c : DetectorCases) {
        const std::string tag = (c.Name + " " + c.Mechanism).toStdString();
        // Counts over both detections of one row and restarts with the next row.
        int mechanismReads = 0;
        auto mechanism = [&] {
            ++mechanismReads;
            return c.Mechanism;
        };
        const TMechanismDetection editor = DetectMechanismKind(c.Name, mechanism, TNameTestOrder::Editor);
        EXPECT_FALSE(editor.WindowsTexts) << tag;
        EXPECT_EQ(EditorEntryOfKind(editor.Kind, [&] { return c.Info; }), c.EditorEntry) << tag;
        const TMechanismDetection detector = DetectMechanismKind(c.Name, mechanism, TNameTestOrder::Detector);
        EXPECT_EQ(detector.WindowsTexts, c.WindowsTexts) << tag;
        // One read for each order: "X/1" needs LT281/1 twice, "TOWHEE/1.0" needs nothing beyond
        // its name.
        EXPECT_EQ(mechanismReads, c.Mechanism.isEmpty() ? 0 : 2) << tag << ": the mechanism only when needed";
        auto line = [&] { return LineInfoOf(c.Info); };
        EXPECT_EQ(DetectorEntryOfKind(detector.Kind, false, line), c.StandardEntry) << tag;
        EXPECT_EQ(DetectorEntryOfKind(detector.Kind, true, line), c.OnlineEntry) << tag;
    }
    // The kind detected is 7 but the entry shown for it carries kind 6, so a detected kind must
    // not be assumed equal to the kind of its entry.
    EXPECT_EQ(MechanismKindOfMechanism("LT281/1"), 7);
    EXPECT_EQ(StandardPrintingDevices()[6].Kind, 6) << "LT281 shows as the LT483 entry's kind";
    // An unreadable width counts as 0 even when the paper line after it is good.
    EXPECT_EQ(LineInfoOf({"1", "x", "80"}).Chars, 0);
    EXPECT_EQ(LineInfoOf({"1", "44", "80"}).Paper, 2);
    // A missing third line leaves paper 0, as in the EIDER row with 44 alone, which matches no
    // detector entry.
    EXPECT_EQ(LineInfoOf({"1", "44"}).Paper, 0);
}

TEST(PrintingDeviceDetectorFrame, ListsAndTheEntryOfItsText)
{
    TPrintingDeviceDetectorFrame frame;
    EXPECT_EQ(frame.PrinterType->count(), 12);
    EXPECT_EQ(frame.PrinterType->currentText(), "64 znaki (EIDERE)");
    EXPECT_EQ(frame.CharsPerLine, 0) << "not applied at creation";
    EXPECT_EQ(frame.ButtonRead->text(), "Wykryj");
    // Attached after creation, so the count starts with the first selection made below.
    int changes = 0;
    frame.OnChange = [&](QObject *) { ++changes; };
    frame.PrinterType->setCurrentIndex(9);
    EXPECT_EQ(frame.CharsPerLine, 44);
    EXPECT_EQ(frame.PaperKind, 1);
    EXPECT_EQ(frame.MechanismKind, 10);
    EXPECT_EQ(changes, 1);
    frame.PrinterType->setEditText("48 ZNAKÓW (SKUA E, VIREO E)");
    EXPECT_EQ(frame.CharsPerLine, 48) << "the text names an entry, case ignored";
    frame.PrinterType->setEditText("100 znaków");
    EXPECT_EQ(frame.CharsPerLine, 48) << "a text naming no entry keeps the fields";
    // One for the index and one for each of the two edits; the bound is open because an edit may
    // signal more than once.
    EXPECT_GE(changes, 3) << "and still tells the owner";

    changes = 0;
    frame.SetOnlineDevices(true);
    EXPECT_EQ(frame.PrinterType->count(), 4);
    EXPECT_EQ(frame.PrinterType->currentIndex(), 0);
    EXPECT_EQ(changes, 0) << "filling the list applies nothing";
    // Index 0 is already current, so this call changes nothing in the combo box. Going to 2 and
    // back is what gets entry 0 applied.
    frame.PrinterType->setCurrentIndex(0);
    frame.PrinterType->setCurrentIndex(2);
    EXPECT_EQ(frame.PaperKind, 2);
    frame.PrinterType->setCurrentIndex(0);
    EXPECT_EQ(frame.PaperKind, 1) << "the online 64-character entry has paper 1";
}

TEST(PrintingDeviceDetectorFrame, WithoutALinkRaises)
{
    TPrintingDeviceDetectorFrame frame;
    EXPECT_THROW(frame.DetectIfNeeded(), ECommunicationObjectNotAssigned);
}

// The parameter picks the channel, true for TCP and false for the pseudo-terminal. The link is
// built from the emulator, so Emu must stay declared before On; it is then also destroyed after
// it.
class PrintingDeviceDetectorOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a link.
        ASSERT_TRUE(On.Connected);
        Emu.setStrict(false); // "#v" goes without check digits
    }
    // Sets what the emulated device answers from now on. An empty Mechanism or Info leaves the
    // stored value as it was, so an earlier device's line information can remain behind a new
    // name.
    void Device(const QByteArray &Name, const QByteArray &Mechanism, const QByteArray &Info)
    {
        Emu.withState([&](EmulatorState &S) {
            // Name needs its slash: "EIDER II ONLINE/1" becomes the name "EIDER II ONLINE" and the
            // version "1".
            const qsizetype slash = Name.indexOf('/');
            S.deviceName = Name.left(slash);
            S.deviceVersion = Name.mid(slash + 1);
            if (!Mechanism.isEmpty())
                S.values.insert("mechanism", Mechanism);
            if (!Info.isEmpty())
                S.values.insert("deviceinfo 3$i", Info);
        });
    }
    // Counts the requests with exactly this key since the transcript was last cleared, after
    // waiting so that a request still in progress is not missed.
    int Requests(const QByteArray &Key)
    {
        Emu.waitForIdle();
        int n = 0;
        for (const auto &entry : Emu.transcript())
            if (entry.request.key() == Key)
                ++n;
        return n;
    }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(PrintingDeviceDetectorOnEmulator, DetectsOnceAndKeepsWhatFailsToChange)
{
    Device("EIDER II ONLINE/1", "", "1.13\r44\r80\r");
    TPrintingDeviceDetectorFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    frame.DetectIfNeeded();
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    EXPECT_EQ(frame.PrinterType->currentIndex(), 10);
    EXPECT_EQ(frame.CharsPerLine, 44);
    EXPECT_EQ(frame.PaperKind, 2);
    EXPECT_TRUE(frame.Detected);
    frame.DetectIfNeeded();
    // One from the detection and one from the second call, which compares the name and stops
    // there.
    EXPECT_EQ(Requests("#v"), 2) << "a second call asks the name only";
    EXPECT_EQ(Requests("3$i"), 1);

    // The same device in the online list, then a device the online list has no entry for.
    Emu.clearTranscript();
    frame.SetOnlineDevices(true);
    frame.ButtonRead->click();
    EXPECT_EQ(frame.PrinterType->currentIndex(), 2);
    // This name does not settle the kind, so the mechanism is read and gives kind 7, for which the
    // online list has no entry.
    Device("X/1", "LT281/1", "");
    frame.ButtonRead->click();
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Kind, TMessageKind::Error);
    EXPECT_EQ(Boxes.Requests()[0].Text,
              "Nieznany typ mechanizmu drukującego!\nProszę wprowadzić samodzielnie!");
    EXPECT_EQ(frame.PrinterType->currentIndex(), 2) << "the entry stays";
    EXPECT_EQ(frame.CharsPerLine, 44);
    EXPECT_EQ(frame.MechanismKind, 7) << "the kind found";
    EXPECT_TRUE(frame.Detected);
    // The EIDER detection before it got by with the name, so the single read belongs to the second
    // device.
    EXPECT_EQ(Requests("1$v"), 1);

    frame.SetOnlineDevices(false);
    frame.ButtonRead->click();
    EXPECT_EQ(frame.PrinterType->currentIndex(), 6);
    // Detection found 7 as before; applying entry 6 of the standard list replaces it with that
    // entry's own kind.
    EXPECT_EQ(frame.MechanismKind, 6) << "the entry's kind once applied";
}

// Two devices of different widths, one after the other on the same port: the second is detected anew (its
// width and its Windows texts), not taken for the first; the same device again asks its name only.
TEST_P(PrintingDeviceDetectorOnEmulator, AnotherDeviceOnThePortIsDetectedAnew)
{
    Device("EIDER II ONLINE/1", "", "1.13\r44\r80\r");
    TPrintingDeviceDetectorFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    frame.DetectIfNeeded();
    EXPECT_EQ(frame.CharsPerLine, 44);
    EXPECT_FALSE(frame.WindowsTexts);
    const int eiderChars = frame.CharsPerLine;

    Emu.clearTranscript();
    // The EIDER's 44 and 80 are still stored in the emulator, so entry 11 has to come from the new
    // name.
    Device("TOWHEE/1.0", "", "");
    frame.DetectIfNeeded();
    EXPECT_EQ(frame.PrinterType->currentIndex(), 11);
    EXPECT_TRUE(frame.WindowsTexts) << "the second device's texts";
    EXPECT_NE(frame.CharsPerLine, eiderChars) << "the second device's width";
    EXPECT_EQ(Requests("#v"), 2) << "the name that told, then the detection's own";

    Emu.clearTranscript();
    frame.DetectIfNeeded();
    EXPECT_EQ(Requests("#v"), 1);
    EXPECT_TRUE(frame.WindowsTexts);

    // Back to the first device: its width again.
    Device("EIDER II ONLINE/1", "", "1.13\r44\r80\r");
    frame.DetectIfNeeded();
    EXPECT_EQ(frame.CharsPerLine, 44);
    EXPECT_FALSE(frame.WindowsTexts);
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    frame.SetCommunicationObject(nullptr);
}

// A link that opens another port forgets the detection.
TEST_P(PrintingDeviceDetectorOnEmulator, AnotherPortForgetsTheDetection)
{
    Device("EIDER II ONLINE/1", "", "1.13\r44\r80\r");
    TPrintingDeviceDetectorFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    frame.DetectIfNeeded();
    ASSERT_TRUE(frame.Detected);
    DeviceEmulator other{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    other.setStrict(false);
    // Same name and version as the first device but 64 characters, so asking the name could not
    // tell the two apart; the change of link has to.
    other.withState([](EmulatorState &S) {
        S.deviceName = "EIDER II ONLINE";
        S.deviceVersion = "1";
        S.values.insert("deviceinfo 3$i", "1.13\r64\r57\r");
    });
    TLinkOnEmulator second(other, GetParam());
    ASSERT_TRUE(second.Connected);
    frame.SetCommunicationObject(second.Link.get());
    frame.DetectIfNeeded();
    other.waitForIdle();
    EXPECT_EQ(frame.CharsPerLine, 64) << "detected on the other device, whose name is the same";
    // The second link is declared after the frame and is destroyed before it, so the frame must
    // let go of it here.
    frame.SetCommunicationObject(nullptr);
}

TEST_P(PrintingDeviceDetectorOnEmulator, TowheeTakesWindowsTexts)
{
    Device("TOWHEE/1.0", "", "");
    TPrintingDeviceDetectorFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    frame.ButtonRead->click();
    EXPECT_TRUE(frame.WindowsTexts);
    EXPECT_EQ(frame.PrinterType->currentIndex(), 11);
    // SMEW has no online entry, so this detection ends in the message, and the flag must be
    // cleared even then.
    Device("SMEW/1.0", "", "");
    frame.SetOnlineDevices(true);
    frame.ButtonRead->click();
    EXPECT_FALSE(frame.WindowsTexts) << "cleared by every detection";
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text,
              "Nieznany typ mechanizmu drukującego!\nProszę wprowadzić samodzielnie!");
}

INSTANTIATE_TEST_SUITE_P(Channels, PrintingDeviceDetectorOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
