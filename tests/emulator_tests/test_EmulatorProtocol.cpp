// The emulator's own framing, check and command splitting: if these were wrong, every end-to-end test would
// agree with a wrong program.
#include "Emulator.Protocol.h"

#include <gtest/gtest.h>

using namespace emulator;

TEST(EmulatorProtocol, FramesWithUpperCaseXorCheckFrom255)
{
    EXPECT_EQ(frame("#v"), QByteArray::fromHex("1B50237641411B5C"));
    EXPECT_EQ(checkCharacters(""), "FF");
    EXPECT_EQ(checkCharacters("50$i"), "B7");
    // 0xFF ^ 0xF0 = 0x0F: a leading zero digit, upper case.
    EXPECT_EQ(checkCharacters("\xF0"), "0F");
    EXPECT_EQ(frame("#R", false), QByteArray("\x1bP#R\x1b\\"));
}

TEST(EmulatorProtocol, TellsCheckedUncheckedAndWronglyCheckedPackets)
{
    struct Case {
        QByteArray payload;
        QByteArray data;
        CheckState check;
    } cases[] = {
        {"#vAA", "#v", CheckState::Good},
        {"#vaa", "#v", CheckState::Good}, // lower-case digits are still the right check
        {"#vAB", "#v", CheckState::Bad},
        {"#v", "#v", CheckState::None},
        {"23#s", "23#s", CheckState::None},
        {"FF", "", CheckState::Good},
        {"A", "A", CheckState::None},
    };
    for (const Case &c : cases) {
        const FramePayload p = splitCheck(c.payload);
        EXPECT_EQ(p.data, c.data) << c.payload.constData();
        EXPECT_EQ(p.check, c.check) << c.payload.constData();
    }
}

TEST(EmulatorProtocol, SplitsParametersCommandAndRest)
{
    struct Case {
        QByteArray data, params, command, rest;
    } cases[] = {
        {"50$i", "50", "$i", ""},
        {"#v", "", "#v", ""},
        {"1;25;01;02#r", "1;25;01;02", "#r", ""},
        {"10;0;0^f0/0/0/0/\r", "10;0;0", "^f", "0/0/0/0/\r"},
        {"0@PMI1/0/0/128/", "0", "@PMI", "1/0/0/128/"},
        {"2?EPAR", "2", "?EPAR", ""},
        {"12;34", "12;34", "", ""},
    };
    for (const Case &c : cases) {
        const CommandParts p = splitCommand(c.data);
        EXPECT_EQ(p.params, c.params) << c.data.constData();
        EXPECT_EQ(p.command, c.command) << c.data.constData();
        EXPECT_EQ(p.rest, c.rest) << c.data.constData();
    }
}

// Protocol 2: STX, CR (or none), the text, the XOR of every byte from STX on starting from 0, ETX.
TEST(EmulatorProtocol, StxFramesWithXorCheckFromZeroOverTheirStart)
{
    // 02 ^ 0D ^ '#' ^ 'v' = 5A; without the CR 02 ^ '#' ^ 'v' = 57.
    EXPECT_EQ(stxFrame("#v"), QByteArray("\x02\r#v5A\x03"));
    EXPECT_EQ(stxFrame("#v", true, false), QByteArray("\x02#v57\x03"));
    EXPECT_EQ(stxFrame("#R", false), QByteArray("\x02\r#R\x03"));
    // A leading zero digit: 02 ^ 0D ^ 0F = 00.
    EXPECT_EQ(stxCheckCharacters(QByteArray("\x02\r\x0f")), "00");

    struct Case {
        QByteArray frame;
        QByteArray data;
        CheckState check;
        bool withCR;
    } cases[] = {
        {"\x02\r#v5A\x03", "#v", CheckState::Good, true},
        {"\x02\r#v5a\x03", "#v", CheckState::Good, true}, // lower-case digits are still the right check
        {"\x02#v57\x03", "#v", CheckState::Good, false},
        {"\x02\r#v57\x03", "#v", CheckState::Bad, true}, // the check of the frame without its CR
        {"\x02#v5A\x03", "#v", CheckState::Bad, false},
        // The native check (from 0xFF, without the frame's start) is wrong here.
        {"\x02\r#vAA\x03", "#v", CheckState::Bad, true},
        {"\x02\r23#s\x03", "23#s", CheckState::None, true},
        {"\x02\r\x03", "", CheckState::None, true},
    };
    for (const Case &c : cases) {
        const StxPayload p = splitStxFrame(c.frame);
        EXPECT_EQ(p.data, c.data) << c.frame.toHex(' ').constData();
        EXPECT_EQ(p.check, c.check) << c.frame.toHex(' ').constData();
        EXPECT_EQ(p.withCR, c.withCR) << c.frame.toHex(' ').constData();
    }
}
