// The drug description with its end byte, its deletion and the compounded-drug order.
#include "DateTimeSelector.h"
#include "FrameDeleteDrugDescription.h"
#include "FrameDrugDescription.h"
#include "FrameDrugOrder.h"
#include "PharmacyTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace console;
using namespace pharmacytest;

namespace {

// Checks the bytes that the drug description, its deletion and the drug order send, first from a
// state and then from real frames on the emulator. The description is free text closed by an end
// byte, so its tests centre on separators and on what encoding may touch. The order carries dates
// and flags before its texts, and a box that changes a flag but not the fields sent. State tests
// call React by hand where a changed control would run it.
TEST(DrugDescription, LinesJoinedByLineFeedAndTheEndByteAfterEncoding)
{
    TFrameState s = InitialState(TDrugDescriptionFrameSpec);
    s["Name"].Text = "N";
    s["Description"].Lines = {"a", "b"};
    EXPECT_EQ(BuildPackets(TDrugDescriptionFrameSpec, s, {}), TPackets{QByteArray("*tN\ra\nb\xff")});
    // Under Mazovia the texts are recoded, the end byte stays FF (Mazovia would not keep it otherwise).
    s["Name"].Text = LakaW1250;
    // The CR inside the second line is dropped, so "x\ry" arrives as "xy". CR closes the name, and
    // LF separates the lines.
    s["Description"].Lines = {LakaW1250, "x\ry"};
    EXPECT_EQ(BuildPackets(TDrugDescriptionFrameSpec, s, Context(2)),
              TPackets{"*t" + LakaMazovia + "\r" + LakaMazovia + "\nxy\xff"});
    // With no lines the packet still has the CR after the name and the end byte.
    s["Description"].Lines = {};
    EXPECT_EQ(BuildPackets(TDrugDescriptionFrameSpec, s, {}), TPackets{"*t" + LakaW1250 + "\r\xff"});

    TFrameState del = InitialState(TDeleteDrugDescriptionFrameSpec);
    del["Name"].Text = LakaW1250;
    EXPECT_EQ(BuildPackets(TDeleteDrugDescriptionFrameSpec, del, Context(2)),
              TPackets{"*z" + LakaMazovia + "\r"});
}

TEST(DrugDescription, OnTheEmulatorTheMemoArrivesWithItsEndByte)
{
    for (const bool tcp : {true, false}) {
        std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TDrugDescriptionFrameSpec, nullptr));
        frame->findChild<QPlainTextEdit *>("Description")->setPlainText("a\nb");
        EXPECT_EQ(SentOnEmulator(*frame, tcp, 1), QList<QByteArray>{"*tParacetamol\ra\nb\xff"});
    }
}

TEST(DrugOrder, DatesFlagsAndTheReceiptLineAlways)
{
    TFrameState s = InitialState(TDrugOrderFrameSpec);
    // The default is today at 0:00, without the time of day. Fixed dates replace it below so that
    // the packet is constant.
    EXPECT_EQ(s["AcceptanceDate"].Date, EncodeDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_TRUE(s.Enabled("ReceiptNumber"));
    s["AcceptanceDate"].Date = EncodeDateTime(QDate(2024, 5, 7), QTime(0, 0));
    s["ReleaseDate"].Date = EncodeDateTime(QDate(2024, 12, 31), QTime(0, 0));
    // The name is already in Windows-1250 here, and with an empty context it goes out unchanged.
    const QByteArray fields = "*k123/42\rAnna Nowak\rJan Kowalski\rPiotr Wi\x9cniewski\rParagon nr 151900/";
    // The ticked box gives flag 0, and the 1 after it is the number of copies.
    EXPECT_EQ(BuildPackets(TDrugOrderFrameSpec, s, {}), TPackets{"24;05;07;24;12;31;0;1" + fields});
    s["SkipReceiptNumber"].Checked = false;
    // Nothing watches a bare state, so React has to be called for the enabling to follow the box.
    TDrugOrderFrameSpec.React(s, "SkipReceiptNumber");
    EXPECT_FALSE(s.Enabled("ReceiptNumber"));
    // Disabling the field only stops editing: its text is sent as before, and the flag alone
    // differs.
    EXPECT_EQ(BuildPackets(TDrugOrderFrameSpec, s, {}), TPackets{"24;05;07;24;12;31;1;1" + fields})
        << "the box cleared: flag 1, the receipt line still printed";
}

TEST(DrugOrder, EncodingOfEachField)
{
    TFrameState s = InitialState(TDrugOrderFrameSpec);
    s["AcceptanceDate"].Date = s["ReleaseDate"].Date = EncodeDateTime(QDate(2024, 5, 7), QTime(0, 0));
    // All fields get the same text, so this test shows only encoding; their order is fixed by the
    // test above.
    for (const char *f : {"OrderNumber", "Salesman", "Patient", "Doctor", "ReceiptNumber", "CopyCount"})
        s[f].Text = LakaW1250;
    const QByteArray M = LakaMazovia;
    // The copy count stands among the parameters before "*k" and keeps its bytes, while the five
    // texts after it are recoded.
    EXPECT_EQ(BuildPackets(TDrugOrderFrameSpec, s, Context(2)),
              TPackets{"24;05;07;24;05;07;0;" + LakaW1250 + "*k" + M + "\r" + M + "\r" + M + "\r" + M +
                       "\rParagon nr " + M + "/"});
}

TEST(DrugOrder, OnTheEmulatorOverTcpAndPty)
{
    for (const bool tcp : {true, false}) {
        std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TDrugOrderFrameSpec, nullptr));
        frame->findChild<QCheckBox *>("SkipReceiptNumber")->setChecked(false);
        const QList<QByteArray> sent = SentOnEmulator(*frame, tcp, 1);
        ASSERT_EQ(sent.size(), 1);
        // Only the end is compared, because the packet begins with dates that depend on the day of
        // the run.
        EXPECT_TRUE(sent[0].endsWith(
            ";1;1*k123/42\rAnna Nowak\rJan Kowalski\rPiotr Wi\x9cniewski\rParagon nr 151900/"))
            << sent[0].toStdString();
    }
}

} // namespace
