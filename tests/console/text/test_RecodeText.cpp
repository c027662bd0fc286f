// Recoding between Windows-1250 and the device code pages, checked against the Mazovia table's rows and
// against the system's iconv for ISO-8859-2 and CP852.
#include "StdUtils.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// The byte iconv makes of one Windows-1250 byte, or none when it fails.
std::optional<unsigned char> Iconv(unsigned char byte, const char *to)
{
    iconv_t cd = iconv_open(to, "CP1250");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char *pin = in;
    char *pout = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || sizeof out - outLeft != 1)
        return std::nullopt;
    return static_cast<unsigned char>(out[0]);
}

} // namespace

TEST(RecodeText, MazoviaColumnHoldsTheFortyOneLetters)
{
    const std::map<int, int> rows{
        {0x8C, 0x98}, {0x8F, 0xA0}, {0x95, 0xF9}, {0x9C, 0x9E}, {0x9F, 0xA6}, {0xA0, 0xFF}, {0xA3, 0x9C},
        {0xA5, 0x8F}, {0xAB, 0xAE}, {0xAC, 0xAA}, {0xAF, 0xA1}, {0xB0, 0xF8}, {0xB1, 0xF1}, {0xB3, 0x92},
        {0xB5, 0xE6}, {0xB7, 0xFA}, {0xB9, 0x86}, {0xBB, 0xAF}, {0xBF, 0xA7}, {0xC4, 0x8E}, {0xC6, 0x95},
        {0xC7, 0x80}, {0xCA, 0x90}, {0xD1, 0xA5}, {0xD3, 0xA3}, {0xD6, 0x99}, {0xDC, 0x9A}, {0xDF, 0xE1},
        {0xE4, 0x84}, {0xE6, 0x8D}, {0xE7, 0x87}, {0xE9, 0x82}, {0xEA, 0x91}, {0xEB, 0x89}, {0xEE, 0x8C},
        {0xF1, 0xA4}, {0xF3, 0xA2}, {0xF4, 0x93}, {0xF5, 0x94}, {0xF7, 0xF6}, {0xFC, 0x81}};
    ASSERT_EQ(rows.size(), 41u);
    for (int b = 0x80; b <= 0xFF; ++b) {
        const auto it = rows.find(b);
        EXPECT_EQ(RecodeTableCell(b - 0x80, rcMazovia), it == rows.end() ? 0x20 : it->second)
            << std::hex << b;
    }
}

TEST(RecodeText, IsoAndCp852ColumnsFollowIconv)
{
    for (const auto &[column, name] : {std::pair{rcISO8859_2, "ISO-8859-2"}, std::pair{rcCP852, "CP852"}}) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            int expected = Iconv(static_cast<unsigned char>(b), name).value_or(0x20);
            if (column == rcISO8859_2 && b == 0xAD)
                expected = 0x20; // the soft hyphen is a blank on the device
            EXPECT_EQ(RecodeTableCell(b - 0x80, column), expected) << name << " " << std::hex << b;
        }
    }
}

TEST(RecodeText, Conversions)
{
    EXPECT_EQ(RecodeText("\xb9\xea", rcWindows1250, rcMazovia), "\x86\x91"); // ą ę
    QByteArray low;
    for (int b = 0; b < 0x80; ++b)
        low += static_cast<char>(b);
    for (int target = 0; target < 4; ++target)
        EXPECT_EQ(RecodeText(low, rcWindows1250, target), low);
    for (int target = 1; target < 4; ++target)
        EXPECT_EQ(RecodeText("\x80", rcWindows1250, target), " ") << target; // the euro sign
    // Back from Mazovia: the first row holding the byte wins; a byte no row holds stays.
    EXPECT_EQ(RecodeText("\x86\x91", rcMazovia, rcWindows1250), "\xb9\xea");
    EXPECT_EQ(RecodeText("\x20\xfe", rcMazovia, rcWindows1250), " \xfe");
    EXPECT_EQ(RecodeText("\xa5", rcCP852, rcWindows1250), "\xb9");
    // With the OEM flag the text goes to CP852 first (ą is A5 there), which then indexes the table as a
    // Windows byte (A5 is Ą, 8F in Mazovia).
    EXPECT_EQ(RecodeText("\xb9", rcWindows1250, rcMazovia, true), "\x8f");
}
