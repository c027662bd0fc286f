// The locked-articles report against the device emulator over 127.0.0.1.
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.LockedArticlesReport.Writer.h"

#include <gtest/gtest.h>

namespace {

class LockedArticlesOnDevice : public EmulatorLinkTest {
protected:
    LockedArticlesOnDevice() : EmulatorLinkTest(QStringLiteral("Windows 1250")) {}
};

} // namespace

TEST_F(LockedArticlesOnDevice, SendsBothCommandsAndWaitsForEach)
{
    TFiscalPrinterLockedArticlesReportWriter writer(&link);
    EXPECT_TRUE(writer.Execute());
    EXPECT_EQ(emu.state().values.value("lockedArticles"), QByteArray("4,2"));
    // Error mode, then each command followed by its status wait.
    const QList<QByteArray> keys = emu.requestKeys();
    // The index of each command is kept because indexOf gives -1 for a key that was not sent. The
    // two assertions below therefore fail on a missing command as well as on a wrong order.
    const qsizetype first = keys.indexOf("4#b");
    const qsizetype second = keys.indexOf("2#b");
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    // Reading past the end with value() gives an empty array, so a command that comes last without
    // its wait fails the comparison instead of crashing.
    EXPECT_EQ(keys.value(first + 1), "ENQ");
    EXPECT_EQ(keys.value(second + 1), "ENQ");
    ASSERT_GE(keys.indexOf("1#e"), 0);
    // Safe to compare only after the check above: a missing error mode would give -1, which is
    // also less than the first index.
    EXPECT_LT(keys.indexOf("1#e"), first);
}

TEST_F(LockedArticlesOnDevice, ARejectedFirstCommandIsRaisedAndTheSecondNeverSent)
{
    emu.addFault(EmulatorFault::deviceError("4#b", 1100));
    TFiscalPrinterLockedArticlesReportWriter writer(&link);
    try {
        writer.Execute();
        FAIL() << "no device error";
    } catch (const EFiscalPrinterError &e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("Blokada sprzedaży (1100)"))) << e.what();
    }
    EXPECT_FALSE(emu.requestKeys().contains("2#b"));
}
