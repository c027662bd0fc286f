// The taxi receipt start, end and cancellation: the parameters, the memo lines (at most three), enabling,
// the discount caption, amounts and times as typed, and the encoding of each field.
#include "DateTimeSelector.h"
#include "FrameTaxiReceiptCancel.h"
#include "FrameTaxiReceiptClose.h"
#include "FrameTaxiReceiptOpen.h"
#include "PharmacyTestSupport.h"

#include <QComboBox>
#include <QLabel>

using namespace console;
using namespace pharmacytest;

namespace {

// Checks three taxi specs by building packets from plain states, then sends the packets of real
// frames to an emulated device. The builders read the state's values directly, so most rows store
// an index or text without running a handler; React is called only where enabling or a caption is
// examined. Encoding is probed by putting one non-ASCII word into many fields at once and seeing
// in which positions it comes out converted.
TEST(TaxiReceiptOpen, BuildTable)
{
    struct Case {
        const char *what;
        std::function<void(TFrameState &)> set;
        QByteArray expected;
    };
    // The parameters are the line count, the number of memo lines, a 1 that stays the same in
    // these rows, the identifier type and the PL flag. An empty identifier still sends its
    // carriage return, which is why the defaults have a bare one after "xh". Four memo lines are
    // cut to three and counted as 3.
    const Case cases[] = {
        {"defaults", [](TFrameState &) {}, "0;0;1;0;0xh\rKR 4711A\r1624\r"},
        {"off-line with four memo lines",
         [](TFrameState &s) {
             s["ReceiptType"].Index = 1;
             s["LinesCount"].Text = "2";
             s["AdditionalLines"].Lines = {"a", "b", "c", "d"};
         },
         "2;3;1;0;0xha\rb\rc\r\rKR 4711A\r1624\r"},
        {"on-line ignores the count", [](TFrameState &s) { s["LinesCount"].Text = "7"; },
         "0;0;1;0;0xh\rKR 4711A\r1624\r"},
        {"PESEL and PL",
         [](TFrameState &s) {
             s["CustomerIdType"].Index = 3;
             s["CustomerId"].Text = "80010112345";
             s["PLInNIP"].Checked = true;
         },
         "0;0;1;3;1xh80010112345\rKR 4711A\r1624\r"},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(TTaxiReceiptOpenFrameSpec);
        c.set(s);
        EXPECT_EQ(BuildPackets(TTaxiReceiptOpenFrameSpec, s, {}), TPackets{c.expected}) << c.what;
    }
    TFrameState s = InitialState(TTaxiReceiptOpenFrameSpec);
    EXPECT_FALSE(s.Enabled("LinesCount"));
    EXPECT_FALSE(s.Enabled("CustomerId"));
    // Both indexes are changed before a single handler call, so that one call must work out the
    // enabling of both fields.
    s["ReceiptType"].Index = 1;
    s["CustomerIdType"].Index = 1;
    TTaxiReceiptOpenFrameSpec.React(s, "ReceiptType");
    EXPECT_TRUE(s.Enabled("LinesCount"));
    EXPECT_TRUE(s.Enabled("CustomerId"));

    // Only the memo lines are encoded.
    for (const char *f : {"RegistrationNumber", "TaxiNumber", "CustomerId"})
        s[f].Text = LakaW1250;
    // The OFF-LINE type and identifier type 1 set above are still in force, which explains the
    // expected start "1;1;1;1;0".
    s["LinesCount"].Text = "1";
    s["AdditionalLines"].Lines = {LakaW1250};
    EXPECT_EQ(BuildPackets(TTaxiReceiptOpenFrameSpec, s, Context(2)),
              TPackets{"1;1;1;1;0xh" + LakaMazovia + "\r" + LakaW1250 + "\r" + LakaW1250 + "\r" + LakaW1250 +
                       "\r"});
}

TEST(TaxiReceiptClose, AmountsAndTimesAsTyped)
{
    for (const QLocale &locale : TypingLocales()) {
        LocaleScope scope(locale);
        TFrameState s = InitialState(TTaxiReceiptCloseFrameSpec);
        EXPECT_FALSE(s.Enabled("Discount"));
        EXPECT_TRUE(s["DiscountLabel"].Caption.isEmpty());
        // Fixed times make the whole packet predictable; they appear in it as "2024-05-07 08:05"
        // and "2024-05-07 08:37".
        s["TripStartDateAndTime"].Date = EncodeDateTime(QDate(2024, 5, 7), QTime(8, 5));
        s["TripEndDateAndTime"].Date = EncodeDateTime(QDate(2024, 5, 7), QTime(8, 37));
        // The discount type supplies the caption, opens the field and becomes the fourth
        // parameter. At the initial type the caption is empty and the field closed.
        s["DiscountType"].Index = 4;
        TTaxiReceiptCloseFrameSpec.React(s, "DiscountType");
        EXPECT_EQ(s["DiscountLabel"].Caption, QString::fromUtf8("Dopłata zł"));
        EXPECT_TRUE(s.Enabled("Discount"));
        s["Discount"].Text = "2,5";
        s["Cash"].Text = "200,00";
        // Only x, y and z are sent, and the second parameter is 3. The amounts keep their form
        // under each locale: "200,00", "150" and "2,5".
        s["AdditionalLines"].Lines = {"x", "y", "z", "w"};
        EXPECT_EQ(
            BuildPackets(TTaxiReceiptCloseFrameSpec, s, {}),
            TPackets{"1;3;1;4xeAnna Nowak\r001\rTransakcja 234\rx\ry\rz\r200,00/150/2,5/2024-05-07 08:05\r"
                     "2024-05-07 08:37\r125/"})
            << locale.name().toStdString();
    }
    // A fresh state is needed to see the default trip times, since the loop replaced them. They
    // lie 32 minutes apart; dates count in days, so the difference is 32/1440, and the tolerance
    // of 1e-6 day is under a tenth of a second.
    TFrameState s = InitialState(TTaxiReceiptCloseFrameSpec);
    QDate d;
    QTime t1, t2;
    ASSERT_TRUE(DecodeDateTime(s["TripStartDateAndTime"].Date, d, t1));
    ASSERT_TRUE(DecodeDateTime(s["TripEndDateAndTime"].Date, d, t2));
    EXPECT_NEAR(s["TripEndDateAndTime"].Date - s["TripStartDateAndTime"].Date, 32.0 / 1440, 1e-6);

    for (const char *f : {"Cashier", "CashDesk", "SystemNumber", "Cash", "Total", "Discount", "Distance"})
        s[f].Text = LakaW1250;
    s["AdditionalLines"].Lines = {LakaW1250};
    // For an empty list value(0) gives an empty array, so a missing packet fails the checks below
    // instead of reading out of range.
    const QByteArray packet = BuildPackets(TTaxiReceiptCloseFrameSpec, s, Context(2)).value(0);
    const QByteArray L = LakaW1250, M = LakaMazovia;
    // Only the beginning and the end are compared because the default trip times stand between
    // them.
    EXPECT_TRUE(packet.startsWith("1;1;1;0xe" + M + "\r" + M + "\r" + L + "\r" + M + "\r" + L + "/" + L +
                                  "/" + L + "/"))
        << "cashier, cash desk and memo encoded; the rest as typed";
    EXPECT_TRUE(packet.endsWith("\r" + L + "/"));
}

// The cancellation has no memo and no counts. After the three text fields come the trip time and
// the distance, each closed by a slash; only cashier and cash desk are encoded.
TEST(TaxiReceiptCancel, DefaultsAndEncoding)
{
    TFrameState s = InitialState(TTaxiReceiptCancelFrameSpec);
    EXPECT_EQ(BuildPackets(TTaxiReceiptCancelFrameSpec, s, {}),
              TPackets{"0xeAnna Nowak\r001\rTransakcja 234\r1920/125/"});
    for (const char *f : {"Cashier", "CashDesk", "SystemNumber", "TripTime", "Distance"})
        s[f].Text = LakaW1250;
    const QByteArray L = LakaW1250, M = LakaMazovia;
    EXPECT_EQ(BuildPackets(TTaxiReceiptCancelFrameSpec, s, Context(2)),
              TPackets{"0xe" + M + "\r" + M + "\r" + L + "\r" + L + "/" + L + "/"});
}

TEST(TaxiReceiptFrames, OnTheEmulatorOverTcpAndPty)
{
    // New frames are created for each connection, so nothing changed during the TCP run carries
    // over to the pseudo-terminal.
    for (const bool tcp : {true, false}) {
        std::unique_ptr<TBasicFrame> open(CreateSpecFrame(TTaxiReceiptOpenFrameSpec, nullptr));
        std::unique_ptr<TBasicFrame> close(CreateSpecFrame(TTaxiReceiptCloseFrameSpec, nullptr));
        std::unique_ptr<TBasicFrame> cancel(CreateSpecFrame(TTaxiReceiptCancelFrameSpec, nullptr));
        // Changing the real combo has to run the handler through the frame's wiring, which the
        // label's new text confirms.
        close->findChild<QComboBox *>("DiscountType")->setCurrentIndex(1);
        EXPECT_EQ(close->findChild<QLabel *>("DiscountLabel")->text(), "Rabat %");
        EXPECT_EQ(SentOnEmulator(*open, tcp, 1), QList<QByteArray>{"0;0;1;0;0xh\rKR 4711A\r1624\r"});
        const QList<QByteArray> closed = SentOnEmulator(*close, tcp, 1);
        ASSERT_EQ(closed.size(), 1);
        // The comparison stops after the discount because the default trip times follow it.
        EXPECT_TRUE(closed[0].startsWith("1;0;1;1xeAnna Nowak\r001\rTransakcja 234\r200/150/0/"))
            << closed[0].toStdString();
        EXPECT_EQ(SentOnEmulator(*cancel, tcp, 1),
                  QList<QByteArray>{"0xeAnna Nowak\r001\rTransakcja 234\r1920/125/"});
    }
}

} // namespace
