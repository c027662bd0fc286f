// The drug evaluation and the two deletions: parameters and field order, the boxes that enable their
// amounts, the decimal amounts under both locales, and which fields are encoded.
#include "FrameDeleteAllDrugEvaluations.h"
#include "FrameDeleteDrugEvaluation.h"
#include "FrameDrugEvaluation.h"
#include "PharmacyTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace console;
using namespace pharmacytest;

namespace {

// Checks the packet of the drug evaluation and those of its two deletions, from states and from
// frames on the emulator. An evaluation is six parameters, "*w", the texts closed by CR and the
// amounts closed by "/". This list and Amounts give the fields in packet order, and the tests walk
// them to build the expected bytes, so their order is part of what is tested. Texts are recoded
// for the device; amounts only have their decimal separator changed.
const QStringList Texts{"Nazwa",   "PostacDawka", "Opakowanie",     "PTU",        "Ilosc", "KasaNr",
                        "Platne",  "Recepta",     "RefundacjaOpis", "Wydal",      "Data",  "IloscLekospis",
                        "Pacjent", "Lekarz",      "Refundator",     "Wojewodztwo"};
// Kept apart from the texts because these end with "/" and are never recoded. Reordering the names
// changes the expected packet.
const QStringList Amounts{"Wartosc",    "Cena",    "VAT",         "Oplata",    "Limit",
                          "PonadLimit", "Doplata", "OplataPodst", "Refundacja"};

TEST(DrugEvaluation, FieldOrderFlagsAndDecimals)
{
    for (const QLocale &locale : TypingLocales()) {
        LocaleScope scope(locale);
        TFrameState s = InitialState(TDrugEvaluationFrameSpec);
        // The 2 is the index of TrybPracyObcinacza and the 1 in fourth place is the ticked
        // NieDrukujDoplata, both set after the loops.
        QByteArray expected = "2;0;0;1;0;0*w";
        for (int i = 0; i < Texts.size(); ++i) {
            // Each text carries its own index, so two fields in the wrong order give a different
            // packet.
            s[Texts[i]].Text = "t" + QByteArray::number(i);
            expected += "t" + QByteArray::number(i) + "\r";
        }
        for (int i = 0; i < Amounts.size(); ++i) {
            // The amount at index 3 is typed "3,5" and expected as "3.5/", under either locale.
            s[Amounts[i]].Text = QByteArray::number(i) + ",5";
            expected += QByteArray::number(i) + ".5/";
        }
        s["TrybPracyObcinacza"].Index = 2;
        // The surcharge box goes before the basic-fee box, whatever their order on the form.
        s["NieDrukujDoplata"].Checked = true;
        EXPECT_EQ(BuildPackets(TDrugEvaluationFrameSpec, s, {}), TPackets{expected})
            << locale.name().toStdString();
    }
}

TEST(DrugEvaluation, BoxesEnableTheirAmountsWhichAlwaysGo)
{
    TFrameState s = InitialState(TDrugEvaluationFrameSpec);
    EXPECT_EQ(s.Text("Data"), QDate::currentDate().toString("yyyy-MM-dd").toLatin1());
    // These five start disabled because their boxes are clear, yet their values still appear in
    // the packet below.
    for (const char *amount : {"Limit", "PonadLimit", "OplataPodst", "Doplata", "Refundacja"})
        EXPECT_FALSE(s.Enabled(amount)) << amount;
    // value(0) gives an empty array if nothing was built, so the checks fail instead of reading
    // past the end.
    const QByteArray packet = BuildPackets(TDrugEvaluationFrameSpec, s, {}).value(0);
    EXPECT_TRUE(packet.startsWith("0;0;0;0;0;0*w"));
    // The amounts follow the order of Amounts: the fifth, 26.80, is Limit, sent although it is
    // disabled.
    EXPECT_TRUE(packet.endsWith("malopolskie\r29.99/29.99/2.10/11.23/26.80/3.19/3.19/11.23/18.76/"))
        << packet.toStdString();

    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TDrugEvaluationFrameSpec, nullptr));
    // Ticking one box opens its own amount only, so Limit must stay closed.
    frame->findChild<QCheckBox *>("NieDrukujPonadLimit")->setChecked(true);
    EXPECT_TRUE(frame->findChild<QLineEdit *>("PonadLimit")->isEnabled());
    EXPECT_FALSE(frame->findChild<QLineEdit *>("Limit")->isEnabled());
}

TEST(DrugEvaluation, EncodingOfEachField)
{
    TFrameState s = InitialState(TDrugEvaluationFrameSpec);
    QByteArray expected = "0;0;0;0;0;0*w";
    for (const QString &t : Texts) {
        s[t].Text = LakaW1250;
        expected += LakaMazovia + "\r";
    }
    // A text that is no number passes through the decimal handling unchanged, and the Mazovia
    // context leaves it alone too.
    for (const QString &a : Amounts) {
        s[a].Text = LakaW1250;
        expected += LakaW1250 + "/";
    }
    EXPECT_EQ(BuildPackets(TDrugEvaluationFrameSpec, s, Context(2)), TPackets{expected});
}

TEST(DrugEvaluation, Deletions)
{
    TFrameState one = InitialState(TDeleteDrugEvaluationFrameSpec);
    one["Nazwa"].Text = LakaW1250;
    EXPECT_EQ(BuildPackets(TDeleteDrugEvaluationFrameSpec, one, Context(2)),
              TPackets{"*c" + LakaMazovia + "\r"});
    // This packet has no fields, so no encoding context is needed.
    EXPECT_EQ(BuildPackets(TDeleteAllDrugEvaluationsFrameSpec,
                           InitialState(TDeleteAllDrugEvaluationsFrameSpec), {}),
              TPackets{"*a"});
}

TEST(DrugEvaluation, OnTheEmulatorOverTcpAndPty)
{
    for (const bool tcp : {true, false}) {
        std::unique_ptr<TBasicFrame> evaluation(CreateSpecFrame(TDrugEvaluationFrameSpec, nullptr));
        const QList<QByteArray> sent = SentOnEmulator(*evaluation, tcp, 1);
        ASSERT_EQ(sent.size(), 1);
        // Only the start is compared, since a later field holds the current date.
        EXPECT_TRUE(sent[0].startsWith("0;0;0;0;0;0*wParacetamol\rtabl.powl. 0.5 g\r"))
            << sent[0].toStdString();
        std::unique_ptr<TBasicFrame> all(CreateSpecFrame(TDeleteAllDrugEvaluationsFrameSpec, nullptr));
        EXPECT_EQ(SentOnEmulator(*all, tcp, 1), QList<QByteArray>{"*a"});
    }
}

} // namespace
