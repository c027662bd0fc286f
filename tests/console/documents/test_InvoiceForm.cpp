// The invoice editor window: the packets it builds against what the invoice frames build from the same
// fields, the whole send on the emulator over TCP and a pty, "Podlicz", the ".fv" document, the question
// on closing a changed invoice and a picture of its three pages for a person to look at.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.IniFile.h"
#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "DateTimeSelector.h"
#include "DocumentEditors.h"
#include "FileChooser.h"
#include "FormInvoice.h"
#include "FrameInvoiceOpen.h"
#include "FrameInvoiceOptions.h"
#include "FrameSend.h"
#include "InvoiceDocument.h"
#include "MessageBoxes.h"
#include "ReceiptFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace console;

namespace {

// The transport a parameterised test runs over.
enum class TPort { Tcp, Pty };

void SetData(TSpecFrameCore &Frame, const QString &Name, const QByteArray &Text)
{
    // The whole state is read, changed in one field and written back, so the frame's other fields
    // keep their values.
    TFrameState s = Frame.State();
    s[Name].Text = Text;
    Frame.SetState(s);
}

// The fields of one invoice on all three pages: a bread line, a deposit line, a payment in cash, the
// buyer with Polish letters, an address memo, three copies on "Dane faktury" and seven on the options page.
void FillInvoice(TInvoiceForm *Form, int CloseKind)
{
    // The name "(kaucja)" is what makes the second row a deposit. The amounts used throughout come
    // from here: 2 at 1.50 is 3.00, the deposit adds 0.50, and 10.00 in cash leaves 6.50 change.
    const QStringList rows[] = {{"Chleb", "2", "A", "1.50", ""}, {"(kaucja)", "1", "A", "0.50", ""}};
    // SetCell takes the column first, then the row; items begin in grid row 1.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < rows[row].size(); ++col)
            Form->InvoiceItemsGrid->SetCell(col, row + 1, rows[row][col]);
    Form->PaymentFormsGrid->SetCell(1, 1, "10.00");
    Form->ReceiptCloseCO->setCurrentIndex(CloseKind);
    Form->SendTransactionID->setChecked(true);
    TFrameState data = Form->InvoiceDataFrame->State();
    data["Number"].Text = "FV/7/2026";
    // The letter d is written as \x64 because a hex escape takes in every hex digit after it:
    // "\xF3d" would be read as one number too big for a char.
    data["Buyer"].Text = "Hurtownia \xA3\xF3\x64\xBC";
    data["AdditionalLines"].Lines = {"ul. D\xB3uga 1", "00-001 Warszawa"};
    data["AdditionalCopyCount"].Text = "3";
    data["InvoiceType"].Index = 1;
    data["UsePaymentDate"].Checked = true;
    Form->InvoiceDataFrame->SetState(data);
    TFrameState options = Form->InvoiceOptionsFrame->State();
    // Deliberately different from the 3 on the data page, so that a test can tell which of the two
    // counts was sent.
    options["AdditionalCopyCount"].Text = "7";
    options["PaymentForm"].Text = "Got\xF3wka";
    options["Seller"].Text = "Anna";
    Form->InvoiceOptionsFrame->SetState(options);
}

// The packets the invoice-start and invoice-options frames build from the editor's fields.
QByteArrayList FramePackets(TInvoiceForm *Form, TQX210 *Link)
{
    // These frames are separate from the ones in the editor, so the packets give an independent
    // expectation to compare the editor's sending with.
    TInvoiceOpenFrame open;
    TFrameState openState = open.State();
    const TFrameState data = Form->InvoiceDataFrame->State();
    // Only the listed keys are carried over; the start frame keeps its own state for anything
    // else.
    for (const QString &key : InvoiceOpenFileKeys())
        openState[key] = data[key];
    open.SetState(openState);
    open.CommunicationObject = Link;
    TPackets packets;
    open.BuildPackets(packets);

    TInvoiceOptionsFrame options;
    options.SetState(Form->InvoiceOptionsFrame->State());
    // The editor sends the copy count of the data page, so the 3 from there has to replace the
    // options page's 7 before the packet is built.
    SetData(options, "AdditionalCopyCount", data.Text("AdditionalCopyCount"));
    // The text of the additional-information memo is carried over on its own, as plain text,
    // besides the frame's state.
    options.AdditionalInfoFrame->RTF->setPlainText(
        Form->InvoiceOptionsFrame->AdditionalInfoFrame->RTF->toPlainText());
    options.CommunicationObject = Link;
    TPackets optionPackets;
    options.BuildPackets(optionPackets);
    // Callers rely on this order: the start packet first, the options packet second.
    return packets + optionPackets;
}

} // namespace

class InvoiceFormTest : public ::testing::Test {
protected:
    // Registration has to come first, since NewEditor asks the document registry for its editor by
    // number.
    void SetUp() override { RegisterDocumentEditors(); }
    TInvoiceForm *NewEditor(TQX210 *Link = nullptr)
    {
        // Editor number 3 must be the invoice editor; the cast below fails the test if the
        // registry yields another type.
        TDocumentEditor *editor = CreateDocumentEditor(3, area, Link);
        auto *form = dynamic_cast<TInvoiceForm *>(editor);
        EXPECT_NE(form, nullptr);
        // The form becomes a window of the MDI area, as it would in the program, so closing it
        // goes through its real close handling.
        area->addSubWindow(form);
        form->showMaximized();
        return form;
    }
    QString File(const QString &Name) const { return dir.filePath(Name); }

    // Tests give the answers to questions ahead of time and afterwards read what was asked from
    // Requests, so no dialog waits for a person.
    TScriptedMessageBoxes boxes;
    TScriptedFileChooser files;
    QTemporaryDir dir;
    QMainWindow window;
    QMdiArea *area = new QMdiArea;
};

TEST_F(InvoiceFormTest, CreatedWithItsDefaultsAndTheOptionsFrameReset)
{
    // This test shows a real main window because it takes pictures of it; the others do not need
    // one on screen.
    window.setCentralWidget(area);
    window.resize(1100, 760);
    window.show();
    TInvoiceForm *form = NewEditor();
    EXPECT_EQ(form->windowTitle(), "Nowa faktura");
    EXPECT_EQ(form->TotalLB->text(), "0.00 zł") << "the total in the form \"Podlicz\" shows";
    EXPECT_EQ(form->MainPageControl->currentIndex(), 0);
    EXPECT_EQ(form->MainPageControl->tabText(1), "Dane faktury");
    const TFrameState data = form->InvoiceDataFrame->State();
    EXPECT_EQ(data["PaymentDate"].Date, EncodeDateTime(QDate(2016, 1, 1), QTime()));
    EXPECT_EQ(data.Text("AdditionalCopyCount"), "1");
    EXPECT_FALSE(data.Has("Save")) << "the start frame's file buttons are not on the page";
    const TFrameState options = form->InvoiceOptionsFrame->State();
    EXPECT_EQ(options.Index("Protocol"), 0) << "reset: the standard protocol";
    EXPECT_FALSE(form->InvoiceOptionsFrame->Control("Protocol")->isVisibleTo(form));
    EXPECT_EQ(options.Text("PaymentForm"), "") << "reset empties the frame's own defaults";
    EXPECT_FALSE(form->InvoiceOptionsFrame->Title->isVisibleTo(form));
    EXPECT_FALSE(form->Modified());

    // Its own buttons have no link: the frame framework's missing-link error.
    EXPECT_THROW(form->InvoiceOptionsFrame->ButtonSendClick(), ECommunicationObjectNotAssigned);

    for (int page = 0; page < 3; ++page) {
        // Only the current page is drawn, so each one has to be selected before the window is
        // grabbed.
        form->MainPageControl->setCurrentIndex(page);
        const char *names[] = {"invoice-items", "invoice-data", "invoice-options"};
        EXPECT_TRUE(
            window.grab().save(testsupport::outputDir("console-documents") + "/" + names[page] + ".png"));
    }
}

TEST_F(InvoiceFormTest, TheStartAndOptionsPacketsFollowDaneFaktury)
{
    TInvoiceForm *form = NewEditor();
    // An empty address memo: three lines announced and sent, and the memo holds them afterwards.
    const QByteArray start = form->BuildInvoiceStart();
    // The second parameter of the start packet is the number of memo lines. Using value() instead
    // of an index makes a packet without semicolons fail the comparison rather than stop the run.
    EXPECT_EQ(start.split(';').value(1), "3");
    EXPECT_TRUE(start.contains("$h\r\r\r\r")) << start.toStdString();
    EXPECT_EQ(form->InvoiceDataFrame->State()["AdditionalLines"].Lines.size(), 3);

    FillInvoice(form, 0);
    const QByteArray options = form->BuildInvoiceOptions();
    EXPECT_TRUE(options.startsWith("3;"))
        << "the copy count of \"Dane faktury\", not the page's 7: " << options.toStdString();
    EXPECT_FALSE(options.contains("Hurtownia Nabywca")) << "the standard protocol sends no buyer";

    // Only a loaded document can turn the hidden protocol to 2017: its parameter and texts follow.
    TFrameState s = form->InvoiceOptionsFrame->State();
    s["Protocol"].Index = 1;
    s["Buyer"].Text = "Kupiec";
    form->InvoiceOptionsFrame->SetState(s);
    const QByteArray p2017 = form->BuildInvoiceOptions();
    // Both packets come from the same form and differ only in protocol and buyer, so one more
    // semicolon means exactly one more parameter.
    EXPECT_EQ(p2017.count(';'), options.count(';') + 1);
    // The buyer is the last text of the 2017 packet, closed by its carriage return.
    EXPECT_TRUE(p2017.endsWith("Kupiec\r")) << p2017.toStdString();
}

TEST_F(InvoiceFormTest, PodliczLeavesTheDepositOutOfTheCashRowButTheChangeCountsIt)
{
    TInvoiceForm *form = NewEditor();
    FillInvoice(form, 1);
    form->TotalDiscountED->setText("10");
    // A second payment is entered only to show that "Podlicz" clears it: afterwards the cash row
    // alone holds the total and this row is empty.
    form->PaymentFormsGrid->SetCell(1, 2, "5.00");
    form->PaymentFormsGrid->SetCell(2, 2, "Visa");
    form->CalcBt->click();
    EXPECT_EQ(form->PaymentFormsGrid->Cell(1, 1), "2.70") << "3.00 less 10 %, the deposit adds nothing";
    EXPECT_EQ(form->PaymentFormsGrid->Cell(1, 2), "");
    EXPECT_EQ(form->PaymentFormsGrid->Cell(2, 2), "");
    EXPECT_EQ(form->TotalLB->text(), "2.70 zł");

    // The change: 10.00 given less the discounted total and the deposit's 0.50.
    TReceiptDocument doc = form->Document();
    // "Podlicz" has just replaced the cash amount with 2.70, so the 10.00 is put back in the
    // document to leave something to give change from.
    doc.Payments[1].Amount = "10.00";
    const std::unique_ptr<TEndChoice> end = ChooseInvoiceEnd(doc, {});
    // 10.00 less 2.70 less 0.50 is 6.80. The deposit is missing from the total, yet it still
    // lowers the change.
    EXPECT_EQ(end->End2Args.A9, "6.80");
    EXPECT_EQ(end->End2Args.A7, "0.00") << "no deposit goes with an invoice";
    EXPECT_EQ(end->End2Args.N9, 0);

    // Close kind 2: the deposit lists stay empty.
    doc.CloseKind = 2;
    const std::unique_ptr<TEndChoice> end3 = ChooseInvoiceEnd(doc, {});
    EXPECT_EQ(end3->End3Args.ListAAmounts->size(), 0);
    // The other end form carries the same change, 6.80, in a different argument.
    EXPECT_EQ(end3->End3Args.A5, "6.80");
}

class InvoiceSending : public InvoiceFormTest, public ::testing::WithParamInterface<TPort> {
protected:
    QByteArrayList Frames(int Count)
    {
        // A request of any kind counts towards the wait, but only frames are returned. Waiting for
        // idle afterwards lets surplus frames arrive too, so the list can be longer than Count and
        // a comparison will notice.
        emu.waitForRequests(Count, 5000);
        emu.waitForIdle();
        QByteArrayList frames;
        for (const auto &r : emu.transcript())
            if (r.request.kind == EmulatorRequestKind::Frame)
                frames << r.request.data;
        return frames;
    }
    // Only the port under test is opened, TCP or pty, never both.
    DeviceEmulator emu{DeviceEmulator::Options{
        .tcp = GetParam() == TPort::Tcp, .tcpPort = 0, .pty = GetParam() == TPort::Pty}};
    // Member order matters: the link is built on the emulator, and the plain pointer below is
    // borrowed from this object and lives only as long as it does.
    TLinkOnEmulator on{emu, GetParam() == TPort::Tcp};
    TQX210 *link = on.Link.get();
};

TEST_P(InvoiceSending, TheWholeInvoiceEqualsWhatTheInvoiceFramesBuild)
{
    ASSERT_TRUE(on.Connected);
    TInvoiceForm *form = NewEditor(link);
    FillInvoice(form, 1);
    const QByteArrayList frames = FramePackets(form, link);
    // Fatal, because both elements are indexed below.
    ASSERT_EQ(frames.size(), 2);
    form->SendToPrinter();
    const QByteArrayList sent = Frames(6);
    // The last element is compared with itself, so this checks the first five frames and the
    // number of frames; the end frame is examined separately below. If fewer frames came, value(5)
    // is empty and the lists differ in length.
    EXPECT_EQ(sent, (QByteArrayList{"0$e", frames[0], frames[1], "@e882231900000038\r",
                                    "1$lChleb\r2\rA/1.50/3.00/", sent.value(5)}));
    // The end in its plain Polish form: no deposits, the change counting the deposit line.
    EXPECT_TRUE(sent.value(5).contains("$x")) << sent.value(5).toStdString();
    // No discount is set here, so the change is 10.00 less 3.00 less 0.50, that is 6.50.
    EXPECT_TRUE(sent.value(5).contains("/0.00/0.00/6.50/")) << sent.value(5).toStdString();
    EXPECT_EQ(sent.size(), 6) << "the deposit line sends nothing";
}

TEST_P(InvoiceSending, ASendThatFailsEndsTheInvoice)
{
    ASSERT_TRUE(on.Connected);
    TInvoiceForm *form = NewEditor(link);
    FillInvoice(form, 0);
    link->BeginBatch(); // every send reports that nothing went out
    form->SendToPrinter();
    // The buffer is copied while the batch is still open, before CancelBatch ends it.
    const QByteArray held = link->OutputBuffer;
    link->CancelBatch();
    // The start packet was tried and is in the buffer, but neither the options nor an item line
    // follows: the first failed send stops the rest.
    EXPECT_TRUE(held.contains("$h"));
    EXPECT_FALSE(held.contains("@c")) << "nothing after the start";
    EXPECT_FALSE(held.contains("$l"));
    EXPECT_TRUE(boxes.Requests().isEmpty()) << "no time message";
}

TEST_P(InvoiceSending, ADeviceErrorOnALineAsksWhetherToStopAndADepositLineSendsNothing)
{
    ASSERT_TRUE(on.Connected);
    link->SetErrorHandling(2);
    // The request caused by setting the error handling must have arrived before the transcript is
    // cleared, or it could turn up among those of the first round.
    ASSERT_TRUE(emu.waitForRequests(1));
    // Closes the link's printer error dialog each time a status check opens it.
    auto *timer = new QTimer(link);
    QObject::connect(timer, &QTimer::timeout, link, [this] {
        if (link->ErrorDialog()->isVisible())
            link->ErrorDialog()->AbortBt->click();
    });
    // The timer keeps running because the dialog opens inside SendToPrinter, where the test has no
    // chance to click anything itself.
    timer->start(10);
    TInvoiceForm *form = NewEditor(link);
    FillInvoice(form, 0);
    // With the transaction identifier switched off, no "@e" frame appears in the expected list.
    form->SendTransactionID->setChecked(false);
    // Two goods go below the deposit in row 2. The line numbers sent follow the grid rows, so they
    // run 1, 3, 4 and the deposit leaves a gap.
    form->InvoiceItemsGrid->SetCell(0, 3, "Mleko");
    form->InvoiceItemsGrid->SetCell(1, 3, "1");
    form->InvoiceItemsGrid->SetCell(2, 3, "A");
    form->InvoiceItemsGrid->SetCell(3, 3, "2.00");
    form->InvoiceItemsGrid->SetCell(0, 4, "Ser");
    form->InvoiceItemsGrid->SetCell(1, 4, "1");
    form->InvoiceItemsGrid->SetCell(2, 4, "A");
    form->InvoiceItemsGrid->SetCell(3, 4, "5.00");
    struct Case {
        TMessageButton answer;
        bool restSent;
    };
    // The question is whether to stop, so OK ends the sending and No lets it carry on.
    for (const Case &c : {Case{TMessageButton::OK, false}, Case{TMessageButton::No, true}}) {
        emu.clearTranscript();
        emu.clearFaults();
        // The fault is tied to the Mleko line; it is cleared and added afresh in each round so
        // that both answers meet the same error.
        emu.addFault(EmulatorFault::deviceError("3$lMleko", 3, 1));
        boxes.Answer(c.answer);
        // Requests keeps growing over the rounds, so a new question is recognised by comparing
        // with the size before the send.
        const qsizetype asked = boxes.Requests().size();
        form->SendToPrinter();
        ASSERT_EQ(boxes.Requests().size(), asked + 1);
        EXPECT_EQ(boxes.Requests().back().Text, "Drukarka zgłosiła błąd! Czy przerwać transmisję?");
        const QByteArray start = form->BuildInvoiceStart(), options = form->BuildInvoiceOptions();
        // The emulator's keys are shortened frames, so the built packets are cut to match: the
        // start two bytes past "$h", the options right after "@c". Every packet after the first is
        // followed by a status query, shown as "ENQ"; "23#s" comes after the one that reports the
        // error.
        QByteArrayList expected{"0$e", start.left(start.indexOf("$h") + 4),
                                "ENQ", options.left(options.indexOf("@c") + 2),
                                "ENQ", "1$lChleb",
                                "ENQ", "3$lMleko",
                                "ENQ", "23#s"};
        // Only the answer No adds the remaining item and the end of the invoice; after OK nothing
        // may follow "23#s".
        if (c.restSent)
            expected << "4$lSer"
                     << "ENQ"
                     << "1;0;0;0;0;1$e"
                     << "ENQ";
        emu.waitForRequests(int(expected.size()), 5000);
        emu.waitForIdle();
        EXPECT_EQ(emu.requestKeys(), expected) << (c.restSent ? "No" : "OK");
    }
}

// Each TEST_P above runs once for each transport.
INSTANTIATE_TEST_SUITE_P(Ports, InvoiceSending, ::testing::Values(TPort::Tcp, TPort::Pty));

TEST_F(InvoiceFormTest, TheInvoiceDocumentRoundTripAndTheNameStays)
{
    TInvoiceForm *form = NewEditor();
    // The fields are given values other than the defaults here and below, so that one lost in
    // saving or loading shows up as a difference.
    FillInvoice(form, 2);
    form->FooterStringsME->setPlainText("Dzi\u0119kujemy");
    form->EndTypeCO->setCurrentIndex(1);
    form->InvoiceOptionsFrame->AdditionalInfoFrame->RTF->setPlainText("Uwagi");
    TFrameState s = form->InvoiceOptionsFrame->State();
    s["Protocol"].Index = 1;
    form->InvoiceOptionsFrame->SetState(s);
    TFrameState dated = form->InvoiceDataFrame->State();
    dated["PaymentDate"].Date = EncodeDateTime(QDate(2026, 3, 15), QTime());
    form->InvoiceDataFrame->SetState(dated);
    const QString path = File("faktura.fv");
    form->SaveToFile(path);
    // Saving makes the current contents the unchanged state.
    EXPECT_FALSE(form->Modified());

    TInvoiceForm *loaded = NewEditor();
    loaded->LoadFromFile(path);
    EXPECT_EQ(loaded->Document(), form->Document());
    // The document comparison is backed by comparing both built packets, which draw on the data
    // and options pages.
    EXPECT_EQ(loaded->BuildInvoiceStart(), form->BuildInvoiceStart());
    EXPECT_EQ(loaded->BuildInvoiceOptions(), form->BuildInvoiceOptions());
    EXPECT_EQ(loaded->InvoiceOptionsFrame->State().Index("Protocol"), 1);
    // The saved date comes back and is sent as day-month-year; it is in the packet because
    // FillInvoice ticks UsePaymentDate.
    EXPECT_TRUE(loaded->BuildInvoiceStart().contains("15-03-2026\r"));
    EXPECT_FALSE(loaded->Modified());

    // The sections in their order, the items first.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const qsizetype items = text.indexOf("[InvoiceItems]"), data = text.indexOf("[InvoiceData]"),
                    options = text.indexOf("[InvoiceOptionsFrame]");
    // A section that is not found gives -1, so the rising chain starting from zero also proves
    // that all three are there.
    EXPECT_TRUE(items >= 0 && items < data && data < options) << text.toStdString();
    // Both searches begin at the data section, so a match in the items section before it does not
    // count.
    EXPECT_LT(text.indexOf("AdditionalLines", data), text.indexOf("InvoiceType", data));

    // A loaded invoice keeps its name: "&Zapisz" asks for a file.
    EXPECT_EQ(loaded->windowTitle(), "Nowa faktura");
    // No file was scripted, so the chooser yields an empty name; the recorded request proves that
    // it was asked at all.
    EXPECT_EQ(loaded->ChooseFileName(false), "");
    ASSERT_EQ(files.Requests().size(), 1);
    EXPECT_EQ(files.Requests()[0].DefaultExt, "fv");
    EXPECT_EQ(files.Requests()[0].Filter, "Pliki faktur (*.fv);;Wszystkie pliki (*.*)");
}

TEST_F(InvoiceFormTest, AChangedInvoiceAsksOnClosing)
{
    TInvoiceForm *untouched = NewEditor();
    EXPECT_TRUE(untouched->close());
    EXPECT_TRUE(boxes.Requests().isEmpty());

    struct Case {
        TMessageButton answer;
        QString file; // the save dialog's answer
        bool closed, saved;
    };
    const QString path = File("zamknieta.fv");
    // The order matters: only the last case writes the file, so the check that it does not exist
    // holds for the three before it. Yes with an empty file name stands for a cancelled save
    // dialog, which must leave the invoice open.
    for (const Case &c :
         {Case{TMessageButton::Cancel, {}, false, false}, Case{TMessageButton::Yes, {}, false, false},
          Case{TMessageButton::No, {}, true, false}, Case{TMessageButton::Yes, path, true, true}}) {
        TInvoiceForm *edited = NewEditor();
        // Turns null by itself when the form is deleted, so it can be tested after closing without
        // touching freed memory.
        QPointer<TInvoiceForm> alive = edited;
        // A change on any page counts.
        SetData(*edited->InvoiceDataFrame, "Number", "FV/1");
        boxes.Answer(c.answer);
        // The save dialog comes up only after Yes, so an answer for it is given only then and none
        // is left over for a later case.
        if (c.answer == TMessageButton::Yes)
            files.Answer(c.file);
        const qsizetype asked = boxes.Requests().size();
        EXPECT_EQ(edited->close(), c.closed);
        ASSERT_EQ(boxes.Requests().size(), asked + 1);
        EXPECT_EQ(boxes.Requests()[asked].Text, "Czy zapisac zmiany?");
        EXPECT_EQ(QFileInfo::exists(path), c.saved);
        // No event loop is running here, so the deferred deletion has to be delivered by hand;
        // otherwise a closed form would still exist at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alive.isNull(), c.closed);
        if (alive) {
            EXPECT_EQ(alive->windowTitle(), "Nowa faktura") << "a cancelled dialog names nothing";
            SetData(*alive->InvoiceDataFrame, "Number", "");
            // Putting the old text back makes the invoice unchanged again: Modified follows the
            // contents and does not merely remember that an edit took place. The form then closes
            // without a question.
            EXPECT_FALSE(alive->Modified());
            EXPECT_TRUE(alive->close());
        }
    }
}
