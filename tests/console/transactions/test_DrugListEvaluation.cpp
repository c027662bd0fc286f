// The drug-list evaluation: the drug count and the rows sent, both protocol versions with their flags, the
// boxes the first version checks and disables, the encoding of each field, and a run on the emulator.
#include "FrameDrugListEvaluation.h"
#include "PharmacyTestSupport.h"

#include "FramePharmacy.Shared.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

using namespace console;
using namespace pharmacytest;

namespace {

// Checks how the drug list with its totals becomes a packet in either protocol version. Index 0 of
// Protocol is the first version, sent with "@r", and index 1 the compatible one, sent with "*x".
// The Drugs helper prepares a state whose fields carry their own names, so each expected packet
// shows where a field goes. Other tests switch the version on a real frame to follow its boxes,
// and the last sends the defaults through the emulator. This list is in the order of the
// compatible version's flags.
const QStringList Boxes{"DrukujRefundacje", "DrukujLimit",       "DrukujDoplate",
                        "DrukujMarze",      "DrukujTaxaLaborum", "DrukujPacjenta",
                        "DrukujLekarza",    "DrukujRefundatora", "DrukujWojewodztwo"};
// The form fields outside the grid. Their order here is not the packet order; the expected strings
// in the tests give that.
const QStringList Fields{"Recepta",    "Numer",       "WartoscDoLimitu", "ZaplataDoLimitu",
                         "Wartosc",    "Refundacja",  "Oplata",          "Kasa",
                         "Wydal",      "Doplata",     "Marza",           "TaxaLaborum",
                         "Refundator", "Wojewodztwo", "Pacjent",         "Lekarz"};

// Every field named after itself, the sample rows gone and drugs in the given rows (cells "r<row>c<col>").
TFrameState Drugs(int Version, const QList<int> &Rows)
{
    TFrameState s = InitialState(TDrugListEvaluationFrameSpec);
    s["Protocol"].Index = Version;
    // Run right after the version changes, so that the boxes are already as this version wants
    // them when a test alters one.
    TDrugListEvaluationFrameSpec.React(s, "Protocol");
    for (const QString &f : Fields)
        s[f].Text = f.toLatin1();
    // Starts at 1 because row 0 holds the column headings. Rows not asked for are cleared cell by
    // cell, which removes the sample drugs.
    for (int row = 1; row < s["DrugList"].RowCount(); ++row)
        for (int col = 0; col < 12; ++col)
            s["DrugList"].SetCell(col, row,
                                  Rows.contains(row)
                                      ? "r" + QByteArray::number(row) + "c" + QByteArray::number(col)
                                      : QByteArray());
    return s;
}

// The number of named rows decides how many rows go out, counted from row 1 and not picked by
// name. Rows 1 and 3 are named, so the count is 2 and rows 1 and 2 are sent: the second is empty
// and row 3 stays behind.
TEST(DrugListEvaluation, FirstVersionCountsNamedRowsAndSendsRowsOneToN)
{
    TFrameState s = Drugs(0, {1, 3});
    s["DrukujLimit"].Checked = false;
    // After the count come five flags, the 0 being the cleared DrukujLimit. Within a row column 6
    // is sent after column 9, so the cells do not leave in grid order.
    EXPECT_EQ(BuildPackets(TDrugListEvaluationFrameSpec, s, {}),
              TPackets{"2;1;0;1;1;1@rRecepta\rNumer\r"
                       "r1c0\rr1c1\rr1c2\rr1c3\rr1c4\rr1c5/r1c7/r1c8/r1c9/r1c6/r1c10/r1c11/"
                       "\r\r\r\r\r///////"
                       "Wartosc/Kasa\rWydal\rRefundacja/Doplata/Oplata/Marza/TaxaLaborum/"
                       "Pacjent\rLekarz\rRefundator\rWojewodztwo\rWartoscDoLimitu/ZaplataDoLimitu/"});
}

TEST(DrugListEvaluation, CompatibleVersionAndTheSameBoxInBoth)
{
    TFrameState s = Drugs(1, {2});
    s["DrukujLekarza"].Checked = false;
    // The flags are turned round in this version: a ticked box is 0. The single 1 after the count
    // is in seventh place, the cleared DrukujLekarza.
    EXPECT_EQ(BuildPackets(TDrugListEvaluationFrameSpec, s, {}),
              TPackets{"1;0;0;0;0;0;1;0;0*xRecepta\r\r\r\r\r///"
                       "Wartosc/Refundacja/Doplata/Oplata/Marza/TaxaLaborum/"
                       "Kasa\rWydal\rPacjent\rLekarz\rRefundator\rWojewodztwo\r"})
        << "one named row (row 2) sends row 1, empty";

    // The same ticked box: "1" in the first version, "0" in the compatible one.
    TFrameState first = Drugs(0, {1});
    TFrameState other = Drugs(1, {1});
    // All boxes but one are cleared, so the fourth flag, DrukujMarze, stands out from the rest in
    // both packets.
    for (TFrameState *state : {&first, &other})
        for (const QString &box : Boxes)
            (*state)[box].Checked = box == "DrukujMarze";
    // Only the first five boxes have a flag in this version; the other four do not show in the
    // packet.
    EXPECT_TRUE(BuildPackets(TDrugListEvaluationFrameSpec, first, {}).value(0).startsWith("1;0;0;0;1;0@r"));
    EXPECT_TRUE(
        BuildPackets(TDrugListEvaluationFrameSpec, other, {}).value(0).startsWith("1;1;1;0;1;1;1;1;1*x"));
}

TEST(DrugListEvaluation, FirstVersionChecksAndDisablesItsFixedBoxes)
{
    const QStringList fixedInFirst{"DrukujRefundatora", "DrukujWojewodztwo", "DrukujPacjenta",
                                   "DrukujLekarza"};
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TDrugListEvaluationFrameSpec, nullptr));
    TSpecFrameCore *core = SpecCoreOf(frame.get());
    // This is a copy of the state and does not follow the controls, so it is fetched again after
    // each change of version.
    TFrameState s = core->State();
    EXPECT_EQ(s.Index("Protocol"), 1);
    EXPECT_EQ(s["DrugList"].Cell(1, 0), "Nazwa");
    EXPECT_EQ(frames::CountFilledRows(s["DrugList"], 1), 3) << "three sample drugs";
    EXPECT_FALSE(s.Enabled("Numer"));
    EXPECT_FALSE(s.Enabled("DrukujRefundacje"));
    // Cleared before the switch, so that finding them ticked afterwards proves the first version
    // set them.
    for (const QString &box : fixedInFirst)
        frame->findChild<QCheckBox *>(box)->setChecked(false);
    EXPECT_FALSE(frame->findChild<QLineEdit *>("Pacjent")->isEnabled()) << "a cleared box disables its edit";

    frame->findChild<QComboBox *>("Protocol")->setCurrentIndex(0);
    s = core->State();
    EXPECT_TRUE(s.Enabled("Numer"));
    EXPECT_TRUE(s.Enabled("DrukujRefundacje"));
    for (const QString &box : fixedInFirst) {
        EXPECT_TRUE(s.Checked(box)) << box.toStdString();
        EXPECT_FALSE(s.Enabled(box)) << box.toStdString();
    }
    // The patient field opens again because its box is ticked once more, although the box itself
    // is now locked.
    EXPECT_TRUE(s.Enabled("Pacjent"));

    // Back to the compatible version: the boxes are enabled and stay as they were.
    frame->findChild<QCheckBox *>("DrukujRefundacje")->setChecked(false);
    frame->findChild<QComboBox *>("Protocol")->setCurrentIndex(1);
    s = core->State();
    EXPECT_TRUE(s.Checked("DrukujRefundacje")) << "disabled again, so checked";
    for (const QString &box : fixedInFirst) {
        EXPECT_TRUE(s.Checked(box));
        EXPECT_TRUE(s.Enabled(box));
    }
}

TEST(DrugListEvaluation, EncodingOfEachField)
{
    for (int version : {0, 1}) {
        TFrameState s = Drugs(version, {});
        for (const QString &f : Fields)
            s[f].Text = LakaW1250;
        // Drugs left no named row, and filling row 1 makes the count 1, so exactly this row is in
        // the packet.
        for (int col = 0; col < 12; ++col)
            s["DrugList"].SetCell(col, 1, LakaW1250);
        const QByteArray L = LakaW1250, M = LakaMazovia;
        // The separator does not tell which fields are recoded. In the first version the last two,
        // WartoscDoLimitu and ZaplataDoLimitu, end with "/" like amounts and yet are encoded.
        const QByteArray expected =
            version == 0 ? "1;1;1;1;1;1@r" + M + "\r" + M + "\r" + M + "\r" + M + "\r" + M + "\r" + M + "\r" +
                               M + "\r" + L + "/" + L + "/" + L + "/" + L + "/" + L + "/" + L + "/" + L +
                               "/" + L + "/" + M + "\r" + M + "\r" + L + "/" + L + "/" + L + "/" + L + "/" +
                               L + "/" + M + "\r" + M + "\r" + M + "\r" + M + "\r" + M + "/" + M + "/"
                         : "1;0;0;0;0;0;0;0;0*x" + M + "\r" + M + "\r" + M + "\r" + M + "\r" + M + "\r" + L +
                               "/" + L + "/" + L + "/" + L + "/" + L + "/" + L + "/" + L + "/" + L + "/" + L +
                               "/" + M + "\r" + M + "\r" + M + "\r" + M + "\r" + M + "\r" + M + "\r";
        EXPECT_EQ(BuildPackets(TDrugListEvaluationFrameSpec, s, Context(2)), TPackets{expected}) << version;
    }
}

TEST(DrugListEvaluation, DecimalsUnderBothLocales)
{
    for (const QLocale &locale : TypingLocales()) {
        LocaleScope scope(locale);
        TFrameState s = Drugs(1, {});
        // The name makes the row count; without it no row would be sent and the price in column 5
        // would not appear.
        s["DrugList"].SetCell(1, 1, "A");
        s["DrugList"].SetCell(5, 1, "1,25");
        s["Wartosc"].Text = "44,47";
        const QByteArray packet = BuildPackets(TDrugListEvaluationFrameSpec, s, {}).value(0);
        // The name and three empty texts end with CR, then "1,25" goes as 1.25, two empty amounts
        // follow, and the total "44,47" comes as 44.47.
        EXPECT_TRUE(packet.contains("A\r\r\r\r1.25///44.47/")) << packet.toStdString();
    }
}

TEST(DrugListEvaluation, OnTheEmulatorAndPicture)
{
    for (const bool tcp : {true, false}) {
        std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TDrugListEvaluationFrameSpec, nullptr));
        const QList<QByteArray> sent = SentOnEmulator(*frame, tcp, 1);
        ASSERT_EQ(sent.size(), 1);
        // The leading 3 is the count of the sample drugs the frame is created with, and the zeros
        // are its ticked boxes.
        EXPECT_TRUE(sent[0].startsWith("3;0;0;0;0;0;0;0;0*xRp. 100%\rAmotaks\r")) << sent[0].toStdString();
    }
    TDrugListEvaluationFrame frame;
    EXPECT_TRUE(SaveFramePicture(frame, "console-transactions", "drug-list-evaluation"));
    auto *grid = frame.findChild<QTableWidget *>("DrugList");
    // The text is measured in the grid's own font, so the check holds whatever font the machine
    // provides.
    EXPECT_GE(grid->columnWidth(1), grid->fontMetrics().horizontalAdvance("Witamina C"))
        << "the columns fit their texts after the resize";
}

} // namespace
