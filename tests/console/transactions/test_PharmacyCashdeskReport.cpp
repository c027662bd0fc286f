// The pharmacy cash report: rows and parameters by version, the advances sign, decimals under both
// locales and the encoding of each field.
#include "DateTimeSelector.h"
#include "FramePharmacyCashdeskReport.h"
#include "PharmacyTestSupport.h"

#include <QComboBox>

using namespace console;
using namespace pharmacytest;

namespace {

// Compares the cash report packet byte for byte for the initial protocol version and for version
// index 0, which has fewer amount rows. The state tests edit a TFrameState and call React by hand
// after a version change, while the last test changes the combo box of a real frame and sends over
// both transports. The grid is the shared piece: React rewrites it, and the packet's amounts are
// read from it.
TEST(PharmacyCashdeskReport, RowsAndParametersByVersion)
{
    for (const QLocale &locale : TypingLocales()) {
        LocaleScope scope(locale);
        TFrameState seven = InitialState(TPharmacyCashdeskReportFrameSpec);
        EXPECT_EQ(seven["Amounts"].RowCount(), 9);
        // Column 1 is sent first, rows 1 to 8, then column 2, so row 5 of column 1 is the fifth
        // amount: "0,5" arrives as 0.5.
        seven["Amounts"].SetCell(1, 5, "0,5");
        seven["Cash1"].Text = "123,45";
        EXPECT_EQ(
            BuildPackets(TPharmacyCashdeskReportFrameSpec, seven, {}),
            TPackets{
                "21;11;16;00;00;21;11;30;23;59;0;0;1*r3\rAnna Nowak\r1\r100\r"
                "1000/2000/3000/4000/0.5/0/5000/15000/220/140/0/120/0/0/0/480/ \r234.56/123.45/1234.56/"})
            << locale.name().toStdString();

        TFrameState five = seven;
        five["ProtocolVersion"].Index = 0;
        // Setting Index on a bare state triggers nothing, so React has to be called for the grid
        // to shrink from 9 rows to 7, header included. The 0,5 typed in row 5 is gone afterwards,
        // and 5000 is the fifth amount.
        TPharmacyCashdeskReportFrameSpec.React(five, "ProtocolVersion");
        EXPECT_EQ(five["Amounts"].RowCount(), 7);
        // In this version the box is the last parameter, so "0;1*r" here stands against "0;0*r" in
        // the emulator test, where it is left alone.
        five["SkipCashBlock"].Checked = true;
        five["AdvancesSign"].Text = "-+";
        EXPECT_EQ(BuildPackets(TPharmacyCashdeskReportFrameSpec, five, {}),
                  TPackets{"21;11;16;00;00;21;11;30;23;59;0;1*r3\rAnna Nowak\r1\r100\r"
                           "1000/2000/3000/4000/5000/15000/220/140/0/120/480/-\r234.56/123.45/1234.56/"})
            << "six gross and five VAT amounts, no ';1', the first sign character";
    }
    TFrameState empty = InitialState(TPharmacyCashdeskReportFrameSpec);
    empty["AdvancesSign"].Text = "";
    EXPECT_TRUE(
        BuildPackets(TPharmacyCashdeskReportFrameSpec, empty, {}).value(0).contains("/480/ \r234.56/"))
        << "an empty sign sends a blank";
}

TEST(PharmacyCashdeskReport, EncodingOfEachField)
{
    TFrameState s = InitialState(TPharmacyCashdeskReportFrameSpec);
    for (const char *f :
         {"CashDesk", "Cashier", "Receipt1", "Receipt2", "Advances", "Cash1", "Cash2", "AdvancesSign"})
        s[f].Text = LakaW1250;
    // Eight rows in two columns give the sixteen amounts that the loop below expects.
    for (int row = 1; row <= 8; ++row)
        s["Amounts"].SetCell(1, row, LakaW1250), s["Amounts"].SetCell(2, row, LakaW1250);
    const QByteArray L = LakaW1250, M = LakaMazovia;
    QByteArray amounts;
    for (int i = 0; i < 16; ++i)
        amounts += L + "/";
    // The sign field is cut to one byte, hence L.left(1), while the three cash amounts that follow
    // keep the whole text.
    EXPECT_EQ(BuildPackets(TPharmacyCashdeskReportFrameSpec, s, Context(2)),
              TPackets{"21;11;16;00;00;21;11;30;23;59;0;0;1*r" + M + "\r" + M + "\r" + M + "\r" + M + "\r" +
                       amounts + L.left(1) + "\r" + L + "/" + L + "/" + L + "/"})
        << "four texts encoded, amounts decimal, the sign as typed";
}

TEST(PharmacyCashdeskReport, VersionChangeRewritesTheGridOnTheEmulator)
{
    for (const bool tcp : {true, false}) {
        std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TPharmacyCashdeskReportFrameSpec, nullptr));
        // No React call is needed here: the combo box triggers it, and row 5 then carries the
        // label Z.
        frame->findChild<QComboBox *>("ProtocolVersion")->setCurrentIndex(0);
        EXPECT_EQ(SpecCoreOf(frame.get())->State()["Amounts"].Cell(0, 5), "Z");
        EXPECT_EQ(
            SentOnEmulator(*frame, tcp, 1),
            QList<QByteArray>{"21;11;16;00;00;21;11;30;23;59;0;0*r3\rAnna Nowak\r1\r100\r"
                              "1000/2000/3000/4000/5000/15000/220/140/0/120/480/ \r234.56/123.45/1234.56/"});
    }
}

} // namespace
