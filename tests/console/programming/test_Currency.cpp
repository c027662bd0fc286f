// The currency frames: the rate sent with "." under either locale, the rate checks of the change and the
// print mode, the moments in the packets and the read-back of a rate on the device emulator.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FrameCurrency.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Builds with a fixed clock; the message of a refused rate, else the packet.
QByteArray CurrencyBuild(const FrameSpec &Spec, TFrameState S, const QDateTime &Now = {},
                         QString *Refused = nullptr)
{
    // Today is taken from Now so the two agree. With the default argument both are null, which
    // suits packets whose moment, if they carry one, comes from the frame's state.
    TBuildContext c;
    c.Now = Now;
    c.Today = Now.date();
    try {
        const TPackets packets = BuildPackets(Spec, S, c);
        // Any count other than one packet turns into "?", which no expectation uses, so a split or
        // missing packet cannot pass as the empty array that stands for a refusal.
        return packets.size() == 1 ? packets[0] : QByteArray("?");
    } catch (const EInvalidExchangeRate &e) {
        // Refused is written only on a refusal, so callers declare a fresh string for each build
        // they expect to fail.
        if (Refused)
            *Refused = e.Message();
        EXPECT_EQ(e.Control(), "ExchangeRate");
        return {};
    }
}

TEST(CurrencyPackets, TheRateGoesOutWithADotUnderEitherLocale)
{
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        EXPECT_EQ(CurrencyBuild(TExchangeRateFrameSpec, InitialState(TExchangeRateFrameSpec)), "&cEUR\r4.43/")
            << locale;
        // A decimal comma typed by the user is accepted, but the packet still carries a dot, so
        // "4,43" and the initial rate give the same bytes.
        TFrameState rate = InitialState(TExchangeRateFrameSpec);
        rate["ExchangeRate"].Text = "4,43";
        EXPECT_EQ(CurrencyBuild(TExchangeRateFrameSpec, rate), "&cEUR\r4.43/") << locale;

        TFrameState change = InitialState(TCurrencyChangeFrameSpec);
        // The initial moment of this frame comes from the build clock, so it is pinned here to
        // keep the expected packet constant.
        change["DateAndTime"].Date = EncodeDateTime(QDate(2025, 7, 1), QTime(0, 0));
        EXPECT_EQ(CurrencyBuild(TCurrencyChangeFrameSpec, change), "1^b25/07/01/00/00/EUR\r4.00/") << locale;
        change["ExchangeRate"].Text = "4.5";
        EXPECT_EQ(CurrencyBuild(TCurrencyChangeFrameSpec, change), "1^b25/07/01/00/00/EUR\r4.5/") << locale;
        {
            // The hour the local clock skips in spring goes out as set.
            progtest::TWarsawZone zone;
            // In Warsaw the clocks go from 02:00 to 03:00 on that day, so 02:30 does not exist
            // locally. Passing the moment through a local time conversion would shift it, while
            // the packet must still say 02/30.
            change["DateAndTime"].Date = EncodeDateTime(QDate(2024, 3, 31), QTime(2, 30));
            EXPECT_EQ(CurrencyBuild(TCurrencyChangeFrameSpec, change), "1^b24/03/31/02/30/EUR\r4.5/")
                << locale;
            change["DateAndTime"].Date = EncodeDateTime(QDate(2025, 7, 1), QTime(0, 0));
        }
        // The refusal quotes the text as typed. The print mode frame further down uses a fixed
        // message without the quoted text.
        change["ExchangeRate"].Text = "abc";
        QString refused;
        EXPECT_EQ(CurrencyBuild(TCurrencyChangeFrameSpec, change, {}, &refused), QByteArray());
        EXPECT_EQ(refused, QStringLiteral("Błędna wartość kursu \"abc\".")) << locale;
    }
}

// A rate is digits with at most one separator: what a number reader takes besides never goes out.
TEST(CurrencyPackets, ARateIsDigitsWithOneSeparator)
{
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        double value = 0;
        // Spaces around the number are dropped and a separator may stand first or last, so ".5"
        // and "5." pass. A lone "." has no digit and is refused below, as is a space inside the
        // number.
        for (const QByteArray good : {"4", "4.5", "4,5", " 4.50 ", ".5", "5."})
            EXPECT_TRUE(ReadExchangeRate(good, value)) << good.constData();
        // The value is looked at only after a successful read, and 4.25 is exact in binary, so
        // comparing with == is sound here.
        EXPECT_TRUE(ReadExchangeRate("4,25", value) && value == 4.25);
        for (const QByteArray bad :
             {"nan", "inf", "1e3", "-4", "+4", "4.5.1", "4,5.1", "1 000", ".", "0x10", ""})
            EXPECT_FALSE(ReadExchangeRate(bad, value)) << bad.constData() << " " << locale;
        // The same refusals are repeated through each frame that sends a rate, to show that the
        // frame applies the check and not just the reader function. The clock is fixed because the
        // print mode puts the moment in its packet.
        for (const FrameSpec *spec :
             {&TExchangeRateFrameSpec, &TCurrencyChangeFrameSpec, &TCurrencyExchangeRatePrintModeFrameSpec})
            for (const QByteArray bad : {"nan", "inf", "1e3"}) {
                TFrameState s = InitialState(*spec);
                s["ExchangeRate"].Text = bad;
                EXPECT_EQ(CurrencyBuild(*spec, s, QDateTime(QDate(2025, 2, 3), QTime(9, 5))), QByteArray())
                    << spec->FrameClass << " " << bad.constData();
            }
    }
}

TEST(CurrencyPackets, ThePrintModeChecksTheRateInEveryModeAndSendsTheMomentOfBuilding)
{
    // The 30 seconds must not show up. The parts are sent without leading zeros, 25/2/3/9/5,
    // unlike the two-digit parts of the currency change packet.
    const QDateTime moment(QDate(2025, 2, 3), QTime(9, 5, 30));
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        TFrameState s = InitialState(TCurrencyExchangeRatePrintModeFrameSpec);
        EXPECT_TRUE(s.Enabled("ExchangeRate"));
        EXPECT_EQ(CurrencyBuild(TCurrencyExchangeRatePrintModeFrameSpec, s, moment),
                  "0;3^b25/2/3/9/5/EUR\r4.4504/");
        // Mode 0 disables the rate and the currency name, yet both are still sent, so the rate is
        // still checked in the loop below.
        progtest::Choose(TCurrencyExchangeRatePrintModeFrameSpec, s, "CurrencyExchangeRatePrintMode", 0);
        EXPECT_FALSE(s.Enabled("ExchangeRate"));
        EXPECT_FALSE(s.Enabled("CurrencyName"));
        EXPECT_EQ(CurrencyBuild(TCurrencyExchangeRatePrintModeFrameSpec, s, moment),
                  "0;0^b25/2/3/9/5/EUR\r4.4504/")
            << locale;
        // "0" and "0,0" are well-formed numbers, but this frame refuses a zero rate as well as
        // text that is no number.
        for (const QByteArray bad : {"0", "x", "0,0", ""}) {
            s["ExchangeRate"].Text = bad;
            QString refused;
            EXPECT_EQ(CurrencyBuild(TCurrencyExchangeRatePrintModeFrameSpec, s, moment, &refused),
                      QByteArray())
                << bad.constData() << " " << locale;
            EXPECT_EQ(refused, QStringLiteral("Błędna wartość kursu"));
        }
    }
}

TEST(CurrencyPackets, TheChangeStartsAtTheMomentOfCreation)
{
    // The clock is shared by everything that builds a state, so it is put back right after
    // InitialState and before the checks.
    SetBuildClock([] { return QDateTime(QDate(2026, 5, 4), QTime(13, 14, 15)); });
    const TFrameState s = InitialState(TCurrencyChangeFrameSpec);
    SetBuildClock(nullptr);
    // The seconds are cut off: 13:14:15 becomes 13:14.
    EXPECT_EQ(s["DateAndTime"].Date, EncodeDateTime(QDate(2026, 5, 4), QTime(13, 14)));
    // No Now is passed, so the moment in the packet can only come from the state.
    EXPECT_EQ(CurrencyBuild(TCurrencyChangeFrameSpec, s), "1^b26/05/04/13/14/EUR\r4.00/");
}

// The parameter picks the link: true for TCP, false for the pseudo-terminal. Emu is declared
// before On because the link is made from it and must be destroyed first.
class CurrencyOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(CurrencyOnEmulator, ARateThatIsNoDecimalNeverGoesOut)
{
    ASSERT_TRUE(On.Connected);
    std::unique_ptr<TBasicFrame> writer(CreateSpecFrame(TExchangeRateFrameSpec, nullptr));
    writer->SetCommunicationObject(On.Link.get());
    auto *send = writer->findChild<QPushButton *>("ButtonSend");
    ASSERT_TRUE(send);
    for (const char *bad : {"nan", "inf", "1e3"}) {
        TFrameState s = SpecCoreOf(writer.get())->State();
        s["ExchangeRate"].Text = bad;
        SpecCoreOf(writer.get())->SetState(s);
        // The button is clicked instead of calling Execute, so the refusal arrives the way a user
        // sees it, as a message box.
        send->click();
        ASSERT_FALSE(Boxes.Requests().isEmpty());
        EXPECT_EQ(Boxes.Requests().back().Text, QStringLiteral("Błędna wartość kursu \"%1\".").arg(bad));
    }
    // Without this wait a packet still on its way could be missing from the transcript and the
    // check below would pass too early.
    Emu.waitForIdle();
    // "&c" opens the rate packet, as in "&cEUR\r4.43/", so no request may contain it.
    for (const auto &entry : Emu.transcript())
        EXPECT_FALSE(entry.request.data.contains("&c")) << entry.request.data.constData();
    writer->SetCommunicationObject(nullptr);
}

TEST_P(CurrencyOnEmulator, TheRateProgrammedReadsBack)
{
    ASSERT_TRUE(On.Connected);
    std::unique_ptr<TBasicFrame> writer(CreateSpecFrame(TExchangeRateFrameSpec, nullptr));
    writer->SetCommunicationObject(On.Link.get());
    writer->Execute();
    writer->SetCommunicationObject(nullptr);
    // The request must have arrived and been handled before the reader asks, otherwise it could
    // get the rate from before the programming.
    ASSERT_TRUE(Emu.waitForRequests(1));
    Emu.waitForIdle();

    // A separate frame does the reading, so the rate it shows cannot be left over from the
    // writer's state.
    std::unique_ptr<TBasicFrame> reader(CreateSpecFrame(TReadExchangeRateFrameSpec, nullptr));
    reader->SetCommunicationObject(On.Link.get());
    reader->Execute();
    EXPECT_EQ(SpecCoreOf(reader.get())->State().Text("ExchangeRate"), "4.43");

    // A currency the device does not know: an empty rate.
    TFrameState s = SpecCoreOf(reader.get())->State();
    // The state still holds 4.43 from the first read, so the empty text expected below shows that
    // the answer replaced it.
    s["CurrencyName"].Text = "USD";
    SpecCoreOf(reader.get())->SetState(s);
    reader->Execute();
    EXPECT_EQ(SpecCoreOf(reader.get())->State().Text("ExchangeRate"), "");
    reader->SetCommunicationObject(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Links, CurrencyOnEmulator, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &Info) {
                             return Info.param ? "Tcp" : "Pty";
                         });

} // namespace
