// Device detection on serial ports: four pseudo-terminals, one device that answers only at the speed probed
// last.
#include "Communication.h"
#include "DetectorDialogs.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.Detector.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <QSerialPort>

using linktest::FourPorts;

class DetectorOnPorts : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(OneByOneAndParallel, DetectorOnPorts, ::testing::Values(1, 16),
                         [](const auto &info) { return info.param == 1 ? "Sequential" : "Parallel"; });

TEST_P(DetectorOnPorts, FoundOnTheFourthPortAtTheSpeedProbedLast)
{
    FourPorts setup(1); // the first and third port silent, the second answering garbage
    TCommunication link;
    RecordingDetectorDialogs dialogs;
    TFiscalPrinterDetector detector(&link, &dialogs);
    detector.SetMaxParallelProbes(GetParam());
    detector.Ports() = setup.ports;
    // Probed from the last entry: 9600, then 57600, then 115 200.
    detector.Speeds() = {QStringLiteral("115 200"), QStringLiteral("57600"), QStringLiteral("9600")};

    ASSERT_TRUE(detector.Execute());
    EXPECT_EQ(detector.Port(), setup.ports[3]);
    EXPECT_EQ(detector.Speed(), QStringLiteral("115 200"));
    EXPECT_EQ(dialogs.Updates.size(), 12);
    EXPECT_EQ(dialogs.Updates.last().Info,
              QStringLiteral("Protokół QUELMAR (%1, 115 200)...").arg(setup.ports[3]));
    EXPECT_EQ(dialogs.Updates.last().Pos, 12);
    EXPECT_FALSE(dialogs.Open);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.ConfigString(),
              TFiscalPrinterDetector::SerialProbeConfig(setup.ports[3], QStringLiteral("115 200")));

    // Every port was probed one speed after another, in scan order; the device got one DLE at each wrong
    // speed and the three probes at the right one.
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        QList<int> speeds;
        QList<QByteArray> keys;
        for (const auto &e : setup.devices[p]->transcript()) {
            speeds.append(e.speed);
            keys.append(e.request.key());
        }
        EXPECT_TRUE(std::is_sorted(speeds.begin(), speeds.end()));
        if (p == 3) {
            EXPECT_EQ(keys, (QList<QByteArray>{"DLE", "DLE", "DLE", "50$i", "#v"}));
            EXPECT_EQ(speeds, (QList<int>{9600, 57600, 115200, 115200, 115200}));
        } else {
            EXPECT_EQ(keys, (QList<QByteArray>{"DLE", "DLE", "DLE"}));
        }
    }
}

TEST_P(DetectorOnPorts, APortInUseFailsOnlyItsCandidate)
{
    FourPorts setup(1); // the first and third port silent, the second answering garbage
    // Another program holds the third port.
    QSerialPort other;
    other.setPortName(setup.ports[2]);
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));

    TCommunication link;
    TFiscalPrinterDetector detector(&link);
    detector.SetMaxParallelProbes(GetParam());
    detector.Ports() = setup.ports;
    detector.Speeds() = {QStringLiteral("115200")};
    ASSERT_TRUE(detector.Execute());
    EXPECT_EQ(detector.Port(), setup.ports[3]);
    EXPECT_TRUE(setup.devices[2]->transcript().isEmpty());
}
