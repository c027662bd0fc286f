// Every dated packet of the console: a date selector without a real date (emptied by its picker, or boxes
// that make no date such as 31 February) stops the run before anything is sent, with an input error on that
// selector, which is shown and focused. On the emulator for the frames whose packets change the device
// (clock, end of fiscal mode, both tax-rate frames, inspection date, inspection confirmation, currency
// change), on the frame descriptions for every other dated packet.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FrameCertificates.h"
#include "FrameClosingReports.h"
#include "FrameCurrency.h"
#include "FrameDailyReportsConcessionsInfo.h"
#include "FrameDescription.h"
#include "FrameDeviceLogs.h"
#include "FrameDiscountRule.h"
#include "FrameDrugOrder.h"
#include "FrameECopy.h"
#include "FrameEndFiscalMode.h"
#include "FrameEventReports.h"
#include "FrameFirmware.h"
#include "FrameFiscalMemory.h"
#include "FrameInspectionDate.h"
#include "FrameInvoiceOpen.h"
#include "FrameInvoiceOptions.h"
#include "FrameInvoiceVerification.h"
#include "FramePeriodicalReports.h"
#include "FramePharmacyCashdeskReport.h"
#include "FramePreparePTUChange.h"
#include "FrameReadPeriodicalReport.h"
#include "FrameServiceInspection.h"
#include "FrameSetDateAndTime.h"
#include "FrameSetPTU.h"
#include "FrameTaxiReceiptClose.h"
#include "FrameTicketLine.h"
#include "FrameTicketReprts.h"
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace console;

namespace {

// How the selector loses its date.
enum class TLoss { PickerEsc, ImpossibleBoxes };

// On 31 January the technician opens the picker, chooses February and leaves with Esc: the picker's value
// is no date, so the selector is emptied (the picker takes Esc as OK, which only a real date passes).
void EmptyByPicker(TDateTimeSelector *Selector)
{
    // The day must be one that February lacks: from 28 January or earlier, choosing February would
    // leave a real date and Esc would be taken as OK with it.
    Selector->SetDateTime(EncodeDateTime(QDate(2030, 1, 31), QTime(12, 0)));
    bool chosen = false;
    // Queued before ShowPicker because that call does not return while the picker is open; the
    // timer fires inside the picker's own event loop. The reference to chosen stays good since
    // this function is still waiting there.
    QTimer::singleShot(0, Selector, [Selector, &chosen] {
        auto *picker = Selector->findChild<QDialog *>();
        if (!picker)
            return;
        for (QAbstractButton *button : picker->findChildren<QAbstractButton *>())
            if (button->text() == QStringLiteral("Luty")) {
                button->click();
                chosen = true;
                break;
            }
        // sendEvent delivers the key synchronously, so the visibility check below already sees
        // whether Esc closed the picker.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(picker, &esc);
        // A picker that ignored Esc would keep ShowPicker waiting forever; closing it here lets
        // the test go on to a failed check instead of hanging.
        if (picker->isVisible())
            picker->done(QDialog::Rejected);
    });
    Selector->ShowPicker();
    EXPECT_TRUE(chosen);
}

// 31 January, then February chosen in the month box: the boxes read 31 February.
void MakeImpossible(TDateTimeSelector *Selector)
{
    // A selector of time alone has no month to spoil. A failed assertion leaves only this helper,
    // and the check at the end of Lose then fails too if a date is still there.
    const bool timeOnly = Selector->DataType() == dtTime;
    ASSERT_FALSE(timeOnly);
    Selector->SetDateTime(EncodeDateTime(QDate(2030, 1, 31), QTime(12, 0)));
    // Changes the month box and nothing else, so the day box keeps its 31 and the boxes together
    // make no date.
    Selector->SetPart(dpMonth, 2);
}

// Brings the selector to the one state the tests start from: whichever way the date was lost,
// DateTime() must read EmptyDateTime. The closing assertion keeps a loss that did not happen from
// passing as a frame's fault.
void Lose(TDateTimeSelector *Selector, TLoss Loss)
{
    if (Loss == TLoss::PickerEsc)
        EmptyByPicker(Selector);
    else
        MakeImpossible(Selector);
    ASSERT_EQ(Selector->DateTime(), EmptyDateTime);
}

// The frames the emulator took (without the status queries "#n"), once Count are there or after 10 s; the
// transcript is cleared.
QList<QByteArray> Sent(DeviceEmulator &Emu, int Count)
{
    QElapsedTimer waited;
    waited.start();
    QList<QByteArray> sent;
    do {
        Emu.waitForIdle();
        // The list is rebuilt from the whole transcript in every round, so a frame seen in an
        // earlier round is not counted twice.
        sent.clear();
        for (const auto &entry : Emu.transcript())
            if (entry.request.kind == EmulatorRequestKind::Frame && entry.request.data != "#n")
                sent.append(entry.request.data);
        // At least Count frames end the wait, and any beyond it are returned as well, so a caller
        // comparing whole lists notices an extra frame. With Count 0 the first round is the last:
        // the answer is what has arrived by then, with no wait for latecomers.
        if (sent.size() >= Count)
            break;
        QThread::msleep(2);
    } while (waited.elapsed() < 10000);
    // The next call sees only frames that come after this one. After a timeout the shorter list is
    // returned as it is, and the caller's comparison reports it.
    Emu.clearTranscript();
    return sent;
}

// One row of the emulator test: a frame, one of its selectors and the form that uses it. An empty
// Prepare means the frame's first form already carries the date; an empty Sent leaves out the
// second half, in which a real date is sent.
struct TDeviceCase {
    const char *Name;
    // Makes the frame (a frame of the operations window's kind).
    std::function<TBasicFrame *()> Make;
    // The selector whose date goes out.
    QString Selector;
    // Chooses the form whose packet carries the date.
    std::function<void(TBasicFrame *)> Prepare;
    // The packet sent with the date set to 2030-03-04 12:00 (the frame works with a real date).
    QByteArray Sent;
};

// Finds a control in either kind of frame. One built from a description is asked through its core
// by control name; a frame without a core, or a control of another type than T, falls through to
// the search by object name. Null when neither finds it, so callers check.
template <class T> T *Child(QWidget *Frame, const QString &Name)
{
    if (TSpecFrameCore *core = SpecCoreOf(Frame))
        if (auto *w = qobject_cast<T *>(core->Control(Name)))
            return w;
    return Frame->findChild<T *>(Name);
}

// Chooses by index, counted from 0, so 1 is the second item. A combo box is set directly and its
// signals do the rest; a choice not shown as a combo box goes through the frame's state.
void ChooseItem(QWidget *Frame, const QString &Name, int Index)
{
    if (auto *combo = Child<QComboBox>(Frame, Name)) {
        combo->setCurrentIndex(Index);
        return;
    }
    TSpecFrameCore *core = SpecCoreOf(Frame);
    ASSERT_TRUE(core) << Name.toStdString();
    // A copy of the state is changed and then handed back with SetState. React comes last because
    // it has to work from the new index when it adapts the rest of the form.
    TFrameState s = core->State();
    s[Name].Index = Index;
    core->SetState(s);
    core->React(Name);
}

// setText replaces the whole content and emits textChanged but not textEdited, so a frame
// listening only for the latter would not notice this text.
void TypeText(QWidget *Frame, const QString &Name, const QString &Text)
{
    auto *edit = Child<QLineEdit>(Frame, Name);
    ASSERT_TRUE(edit) << Name.toStdString();
    edit->setText(Text);
}

// A frame with two dates has a row for each, so that each is lost while the other stays as it was.
// The expected packets show the same moment, 4 March 2030 12:00, in each frame's own form:
// 30;03;04;12;00;00 for the clock, 30;3;4;12;0;0 without leading zeros for the scheduled tax
// rates, 30/03/04 for the inspection date and 04-03-2030 for its confirmation.
std::vector<TDeviceCase> DeviceCases()
{
    return {
        {"Clock", [] { return new TSetDateAndTimeFrame; }, "DateAndTime", {}, "30;03;04;12;00;00$c"},
        {"EndOfFiscalModeFrom", [] { return new TEndFiscalModeFrame; }, "FromDate",
         [](TBasicFrame *F) { ChooseItem(F, "Mode", 1); }, ""},
        {"EndOfFiscalModeTo", [] { return new TEndFiscalModeFrame; }, "ToDate",
         [](TBasicFrame *F) { ChooseItem(F, "Mode", 1); }, ""},
        {"TaxRateChange", [] { return CreateSpecFrame(TSetPTUFrameSpec, nullptr); }, "ConfirmationDate",
         [](TBasicFrame *F) { ChooseItem(F, "ConfirmationType", 1); }, ""},
        {"ScheduledTaxRateChange", [] { return CreateSpecFrame(TPreparePTUChangeFrameSpec, nullptr); },
         "DateAndTime", [](TBasicFrame *F) { ChooseItem(F, "ActionType", 1); },
         "1;30;3;4;12;0;0;1$P23/8/5/0/98.99/99.99/99.99/"},
        {"InspectionDate", [] { return CreateSpecFrame(TInspectionDateFrameSpec, nullptr); }, "Date",
         [](TBasicFrame *F) {
             ChooseItem(F, "InspectionType", 1);
             // The number belongs to the same packet as the date and comes back after it in the
             // expected bytes: 30/03/04/123456789.
             TypeText(F, "DatePhoneNumber", "123456789");
         },
         "1^t30/03/04/123456789\r"},
        {"LockDate", [] { return CreateSpecFrame(TInspectionDateFrameSpec, nullptr); }, "LockDate",
         [](TBasicFrame *F) {
             // Index 2 opens the form with LockDate, where index 1 opens the one with Date; the
             // test checks that the selector is enabled before relying on the choice.
             ChooseItem(F, "InspectionType", 2);
             TypeText(F, "LockPhoneNumber", "123456789");
         },
         ""},
        {"InspectionConfirmation",
         [] { return CreateSpecFrame(TServiceInspectionConfirmationFrameSpec, nullptr); },
         "NextInspectionDate",
         {},
         "20$oJXQ/975\rJan\rKowalski\r123 456 789\r04-03-2030\r"},
        {"CurrencyChange",
         [] { return CreateSpecFrame(TCurrencyChangeFrameSpec, nullptr); },
         "DateAndTime",
         {},
         ""},
    };
}

class DatedFramesOnEmulator : public ::testing::TestWithParam<TLoss> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        On.Link->SetCharacterSet(0);
    }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    // Built on the emulator and therefore declared after it: members are destroyed in reverse
    // order, so the link goes before the emulator it talks to.
    TLinkOnEmulator On{Emu, true};
};

// All cases run over one link, one emulator and one list of message boxes. Each case therefore
// clears the transcript and counts boxes from where the previous case left them.
TEST_P(DatedFramesOnEmulator, NothingGoesOutAndTheSelectorIsNamed)
{
    for (const TDeviceCase &c : DeviceCases()) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TBasicFrame> frame(c.Make());
        frame->SetCommunicationObject(On.Link.get());
        frame->show();
        // QApplication::focusWidget() answers for the active window, so without this the focus
        // check below would have nothing to find.
        QApplication::setActiveWindow(frame.get());
        if (c.Prepare)
            c.Prepare(frame.get());
        auto *selector = Child<TDateTimeSelector>(frame.get(), c.Selector);
        ASSERT_TRUE(selector);
        // Asks about the selector and its parents up to the frame. A disabled selector would mean
        // that Prepare chose the wrong form, one that does not use this date.
        ASSERT_TRUE(selector->isEnabledTo(frame.get())) << "the date goes out in this form";
        auto *send = frame->findChild<QPushButton *>("ButtonSend");
        ASSERT_TRUE(send);

        Lose(selector, GetParam());
        QApplication::setActiveWindow(frame.get()); // the picker had it
        // Takes the focus away from the selector, so that finding it there after the click proves
        // the error put it there.
        frame->setFocus();
        Emu.clearTranscript();
        const qsizetype shown = Boxes.Requests().size();
        Boxes.Answer(TMessageButton::Yes); // the end of fiscal mode's question, should it come
        send->click();
        // Exactly one box: the error. Had the frame asked its question before checking the date,
        // there would be two and the test would fail.
        ASSERT_EQ(Boxes.Requests().size(), shown + 1);
        const TMessageRequest &error = Boxes.Requests().back();
        EXPECT_EQ(error.Kind, TMessageKind::Error);
        EXPECT_TRUE(error.Text.startsWith("Nieprawidłowa data")) << error.Text.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), selector) << "the input error is on the selector";
        Emu.waitForIdle();
        EXPECT_EQ(Sent(Emu, 0), QList<QByteArray>{});

        // With a real date the frame works again.
        if (!c.Sent.isEmpty()) {
            selector->SetDateTime(EncodeDateTime(QDate(2030, 3, 4), QTime(12, 0)));
            send->click();
            // The count has not moved since the error, so the second click brought up neither
            // another error nor a question.
            EXPECT_EQ(Boxes.Requests().size(), shown + 1);
            // Comparing the whole list requires this one frame and no other; only the status
            // queries are left out by Sent.
            EXPECT_EQ(Sent(Emu, 1), QList<QByteArray>{c.Sent});
        }
        // The link outlives the frame and serves the next case, so the frame lets go of it before
        // it is destroyed at the end of the round.
        frame->SetCommunicationObject(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Losses, DatedFramesOnEmulator,
                         ::testing::Values(TLoss::PickerEsc, TLoss::ImpossibleBoxes), [](const auto &Info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must differ within the suite.
                             return std::string(Info.param == TLoss::PickerEsc ? "EmptiedByThePicker"
                                                                               : "ImpossibleBoxes");
                         });

// ---- every other dated packet, on its frame description ----

struct TSpecCase {
    const char *Name;
    const FrameSpec *Spec;
    // Names the control that is emptied and, equally, the one the input error must report.
    QString Selector;
    // Sets the form whose packet carries the date.
    std::function<void(TFrameState &)> Prepare;
    bool Request = false; // BuildRequest rather than Build
    // The frame's own builder, for a frame whose run builds its range packet itself.
    std::function<QByteArray(const TFrameState &)> Packet;
};

// Does on a bare state what choosing an item does in a window: index, text, then the description's
// reaction, if it has one. React comes last since it reads the new choice.
void Pick(const FrameSpec &Spec, TFrameState &S, const QString &Name, int Index)
{
    S[Name].Index = Index;
    // An index outside the items, such as -1 for no choice, changes Index alone and leaves the old
    // text.
    if (Index >= 0 && Index < S[Name].Items.size())
        S[Name].Text = ToBytes(S[Name].Items[Index]);
    if (Spec.React)
        Spec.React(S, Name);
}

void Tick(const FrameSpec &Spec, TFrameState &S, const QString &Name, bool On)
{
    S[Name].Checked = On;
    if (Spec.React)
        Spec.React(S, Name);
}

// Where a range can be given in several ways, the index decides which selectors count: the events
// report uses FromDate with RangeType 1 and ToDateTime with RangeType 2. A row that names its own
// builder writes out false before it, as the fields are filled by position.
std::vector<TSpecCase> SpecCases()
{
    return {
        {"Certificates", &TSetCertificatesFrameSpec, "DateAndTime",
         [](TFrameState &S) { Tick(TSetCertificatesFrameSpec, S, "SendDateAndTime", true); }},
        {"ECopyFrom", &TECopyFrameSpec, "Date1", {}, true},
        {"ECopyTo", &TECopyFrameSpec, "Date2", {}, true},
        {"ECopyPrintouts", &TECopyPrintoutsFrameSpec, "Date1",
         [](TFrameState &S) { Pick(TECopyPrintoutsFrameSpec, S, "Range", 0); }},
        {"ProcessLogs", &TReadLogsFrameSpec, "FromDateAndTime", {}, true},
        {"ProcessLogsTo", &TReadLogsFrameSpec, "ToDateAndTime", {}, true},
        {"DailyReport", &TDailyReportFrameSpec, "Date",
         [](TFrameState &S) { Pick(TDailyReportFrameSpec, S, "CommandType", 1); }},
        {"PeriodicalReport", &TPeriodicalReportsFrameSpec, "ToDate", {}},
        {"FiscalMemory", &TReadFiscalMemoryFrameSpec, "FromDateAndTime", {}},
        {"ReadPeriodicalReport", &TReadPeriodicalReportFrameSpec, "FromDate", {}, true},
        {"EventsReportByDay", &TEventsReportFrameSpec, "FromDate",
         [](TFrameState &S) { Pick(TEventsReportFrameSpec, S, "RangeType", 1); }},
        {"EventsReportByMoment", &TEventsReportFrameSpec, "ToDateTime",
         [](TFrameState &S) { Pick(TEventsReportFrameSpec, S, "RangeType", 2); }},
        {"ProtectedMemoryPrintouts", &TPrintoutsFromProtectedMemoryFrameSpec, "ToDate",
         [](TFrameState &S) { Pick(TPrintoutsFromProtectedMemoryFrameSpec, S, "RangeType", 1); }},
        {"ProtectedMemoryDocument", &TPrintProtectedMemoryDocumentFrameSpec, "FromDateAndTime",
         [](TFrameState &S) { Pick(TPrintProtectedMemoryDocumentFrameSpec, S, "RangeType", 0); }},
        {"DeviceEvents", &TEventsFrameSpec, "FromDate", {}},
        {"InvoicePaymentDate", &TInvoiceOpenFrameSpec, "PaymentDate",
         [](TFrameState &S) { Tick(TInvoiceOpenFrameSpec, S, "UsePaymentDate", true); }},
        {"InvoiceSaleDate", &TInvoiceOptionsFrameSpec, "SaleDate", {}},
        {"InvoiceVerification", &TInvoiceVerificationFrameSpec, "DateAndTime", {}},
        {"TicketValidity", &TTicketLineFrameSpec, "ValidTo", {}},
        {"TicketReports", &TTicketReprtsFrameSpec, "FromDate", {}},
        {"ConcessionsInfo",
         &TDailyReportsConcessionsInfoFrameSpec,
         "ToDate",
         {},
         false,
         &DailyReportsRangePacket},
        {"DrugOrder", &TDrugOrderFrameSpec, "ReleaseDate", {}},
        {"PharmacyCashdeskReport", &TPharmacyCashdeskReportFrameSpec, "FromDateAndTime", {}},
        {"TaxiTrip", &TTaxiReceiptCloseFrameSpec, "TripEndDateAndTime", {}},
        {"DiscountRule", &TDiscountRuleFrameSpec, "StartDateAndTime", {}},
    };
}

TEST(DatedFrameDescriptions, AnEmptySelectorIsAnInputErrorOnIt)
{
    const QDateTime now(QDate(2030, 3, 4), QTime(12, 0));
    // Fixes the clock for the builders to the same moment as the context, so the outcome does not
    // depend on the day the test runs.
    SetBuildClock([now] { return now; });
    TBuildContext context;
    context.Today = now.date();
    context.Now = now;
    for (const TSpecCase &c : SpecCases()) {
        SCOPED_TRACE(c.Name);
        TFrameState s = InitialState(*c.Spec);
        // Selectors a frame's constructor fills hold a date too.
        for (TControlState &control : s.Controls)
            if (control.Date == EmptyDateTime)
                control.Date = EncodeDateTime(now.date(), now.time());
        // Runs once no control is left with an empty date, so the reactions set off by Pick and
        // Tick work from real dates.
        if (c.Prepare)
            c.Prepare(s);
        ASSERT_TRUE(s.Has(c.Selector));
        // Takes the state by value: whatever a builder does to it, the second build starts from
        // the same s as the first.
        auto build = [&](TFrameState State) {
            // A frame's own builder goes before the other two; its single packet is wrapped in a
            // list so that all three ways return the same type.
            if (c.Packet)
                return TPackets{c.Packet(State)};
            return c.Request ? c.Spec->BuildRequest(State, context) : c.Spec->Build(State, context);
        };
        // A real date builds.
        EXPECT_NO_THROW(build(s));
        // The only change since the build that succeeded, so an error now can come from nothing
        // but this date.
        s[c.Selector].Date = EmptyDateTime;
        try {
            const TPackets packets = build(s);
            // Reached only if nothing was thrown. The first packet is shown to tell what would
            // have gone out, and an empty list is allowed for.
            ADD_FAILURE() << "built " << (packets.empty() ? std::string() : packets.front().toStdString());
        } catch (const EFrameInputError &e) {
            EXPECT_EQ(e.Control(), c.Selector);
            EXPECT_EQ(QString::fromUtf8(e.what()), "Nieprawidłowa data.");
        }
    }
    // The clock was set through a free function, not in an object of this test, so it has to be
    // cleared here to keep later tests off the fixed moment.
    SetBuildClock({});
}

// The frame description's run shows the selector's page before it focuses it.
TEST(DatedFrameDescriptions, TheSelectorsPageIsShown)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TInvoiceOptionsFrameSpec, nullptr));
    TSpecFrameCore *core = SpecCoreOf(frame.get());
    frame->show();
    QApplication::setActiveWindow(frame.get());
    auto *selector = qobject_cast<TDateTimeSelector *>(core->Control("SaleDate"));
    QTabWidget *pages = core->Pages();
    ASSERT_TRUE(selector && pages);
    // Moves to the last page to hide the selector. The assertion below makes sure it is hidden;
    // otherwise the page switch would go untested.
    pages->setCurrentIndex(pages->count() - 1);
    ASSERT_FALSE(selector->isVisible());
    selector->Clear();
    try {
        // Runs the builder through the core without any link: the switch of page and the focus
        // have to come from RunBuild itself as the error passes through it.
        core->RunBuild(TInvoiceOptionsFrameSpec.Build);
        ADD_FAILURE() << "built";
    } catch (const EFrameInputError &e) {
        EXPECT_EQ(e.Control(), "SaleDate");
    }
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_TRUE(selector->isVisible());
    // Qt does not give the focus to a hidden widget until it is shown, so this holds only if the
    // page was changed as well.
    EXPECT_EQ(QApplication::focusWidget(), selector);
}

} // namespace
