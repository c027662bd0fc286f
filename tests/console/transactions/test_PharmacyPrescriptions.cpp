// The compounded-drug evaluation in its three versions and the prescription evaluation: the rows sent, the
// flags, the boxes the first version keeps checked, and which fields are encoded or sent as typed.
#include "FramePrescriptionDrugEvaluation.h"
#include "FramePrescriptionEvaluation.h"
#include "PharmacyTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace console;
using namespace pharmacytest;

namespace {

// Checks how the compounded-drug frame, with three packet layouts, and the prescription frame turn
// fields and grids into packets. The helpers Compound and Prescription write a field's own name
// into it and a row mark into each grid cell, so an expected packet reads as a map of which field
// goes where. Other tests fill fields with one accented text to see which are recoded, and drive
// the real check boxes. The last one sends both untouched frames through the emulator.
const QStringList CompoundFields{"Nazwa",      "Recepta",  "Ilosc",       "Wartosc", "PTU",        "Tax",
                                 "VAT",        "Marza",    "TaxaLaborum", "Oplata",  "Pacjent",    "Lekarz",
                                 "Refundator", "Zestawil", "Wydal",       "Przyjal", "Wojewodztwo"};

// Each field named after itself and the ingredients "n<row>", "a<row>", "<row>,5" in the given rows.
TFrameState Compound(int Version, const QList<int> &Rows)
{
    TFrameState s = InitialState(TPrescriptionDrugEvaluationFrameSpec);
    s["Protocol"].Index = Version;
    // React runs before the fields are filled, so nothing it sets for the version can replace the
    // test's texts.
    TPrescriptionDrugEvaluationFrameSpec.React(s, "Protocol");
    for (const QString &f : CompoundFields)
        s[f].Text = f.toLatin1();
    TControlState &grid = s["Components"];
    // Row 0 is the header. Rows not asked for are emptied on purpose, since the initial grid
    // already holds ingredients: an untouched frame reports 5.
    for (int row = 1; row < grid.RowCount(); ++row) {
        const QByteArray r = QByteArray::number(row);
        SetRow(grid, row,
               Rows.contains(row) ? QList<QByteArray>{"n" + r, "a" + r, r + ",5"}
                                  : QList<QByteArray>{"", "", ""});
    }
    return s;
}

TEST(PrescriptionDrugEvaluation, ThreeVersions)
{
    // Packet order, not the order of CompoundFields: Przyjal comes before Zestawil and Wydal. The
    // three layouts share this block and the block of people.
    const QByteArray names = "Nazwa\rRecepta\rIlosc\rPrzyjal\rZestawil\rWydal\r";
    const QByteArray people = "Pacjent\rLekarz\rRefundator\rWojewodztwo\r";
    for (const QLocale &locale : TypingLocales()) {
        LocaleScope scope(locale);
        TFrameState first = Compound(0, {1, 2});
        // The leading 2 counts the ingredients. This layout sends the rate PTU before the value
        // and puts the margin last, after the people.
        EXPECT_EQ(BuildPackets(TPrescriptionDrugEvaluationFrameSpec, first, {}),
                  TPackets{"2;1@l" + names + "n1\ra1\r1.5/n2\ra2\r2.5/PTU\rWartosc/VAT/TaxaLaborum/Oplata/" +
                           people + "Marza/"});
        TFrameState second = Compound(1, {1});
        // A cleared print box sends 1 and a checked one 0, so this shows as the third parameter.
        // In this layout the margin goes before the people, and PTU is not sent.
        second["DrukujZestawil"].Checked = false;
        EXPECT_EQ(BuildPackets(TPrescriptionDrugEvaluationFrameSpec, second, {}),
                  TPackets{"1;0;1;0;0;0;0;0;0*y" + names +
                           "n1\ra1\r1.5/Wartosc/VAT/TaxaLaborum/Oplata/Marza/" + people});
        TFrameState third = Compound(2, {1, 2, 3, 4, 5});
        third["DrukujRefundatora"].Checked = false;
        // The comma is converted although a percent sign follows: "22,5%" goes out as 22.5%. Only
        // this third layout sends the Tax field, and it leaves out the margin.
        third["Tax"].Text = "22,5%";
        QByteArray rows;
        for (int r = 1; r <= 5; ++r)
            rows += "n" + QByteArray::number(r) + "\ra" + QByteArray::number(r) + "\r" +
                    QByteArray::number(r) + ".5\r";
        EXPECT_EQ(BuildPackets(TPrescriptionDrugEvaluationFrameSpec, third, {}),
                  TPackets{"5;0;0;1;0*n" + names + rows + "Wartosc/PTU\r22.5%\rVAT\rTaxaLaborum\rOplata\r" +
                           people})
            << locale.name().toStdString();
    }
    // Ingredients named in rows 1 and 3: two go, rows 1 and 2.
    EXPECT_TRUE(BuildPackets(TPrescriptionDrugEvaluationFrameSpec, Compound(0, {1, 3}), {})
                    .value(0)
                    .contains("Wydal\rn1\ra1\r1.5/\r\r/PTU\r"));
}

TEST(PrescriptionDrugEvaluation, FirstVersionKeepsItsPrintBoxesChecked)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TPrescriptionDrugEvaluationFrameSpec, nullptr));
    auto *protocol = frame->findChild<QComboBox *>("Protocol");
    auto *patient = frame->findChild<QCheckBox *>("DrukujPacjenta");
    EXPECT_EQ(protocol->currentIndex(), 2);
    // The middle version comes first to show that the box can be cleared at all; the forced check
    // further down then belongs to version 0 alone.
    protocol->setCurrentIndex(1);
    patient->setChecked(false);
    EXPECT_FALSE(patient->isChecked()) << "the first compatible version lets the box be cleared";
    EXPECT_FALSE(frame->findChild<QLineEdit *>("Pacjent")->isEnabled());
    // Building from the live frame shows the cleared patient box as the sixth parameter.
    EXPECT_TRUE(SpecCoreOf(frame.get())
                    ->RunBuild(TPrescriptionDrugEvaluationFrameSpec.Build)
                    .value(0)
                    .startsWith("5;0;0;0;0;1;0;0;0*y"));
    protocol->setCurrentIndex(0);
    EXPECT_TRUE(patient->isChecked()) << "the first version checks it";
    // The clearing is undone before setChecked returns, as no event loop runs between this call
    // and the next check.
    patient->setChecked(false);
    EXPECT_TRUE(patient->isChecked()) << "and a click there checks it again";
    EXPECT_TRUE(frame->findChild<QLineEdit *>("Pacjent")->isEnabled());
    auto *margin = frame->findChild<QCheckBox *>("DrukujMarze");
    margin->setChecked(false);
    EXPECT_FALSE(margin->isChecked()) << "the margin box is free in every version";
    EXPECT_FALSE(frame->findChild<QLineEdit *>("Marza")->isEnabled());
}

TEST(PrescriptionDrugEvaluation, EncodingOfEachField)
{
    const QByteArray L = LakaW1250, M = LakaMazovia;
    // Compound empties the ingredient rows, then each field and the single ingredient row receive
    // the same text, so a packet differs only in which places are recoded.
    const auto filled = [&](int Version) {
        TFrameState s = Compound(Version, {});
        for (const QString &f : CompoundFields)
            s[f].Text = L;
        SetRow(s["Components"], 1, {L, L, L});
        return BuildPackets(TPrescriptionDrugEvaluationFrameSpec, s, Context(2)).value(0);
    };
    // These two blocks are recoded in all three layouts: six name fields and four people fields.
    const QByteArray names = M + "\r" + M + "\r" + M + "\r" + M + "\r" + M + "\r" + M + "\r";
    const QByteArray people = M + "\r" + M + "\r" + M + "\r" + M + "\r";
    // An ingredient's name and unit are recoded and its quantity is not. PTU is recoded too, while
    // the value, VAT, TaxaLaborum, Oplata and margin go as typed.
    EXPECT_EQ(filled(0), "1;1@l" + names + M + "\r" + M + "\r" + L + "/" + M + "\r" + L + "/" + L + "/" + L +
                             "/" + L + "/" + people + L + "/");
    EXPECT_EQ(filled(1), "1;0;0;0;0;0;0;0;0*y" + names + M + "\r" + M + "\r" + L + "/" + L + "/" + L + "/" +
                             L + "/" + L + "/" + L + "/" + people);
    // TaxaLaborum and Oplata are recoded in this layout only; Tax and VAT stay as typed.
    EXPECT_EQ(filled(2), "1;0;0;0;0*n" + names + M + "\r" + M + "\r" + L + "\r" + L + "/" + M + "\r" + L +
                             "\r" + L + "\r" + M + "\r" + M + "\r" + people);
}

TFrameState Prescription(const QList<int> &Rows)
{
    TFrameState s = InitialState(TPrescriptionEvaluationFrameSpec);
    for (const char *f : {"Recepta", "Numer", "Wartosc", "WartoscDoLimitu", "OplataDoLimitu", "Oplata",
                          "Refundacja", "Pacjent", "Lekarz", "Refundator", "Wojewodztwo"})
        s[f].Text = f;
    TControlState &grid = s["Drugs"];
    // A cell holds its row and column, so "5,3" is row 5, column 3. The comma is deliberate: it
    // would turn into a point if the frame converted decimals.
    for (int row = 1; row < grid.RowCount(); ++row)
        for (int col = 0; col < 11; ++col)
            grid.SetCell(col, row,
                         Rows.contains(row) ? QByteArray::number(row) + "," + QByteArray::number(col) : "");
    return s;
}

TEST(PrescriptionEvaluation, DrugsAnywhereAsTypedAndNothingEncoded)
{
    TFrameState s = Prescription({1, 5});
    // The cleared doctor box appears as the third parameter, 1 again meaning that the box is not
    // checked.
    s["DrukujLekarza"].Checked = false;
    // Refundacja is sent before Oplata, the reverse of the order in which the helper fills them.
    const QByteArray tail =
        "Wartosc/WartoscDoLimitu\rOplataDoLimitu\rRefundacja\rOplata\rPacjent\rLekarz\rRefundator\r"
        "Wojewodztwo\r";
    for (const QLocale &locale : TypingLocales()) {
        LocaleScope scope(locale);
        // A gap does not matter here: row 5 is sent although rows 2 to 4 are empty. The
        // compounded-drug frame differs, as rows 1 and 3 there send rows 1 and 2.
        EXPECT_EQ(BuildPackets(TPrescriptionEvaluationFrameSpec, s, {}),
                  TPackets{"2;0;1;0;0*mRecepta\rNumer\r"
                           "1,0\r1,1\r1,2\r1,3\r1,4\r1,5\r1,6\r1,7\r1,8\r1,9\r1,10/"
                           "5,0\r5,1\r5,2\r5,3\r5,4\r5,5\r5,6\r5,7\r5,8\r5,9\r5,10/" +
                           tail})
            << "rows 1 and 5 both go, decimals as typed under " << locale.name().toStdString();
    }
    // A row with only its value filled is a drug: ten empty fields and the value.
    TFrameState value = Prescription({});
    value["Drugs"].SetCell(10, 2, "9.99");
    EXPECT_EQ(BuildPackets(TPrescriptionEvaluationFrameSpec, value, {}),
              TPackets{"1;0;0;0;0*mRecepta\rNumer\r\r\r\r\r\r\r\r\r\r\r9.99/" + tail});

    // Under Mazovia nothing is recoded.
    TFrameState laka = Prescription({});
    for (const char *f : {"Recepta", "Numer", "Wartosc", "Pacjent"})
        laka[f].Text = LakaW1250;
    laka["Drugs"].SetCell(1, 1, LakaW1250);
    EXPECT_FALSE(BuildPackets(TPrescriptionEvaluationFrameSpec, laka, Context(2)).value(0).contains('\x9c'));
    // Comparing whole packets under two contexts also catches a recoding that the search for one
    // byte would miss.
    EXPECT_EQ(BuildPackets(TPrescriptionEvaluationFrameSpec, laka, Context(2)),
              BuildPackets(TPrescriptionEvaluationFrameSpec, laka, Context(0)));
}

TEST(PharmacyPrescriptions, OnTheEmulatorOverTcpAndPty)
{
    for (const bool tcp : {true, false}) {
        std::unique_ptr<TBasicFrame> compound(CreateSpecFrame(TPrescriptionDrugEvaluationFrameSpec, nullptr));
        std::unique_ptr<TBasicFrame> prescription(CreateSpecFrame(TPrescriptionEvaluationFrameSpec, nullptr));
        const QList<QByteArray> a = SentOnEmulator(*compound, tcp, 1);
        const QList<QByteArray> b = SentOnEmulator(*prescription, tcp, 1);
        // The sizes are asserted first because the lists are indexed below.
        ASSERT_EQ(a.size(), 1);
        ASSERT_EQ(b.size(), 1);
        // With nothing changed, the compounded-drug frame sends its third layout with five
        // ingredients and all print boxes checked; only the start of the packet is compared.
        EXPECT_TRUE(a[0].startsWith("5;0;0;0;0*nMixt. pepsini\rRP\r200g\r")) << a[0].toStdString();
        EXPECT_TRUE(b[0].startsWith("3;0;0;0;0*mRp. 100%\r123/02\rRp\r")) << b[0].toStdString();
    }
}

} // namespace
