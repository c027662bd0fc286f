/*
 * Checks how a 32-bit status word becomes the boolean flags of TSUBStatus and how ToString turns
 * those flags into one line of text. The tests feed words through SetStatusWord and compare flags
 * and text with fixed expectations, without a link or a device. One test replaces the global
 * message strings for its duration, so it has to put them back before it ends.
 */
#include "FiscalPrinter.SUBStatus.Reader.h"

#include <gtest/gtest.h>

namespace {

const QString comma = QStringLiteral(", ");

} // namespace

// Each bit of the table sets exactly its own flag, and the text the flag contributes alone.
TEST(SUBStatusFlags, EachBitSetsItsFlagAndText)
{
    // Bits 7, 4 and 1 expect the ready text because their flags add no text of their own, and
    // ToString falls back to it when nothing was joined.
    struct Case {
        int bit;
        bool TSUBStatus::*flag;
        const char *text; // ToString(", ") with only this bit set
    } cases[] = {
        {7, &TSUBStatus::IsOffline, "DRUKARKA GOTOWA"},
        {6, &TSUBStatus::InDailyReport, "RAPORT DOBOWY"},
        {5, &TSUBStatus::InVerification, "WERYFIKACJA"},
        {4, &TSUBStatus::WaitingForUserAction, "DRUKARKA GOTOWA"},
        {3, &TSUBStatus::InMenu, "WYJDŹ Z MENU"},
        {2, &TSUBStatus::PaperOut, "SPRAWDŹ PAPIER"},
        {1, &TSUBStatus::PrintingDeviceError, "DRUKARKA GOTOWA"},
        {15, &TSUBStatus::LastCommandCausedError, "BŁĄD ROZKAZU"},
        {23, &TSUBStatus::FiscalPartOfReceiptIsOpen, "ZAKOŃCZ PARAGON"},
        {22, &TSUBStatus::NonFiscalPartOfReceiptIsOpen, "ZAKOŃCZ PARAGON"},
        {20, &TSUBStatus::NonFiscalDocumentIsOpen, "ZAKOŃCZ WYDRUK NIEFISKALNY"},
        {19, &TSUBStatus::EDocumentIsSending, "WYSYŁANIE E-DOKUMENTU"},
        {31, &TSUBStatus::PrintingInProgress, "DRUKOWANIE"},
        {30, &TSUBStatus::LowPaperLevel, "MAŁO PAPIERU"},
        {0, &TSUBStatus::PaperCoverIsOpen, "ZAMKNIJ POKRYWĘ"},
    };
    for (const Case &c : cases) {
        TSUBStatus s;
        // The unsigned 1 matters for bit 31, which a signed int could not hold as a positive
        // value.
        s.SetStatusWord(1u << c.bit);
        // Going through the whole table again also catches a bit that sets a second flag.
        for (const Case &other : cases)
            EXPECT_EQ(s.*other.flag, other.bit == c.bit) << "bit " << c.bit << ", flag of bit " << other.bit;
        EXPECT_EQ(s.ToString(comma), QString::fromUtf8(c.text)) << "bit " << c.bit;
    }
}

TEST(SUBStatusFlags, BitsOutsideTheTableAreIgnoredAndResetClearsAll)
{
    TSUBStatus s;
    // The complement, 0xC0D880FF, is exactly the 15 bits listed in the test above.
    s.SetStatusWord(0x3F277F00u); // every bit that no flag uses
    for (const auto &flag : TSUBStatus::Flags)
        EXPECT_FALSE(s.*flag.Field) << "bit " << flag.Bit;

    // Values other than -1, together with the all-ones word below, make sure the later checks see
    // the work of Reset and not leftover defaults.
    s.LastErrorCode = 3;
    s.LastPrintoutNumber = 4;
    s.LastReceiptNumber = 5;
    s.SetStatusWord(0xFFFFFFFFu);
    s.Reset();
    EXPECT_EQ(s.LastErrorCode, -1);
    EXPECT_EQ(s.LastPrintoutNumber, -1);
    EXPECT_EQ(s.LastReceiptNumber, -1);
    for (const auto &flag : TSUBStatus::Flags)
        EXPECT_FALSE(s.*flag.Field) << "bit " << flag.Bit;
}

// Joining: table order, and a set flag with an empty text leaves a separator that the next text follows.
TEST(SUBStatusText, JoinsSetFlagsInTableOrder)
{
    // 0x50 sets bits 6 and 4: the empty text of bit 4 leaves "RAPORT DOBOWY, ". Adding bit 2
    // (0x54) appends to that without a second separator. In 0xC0 the empty text comes first, so no
    // separator leads the line. 0x40000044 shows bit 30 following bit 2, so the order is not
    // numeric.
    struct Case {
        uint32_t word;
        const char *separator;
        const char *text;
    } cases[] = {
        {0x00000000u, ", ", "DRUKARKA GOTOWA"},
        {0x00000080u, ", ", "DRUKARKA GOTOWA"},
        {0x40000044u, ", ", "RAPORT DOBOWY, SPRAWDŹ PAPIER, MAŁO PAPIERU"},
        {0x00000050u, ", ", "RAPORT DOBOWY, "},
        {0x00000054u, ", ", "RAPORT DOBOWY, SPRAWDŹ PAPIER"},
        {0x00000092u, ", ", "DRUKARKA GOTOWA"},
        {0x00C00000u, "\r\n", "ZAKOŃCZ PARAGON\r\nZAKOŃCZ PARAGON"},
        {0x80000001u, ", ", "DRUKOWANIE, ZAMKNIJ POKRYWĘ"},
        {0x000000C0u, "\r\n", "RAPORT DOBOWY"},
    };
    for (const Case &c : cases) {
        TSUBStatus s;
        s.SetStatusWord(c.word);
        EXPECT_EQ(s.ToString(QString::fromUtf8(c.separator)), QString::fromUtf8(c.text))
            << std::hex << c.word;
    }
}

TEST(SUBStatusText, FollowsTheTranslatedTexts)
{
    // ToString reads these globals at call time. The checks below are EXPECT, which carry on after
    // a failure, so the restore is still reached; an ASSERT would return early and leave the
    // English texts to later tests.
    const QString savedReady = rstrPrinterIsReady;
    const QString savedPaper = rstrPaperOut;
    rstrPrinterIsReady = QStringLiteral("PRINTER READY");
    rstrPaperOut = QStringLiteral("CHECK PAPER");
    TSUBStatus s;
    EXPECT_EQ(s.ToString(comma), QStringLiteral("PRINTER READY"));
    s.SetStatusWord(4);
    EXPECT_EQ(s.ToString(comma), QStringLiteral("CHECK PAPER"));
    rstrPrinterIsReady = savedReady;
    rstrPaperOut = savedPaper;
}
