// The device detector: the table offered with and without the graphics filter, the captions, the graphic
// limits of the choice, the detection steps by model, version and paper width, and a detection on the
// emulator over TCP and the pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameDeviceDetector.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Maps devices back to their indices in DeviceTable by comparing names. The result keeps the order
// of Rows. A name not found in the table adds nothing, and a name the table held twice would add
// both indices.
QList<int> DetectorRows(const QList<TDevice> &Rows)
{
    QList<int> out;
    for (const TDevice &row : Rows)
        for (int i = 0; i < DeviceTableSize; ++i)
            if (DeviceTable()[i].Name == row.Name)
                out.append(i);
    return out;
}

// Wraps the one device in a list to reuse DetectorRows, takes the first index found, and gives -1
// when the name is not in the table.
int DetectorRow(const TDevice &Row)
{
    return DetectorRows({Row}).value(0, -1);
}

// Builds a whole printout-state answer between ESC P and ESC \, with fields ended by carriage
// returns. The paper width is the third field, after "1.13" and "48"; the other fields stay the
// same in all cases.
QByteArray DetectorPrintoutState(const QByteArray &Width)
{
    return "\x1bP3$I1.13\r48\r" + Width + "\r0\r1\r1\r\x1b\\";
}

TEST(DeviceDetectorTable, ListsCaptionsAndLimits)
{
    int online = 0, extra = 0;
    for (int i = 0; i < DeviceTableSize; ++i) {
        online += DeviceTable()[i].Online;
        extra += DeviceTable()[i].Extra;
        // The online rows must be the tail of the table, from row 20 on. With the 10 counted
        // below, that makes 30 rows, which the unfiltered list must offer too.
        EXPECT_EQ(DeviceTable()[i].Online, i >= 20) << i;
    }
    EXPECT_EQ(online, 10);
    EXPECT_EQ(extra, 3);

    TDeviceDetectorFrame frame;
    int changes = 0;
    // The handler is attached after construction, so the choice of row 24 made by the constructor
    // is not in the count.
    frame.OnDeviceChange = [&](QObject *) { ++changes; };
    ASSERT_EQ(frame.DeviceType->count(), 30);
    EXPECT_EQ(frame.DeviceType->currentIndex(), 24);
    EXPECT_EQ(frame.DeviceType->currentText(), "DUNLIN [papier 80 mm]");
    EXPECT_EQ(frame.MaxGraphicIndex(), 1023);
    EXPECT_EQ(frame.MaxGraphicWidth(), 576);
    EXPECT_EQ(frame.MaxGraphicHeight(), 256);
    EXPECT_EQ(frame.height(), 52);
    EXPECT_EQ(frame.ButtonRead->text(), "Wykryj");

    frame.DeviceType->setCurrentIndex(0);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it by hand. The single change counted next shows that setting the index did not notify
    // as well.
    emit frame.DeviceType->activated(0);
    EXPECT_EQ(changes, 1) << "once per choice";
    // A row without graphics gives -1 as the highest index and zero for both sizes, while row 24
    // above gives 1023.
    EXPECT_EQ(frame.MaxGraphicIndex(), -1) << "OUZEL";
    EXPECT_EQ(frame.MaxGraphicWidth(), 0);
    EXPECT_EQ(frame.MaxGraphicHeight(), 0);

    // The filter refills the list without rows 0 to 7, leaving 30 - 8 = 22. OUZEL is gone, so the
    // choice falls back to row 24, now at position 24 - 8 = 16, and that counts as a second
    // change.
    frame.SetOnlyWithGraphics(true);
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(frame.DeviceType->count(), 22);
    EXPECT_EQ(DetectorRow(frame.Devices.front()), 8);
    EXPECT_EQ(frame.DeviceType->currentIndex(), 16);
    EXPECT_EQ(DetectorRow(frame.Device), 24);
    // A list position is the table row minus 8 here, so this is row 20. With the filter on, the
    // caption also carries the graphic size and the number of graphics.
    EXPECT_EQ(frame.DeviceType->itemText(20 - 8), "EIDER ONLINE [papier 80 mm] (576 x 256 - 1024  grafiki)");
    EXPECT_EQ(frame.DeviceType->itemText(9 - 8), "SKUA E (384 x 200 - 10  grafik)");
}

TEST(DeviceDetectorSteps, ModelVersionAndPaper)
{
    const QList<TDevice> all = DeviceList(false).Devices;
    const QList<TDevice> graphics = DeviceList(true).Devices;
    QString model, version;

    // The model is turned to upper case, loses the maker's name in front, and ends at the slash;
    // the rest, up to the closing ESC \, is the version.
    DetectionTexts("\x1bP#Rquelmar eider online/1.00\x1b\\", model, version);
    EXPECT_EQ(model, "EIDER ONLINE");
    EXPECT_EQ(version, "1.00");
    TDetectionStep step = DetectByVersion(all, model, version);
    // Two rows still fit the model and version, and they differ in paper width, so a second
    // question to the device is needed.
    ASSERT_EQ(step.Outcome, TDetectionStep::AskPrintoutState);
    EXPECT_EQ(DetectorRows(step.Candidates), (QList<int>{20, 21})) << "not row 22";
    // The chosen row is read only when the outcome is Choose; otherwise -1 stands for no row, as
    // for width 70, which neither candidate has.
    for (const auto &[width, row] : {std::pair{"80", 20}, {"57", 21}, {"70", -1}}) {
        const TDetectionStep paper = DetectByPrintoutState(step.Candidates, DetectorPrintoutState(width));
        EXPECT_EQ(paper.Outcome == TDetectionStep::Choose ? DetectorRow(paper.Chosen) : -1, row) << width;
    }

    step = DetectByVersion(all, "EIDER", "2.03");
    ASSERT_EQ(step.Outcome, TDetectionStep::AskPrintoutState);
    // A plain "EIDER" also fits the longer ONLINE names. Rows that carry no version stay whatever
    // version is reported, so 20 to 23 remain beside 13 and 14.
    EXPECT_EQ(DetectorRows(step.Candidates), (QList<int>{13, 14, 20, 21, 22, 23}));
    const TDetectionStep eider = DetectByPrintoutState(step.Candidates, DetectorPrintoutState("80"));
    // Rows 13 and 20 both fit paper 80; the first candidate in table order wins.
    EXPECT_EQ(DetectorRow(eider.Chosen), 13);

    // A device that reports no version: an empty version occurs in no row's version, so only the rows
    // without one stay (not the first versioned row of the paper width).
    step = DetectByVersion(all, "EIDER", "");
    ASSERT_EQ(step.Outcome, TDetectionStep::AskPrintoutState);
    EXPECT_EQ(DetectorRows(step.Candidates), (QList<int>{20, 21, 22, 23}));
    step = DetectByVersion(all, "SKUA E", "");
    // One candidate is left, so it is chosen at once and no printout state is asked for.
    ASSERT_EQ(step.Outcome, TDetectionStep::Choose) << "row 17 (4.00) is left out";
    EXPECT_EQ(DetectorRow(step.Chosen), 9);

    step = DetectByVersion(all, "SKUA E", "3.00");
    ASSERT_EQ(step.Outcome, TDetectionStep::Choose);
    // Version 3.00 rules out row 17, which has 4.00, and row 9 stays because it has no version to
    // compare.
    EXPECT_EQ(DetectorRow(step.Chosen), 9);
    step = DetectByVersion(all, "SKUA E", "4.00");
    ASSERT_EQ(step.Outcome, TDetectionStep::AskPrintoutState);
    EXPECT_EQ(DetectorRows(step.Candidates), (QList<int>{9, 17}));
    // Rows 9 and 17 both fit version 4.00, but neither is for paper 80, so the second step can end
    // without a device too.
    EXPECT_EQ(DetectByPrintoutState(step.Candidates, DetectorPrintoutState("80")).Outcome,
              TDetectionStep::NotRecognised);

    EXPECT_EQ(DetectByVersion(graphics, "OUZEL", "").Outcome, TDetectionStep::NotRecognised)
        << "rows 0 to 7 are not offered with the filter";
    EXPECT_EQ(DetectByVersion(all, "", "").Outcome, TDetectionStep::NotRecognised) << "an empty model";
    // Without the "#R" mark both texts must not keep values from the call before; the empty model
    // then leads to NotRecognised, as checked just above.
    DetectionTexts("\x1bPQUELMAR QUELMAR PIPIT/9\x1b\\", model, version);
    EXPECT_EQ(model, "") << "no \"#R\": nothing matches";
    DetectionTexts("#RQUELMAR QUELMAR PIPIT/9", model, version);
    EXPECT_EQ(model, "QUELMAR PIPIT") << "the maker's name is removed once";
    // The hex escape ends at the "i", which is no hex digit, so the byte is 0xE9. It must pass
    // through unchanged while the letters after it become capitals.
    DetectionTexts("#R\xe9ider/1", model, version);
    EXPECT_EQ(model, QString::fromLatin1("\xe9IDER")) << "ASCII letters only";
    EXPECT_EQ(DeviceNotRecognisedText("EIDER ONLINE", "1.00"),
              QStringLiteral("Odczytane dane\r\n(urządzenie: EIDER ONLINE, wersja: 1.00)\r\nnie zostały "
                             "rozpoznane.\r\nProszę ręcznie wybrać urządzenie z listy."));
}

TEST(DeviceDetectorOnEmulator, DetectsByWidth)
{
    // The same course runs once over TCP and once over the pty, each pass with its own emulator,
    // link, frame and message list, so the counts start at zero.
    for (const bool tcp : {true, false}) {
        console::TScriptedMessageBoxes boxes;
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        TLinkOnEmulator on(emu, tcp);
        emu.withState([](EmulatorState &s) {
            s.deviceName = "QUELMAR EIDER ONLINE";
            // Only the fields are given here, without the ESC P frame. The third one, 57, decides
            // between rows 20 and 21.
            s.values["deviceinfo 3$i"] = "1.13\r48\r57\r0\r1\r1\r";
        });
        TDeviceDetectorFrame frame;
        frame.SetCommunicationObject(on.Link.get());
        int changes = 0;
        frame.OnDeviceChange = [&](QObject *) { ++changes; };
        frame.ButtonRead->click();
        EXPECT_EQ(DetectorRow(frame.Device), 21) << (tcp ? "tcp" : "pty");
        EXPECT_EQ(changes, 1);
        // The step counter must be back at zero when a detection ends, since the same frame is
        // asked to detect again below.
        EXPECT_EQ(frame.DetectionStep, 0);
        // First the version request, then the printout state, because the version alone leaves two
        // rows. The size is asserted before the entries are indexed.
        ASSERT_EQ(emu.transcript().size(), 2);
        EXPECT_EQ(emu.transcript()[0].request.data, "#v");
        EXPECT_EQ(emu.transcript()[1].request.data, "3$i");
        EXPECT_TRUE(boxes.Requests().isEmpty());

        emu.withState([](EmulatorState &s) {
            s.deviceName = "SKUA E";
            s.deviceVersion = "4.00";
        });
        frame.ButtonRead->click();
        // The paper is still 57 and fits neither row 9 nor row 17, so the detection ends in a
        // message and leaves the device and the change count alone.
        ASSERT_EQ(boxes.Requests().size(), 1);
        EXPECT_TRUE(boxes.Requests()[0].Text.contains("(urządzenie: SKUA E, wersja: 4.00)"));
        EXPECT_EQ(DetectorRow(frame.Device), 21) << "the choice stays";
        EXPECT_EQ(changes, 1);

        // No version in the answer: the row of the paper width among the rows without a version.
        emu.withState([](EmulatorState &s) {
            s.deviceName = "EIDER";
            s.deviceVersion = "";
            s.values["deviceinfo 3$i"] = "1.13\r48\r80\r0\r1\r1\r";
        });
        frame.ButtonRead->click();
        EXPECT_EQ(boxes.Requests().size(), 1) << "no new message";
        // An empty version leaves rows 20 to 23, and paper 80 picks the first of them, not the
        // versioned row 13.
        EXPECT_EQ(DetectorRow(frame.Device), 20);
    }
}

TEST(DeviceDetectorPicture, WithGraphics)
{
    TDeviceDetectorFrame frame;
    // The filter is set before the picture is taken so that it shows the longer captions with the
    // graphic sizes.
    frame.SetOnlyWithGraphics(true);
    EXPECT_TRUE(SaveFramePicture(frame, "console-frames", "device-detector"));
}

} // namespace
