// The fiscalization writer and its wait against the device emulator.
#include "Common.Conversions.h"
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Fiscalization.Writer.h"
#include "FiscalizationSample.h"

#include <QElapsedTimer>

namespace {

// Gives the keys after the first occurrence of key. If key is missing, indexOf returns -1 and the
// whole list comes back, so a comparison with the expected tail still fails visibly.
QList<QByteArray> keysAfter(const QList<QByteArray> &keys, const QByteArray &key)
{
    return keys.mid(keys.indexOf(key) + 1);
}

class FiscalizationWriter : public EmulatorLinkTest {
protected:
    QList<QByteArray> allKeys() const
    {
        // Wait before reading, so that the list isn't taken while the emulator is still at work on
        // the last request.
        emu.waitForIdle();
        return emu.requestKeys();
    }
};

} // namespace

TEST_F(FiscalizationWriter, DeviceCompletesAfterThreeStatusRounds)
{
    // Matches the three ENQ expected below: the fiscal flag appears on the third round.
    emu.withState([](EmulatorState &s) { s.fiscalizationRounds = 3; });
    const TFiscalizationData data = SampleFiscalization(TCreatorMode::Fiscalization);
    TFiscalPrinterFiscalizationWriter writer(&link, data);
    QList<int> positions;
    ASSERT_TRUE(writer.Execute([&](int min, int max, int pos) {
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, 100);
        positions.append(pos);
    }));
    EXPECT_FALSE(writer.Cancelled());
    EXPECT_TRUE(emu.state().fiscal);
    // No error-mode command: the packet goes first, then the status rounds until the fiscal flag shows.
    const QList<QByteArray> keys = allKeys();
    // The start of the packet follows from the sample data: 1 fiscalization, 0 general, 2 mobile,
    // 2 leased, 0 continuous numbering.
    EXPECT_EQ(keys, (QList<QByteArray>{"1;0;2;2;0@f", "ENQ", "ENQ", "ENQ"}));
    // Four reports of -1, one more than the status rounds. The value lies outside 0 to 100, so a
    // progress display must accept a position that is no percentage.
    EXPECT_EQ(positions, QList<int>(4, -1));
    // Texts in the link's code page (Mazovia here), the first "Ł" of the identifier as UTF-8.
    EXPECT_EQ(frameData().first(),
              GetFiscalizationPacket(data, [](const QString &t) { return TConverter::WinToMazovia(t); }));
    EXPECT_TRUE(frameData().first().contains(QByteArray("\r\xC5\x81-01\r")));
}

TEST_F(FiscalizationWriter, TrainingEndsOnLastCommandOK)
{
    TFiscalPrinterFiscalizationWriter writer(&link, SampleFiscalization(TCreatorMode::Training));
    ASSERT_TRUE(writer.Execute());
    EXPECT_FALSE(emu.state().fiscal);
    // One status round is enough in training, although the fiscal flag stays off.
    EXPECT_EQ(allKeys(), (QList<QByteArray>{"0;0;2;2;0@f", "ENQ"}));
}

TEST_F(FiscalizationWriter, CancelledWaitReturnsFalse)
{
    // Far more rounds than the test runs, so the wait can't end by itself before it is cancelled.
    emu.withState([](EmulatorState &s) { s.fiscalizationRounds = 1000000; });
    TFiscalPrinterFiscalizationWriter writer(&link, SampleFiscalization(TCreatorMode::Fiscalization));
    int rounds = 0;
    EXPECT_FALSE(writer.Execute([&](int, int, int) {
        if (++rounds == 3)
            writer.SetCancelled(true);
    }));
    EXPECT_TRUE(writer.Cancelled());
    // The third report comes before the third ENQ, so cancelling there leaves two rounds sent.
    EXPECT_EQ(countOf(allKeys(), "ENQ"), 2);

    // A new run clears the flag.
    emu.withState([](EmulatorState &s) {
        // The device state is put back as well, so that the second run has to wait for its own two
        // rounds.
        s.fiscal = false;
        s.fiscalizationRounds = 2;
    });
    EXPECT_TRUE(writer.Execute());
    EXPECT_FALSE(writer.Cancelled());
}

TEST_F(FiscalizationWriter, BusyDeviceAnsweringOnlyDLEIsWaitedFor)
{
    // ENQ stays unanswered for longer than the silence limit, but DLE shows the device is there.
    emu.withState([](EmulatorState &s) { s.fiscalizationRounds = 1; });
    emu.addFault(EmulatorFault::silence("ENQ", 10));
    TFiscalPrinterFiscalizationWriter writer(&link, SampleFiscalization(TCreatorMode::Fiscalization));
    // Ten silent ENQ add up to 10 x 250 = 2500 ms, well over this limit. The run succeeds only if
    // an answered DLE restarts the measuring of silence.
    writer.SetSilenceLimit(1000);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(writer.Execute());
    EXPECT_GT(clock.elapsed(), 2000) << "ten unanswered ENQ of 250 ms each";
    QList<QByteArray> expected;
    for (int i = 0; i < 10; ++i)
        expected << "ENQ"
                 << "DLE";
    // The eleventh ENQ is answered and, with one round set, completes the fiscalization.
    expected << "ENQ";
    EXPECT_EQ(keysAfter(allKeys(), "1;0;2;2;0@f"), expected);
}

TEST_F(FiscalizationWriter, SilentDeviceEndsWithAnErrorAfterTheLimit)
{
    // No count is given, unlike the ten in the previous test, so both requests stay unanswered
    // until the end.
    emu.addFault(EmulatorFault::silence("ENQ"));
    emu.addFault(EmulatorFault::silence("DLE"));
    TFiscalPrinterFiscalizationWriter writer(&link, SampleFiscalization(TCreatorMode::Fiscalization));
    writer.SetSilenceLimit(1200);
    QElapsedTimer clock;
    clock.start();
    // Caught by hand, because the message is examined too; FAIL leaves the test when nothing is
    // thrown.
    try {
        writer.Execute();
        FAIL() << "no error";
    } catch (const ECanNotReadFromDevice &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("<ENQ>"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(rstrFiscalizationCommandAlreadySent));
    }
    EXPECT_GE(clock.elapsed(), 1200);
    // Silence must not lead to a second fiscalization command: the packet goes out once.
    EXPECT_EQ(countOf(allKeys(), "1;0;2;2;0@f"), 1);
}

TEST_F(FiscalizationWriter, DeviceErrorWhileWaitingIsRaised)
{
    emu.addFault(EmulatorFault::deviceError("@f", 1095, 1));
    TFiscalPrinterFiscalizationWriter writer(&link, SampleFiscalization(TCreatorMode::Fiscalization));
    try {
        writer.Execute();
        FAIL() << "no error";
    } catch (const EFiscalPrinterError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Błąd fiskalizacji (1095)")));
    }
    // The error shows on the first status round, after which #n is sent before the exception
    // reaches the caller.
    EXPECT_EQ(allKeys(), (QList<QByteArray>{"1;0;2;2;0@f", "ENQ", "#n"}));
}

TEST_F(FiscalizationWriter, MissingChoiceSendsNothing)
{
    TFiscalizationData data = SampleFiscalization(TCreatorMode::Fiscalization);
    data.DeviceCategory = TDeviceCategory::UnknownCategory;
    TFiscalPrinterFiscalizationWriter writer(&link, data);
    EXPECT_THROW(writer.Execute(), EInvalidDeviceCategory);
    // The packet is built and refused before anything goes over the link.
    EXPECT_TRUE(allKeys().isEmpty());

    // A missing link is accepted by the constructor and reported by Execute.
    TFiscalPrinterFiscalizationWriter unlinked(nullptr, SampleFiscalization(TCreatorMode::Training));
    EXPECT_THROW(unlinked.Execute(), ECommunicationObjectNotAssigned);
}
