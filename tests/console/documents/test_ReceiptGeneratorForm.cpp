// The generator window against the emulator: what a run sends in each mode, the results file, the refusals
// that send nothing, the report schedule, the totals check, the pauses and the device-error question.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleBusy.h"
#include "FileChooser.h"
#include "MessageBoxes.h"
#include "ReceiptGeneratorForm.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Answers draws from a queue, taking each value modulo N so that an oversized one still lands in
// range. With the queue empty every draw is 0, and no test here fills it, so a run in the drawn
// mode picks row 1 each time and stays repeatable.
class TScriptedRandom : public IRandomSource {
public:
    int Random(int N) override
    {
        // This must come before the modulo below, which is undefined for N = 0; a refused draw
        // also leaves the queue untouched.
        if (N <= 0 || Values.empty())
            return 0;
        const int v = Values.front();
        Values.pop_front();
        return v % N;
    }
    std::deque<int> Values;
};

struct TIniValue {
    const char *Section, *Key, *Value;
};
// Builds a document cell by cell, so a test can give the form keys and counts that its own save
// would not produce. The file object goes out of scope on return, before the caller opens the same
// path.
void WriteIni(const QString &FileName, std::initializer_list<TIniValue> Values)
{
    TIniFile ini(FileName);
    for (const TIniValue &v : Values)
        ini.WriteString(v.Section, v.Key, v.Value);
}

class ReceiptGeneratorForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal check: without a connection the test body does not run, so nothing goes on to
        // use the link or a form that was not created.
        ASSERT_TRUE(Link.Connected);
        // The daily report reads the device clock, which the link asks without check characters.
        Emu.setStrict(false);
        Form = std::make_unique<TReceiptGeneratorForm>(nullptr, Link.Link.get(), &Random);
        // The unique_ptr owns the form. If an accepted close() deleted the widget as well, the
        // pointer would delete it a second time at the end of the test.
        Form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Drops what connecting and building the form put on the wire, so each test counts only
        // the frames of its own run.
        Emu.clearTranscript();
    }

    // The frames the device received, in order. The link does not wait for the device to take a frame that
    // has no answer, so an ENQ, which is answered after everything before it, settles the transcript first.
    QList<QByteArray> Frames() const
    {
        unsigned char status = 0;
        Link.Link->QueryStatusByte(5, status);
        QList<QByteArray> frames;
        // Only entries of the frame kind are kept. The settling ENQ, and those a run sends itself,
        // therefore never show up, and a refused run can be checked with isEmpty().
        for (const EmulatorTranscriptEntry &e : Emu.transcript())
            if (e.request.kind == EmulatorRequestKind::Frame)
                frames << e.request.data;
        return frames;
    }
    // Both filters have to match, but an empty one matches every frame, so either can be used
    // alone. It goes through Frames(), so the transcript is settled here too, at the price of one
    // more ENQ on the line.
    QList<QByteArray> FramesStarting(const QByteArray &Start, const QByteArray &Contains = {}) const
    {
        QList<QByteArray> found;
        for (const QByteArray &f : Frames())
            if (f.startsWith(Start) && f.contains(Contains))
                found << f;
        return found;
    }
    // Default settings with just these rows: the table has no unnamed rows after them, so the last
    // row given is also the last of the grid.
    static GeneratorSettings Goods(std::initializer_list<TGoodsRow> Rows)
    {
        GeneratorSettings s;
        s.Goods = Rows;
        return s;
    }

    // The order of these members matters. The link is built on the emulator, and the form holds
    // pointers to the link and to the random source; members are destroyed in reverse, so the form
    // goes first, while what it points to still exists.
    DeviceEmulator Emu;
    TLinkOnEmulator Link{Emu, true};
    TScriptedRandom Random;
    // Stands in for the message boxes. A test queues its replies with Answer() before the action
    // that asks, and Requests() keeps each box in order for the whole test, so counts and indexes
    // run on from one step to the next.
    TScriptedMessageBoxes Boxes;
    std::unique_ptr<TReceiptGeneratorForm> Form;
};

TEST_F(ReceiptGeneratorForm, RangeRowsPricesAndTheClosingCancel)
{
    GeneratorSettings s = Goods({{"Jeden", "A", "1.00"},
                                 {"Dwa", "A", "2.00"},
                                 {"Trzy", "B", "0.001"},
                                 {"Cztery", "A", "4.00"},
                                 {"Piec", "C", "5.00"},
                                 {"Szesc", "A", "6.00"}});
    // Beg and End are row numbers from 1 and both belong to the range, so 3 to 5 means Trzy,
    // Cztery and Piec. Four lines are one more than the range holds, which forces the wrap.
    s.SectionOption = 1, s.Beg = "3", s.End = "5", s.Lines = "4";
    Form->SetSettings(s);
    Form->SendToPrinter();

    const QList<QByteArray> lines = FramesStarting("", "$l");
    ASSERT_EQ(lines.size(), 4);
    // The packet keeps the price as typed, 0.001, next to the raised value 0.01; only the value is
    // lifted to the minimum.
    EXPECT_EQ(lines[0], "1$lTrzy\r1.0000\rB/0.001/0.01/") << "a price below a grosz still sells for 0.01";
    EXPECT_TRUE(lines[1].startsWith("2$lCztery\r"));
    EXPECT_TRUE(lines[2].startsWith("3$lPiec\r"));
    EXPECT_TRUE(lines[3].startsWith("4$lTrzy\r")) << "back to the range's first row";
    const QList<QByteArray> frames = Frames();
    EXPECT_EQ(frames.first(), "0$h");
    ASSERT_GE(frames.size(), 2);
    // The total is the sum of the raised line values: 0.01 + 4.00 + 5.00 + 0.01 = 9.02. Summing
    // the raw prices would give 9.002. The end frame is second to last because the closing cancel
    // follows it.
    EXPECT_EQ(frames[frames.size() - 2], "1;0$e00A\r9.02/9.02/");
    EXPECT_EQ(frames.last(), "0$e") << "every run ends with a cancel";
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

TEST_F(ReceiptGeneratorForm, PharmacyReceiptsAndAFailedConversionStillCancel)
{
    GeneratorSettings s = Goods({{"Apap", "A", "3.50"}});
    s.Pharmacy = true;
    Form->SetSettings(s);
    Form->SendToPrinter();
    EXPECT_EQ(Frames(), (QList<QByteArray>{"0;0$s", "1$aApap\r1.0000\rR 100%\rA/3.50/3.50/3.50/",
                                           "1$e00A\r3.50/3.50/3.50/", "0$e"}));

    Emu.clearTranscript();
    // The copy count is converted only once the run has started, and the text makes it throw. The
    // exception reaches the caller, yet the cancel has to go out first, so that is the one frame
    // expected.
    s.Copies = "dwa";
    Form->SetSettings(s);
    EXPECT_THROW(Form->SendToPrinter(), EConvertError);
    EXPECT_EQ(Frames(), (QList<QByteArray>{"0$e"}));
}

TEST_F(ReceiptGeneratorForm, ResultsFileLoadsAsAGeneratorOfItsLines)
{
    QTemporaryDir dir;
    const QString results = dir.filePath("wyniki.pgr");
    // An earlier results file. A cell's key is the row number followed directly by the column, so
    // "501" is column 1 of row 50. It has no RandomNameCharacters key, and a document that had one
    // would be refused as a target.
    WriteIni(results,
             {{"Section", "Option", "0"}, {"Database", "501", "stary"}, {"Database", "LinesCount", "50"}});
    GeneratorSettings s = Goods({{"Chleb", "A", "2.50"}, {"Mleko", "B", "3.10"}});
    // Two receipts of three lines make six logged rows, although the goods table has only two.
    s.Lines = "3", s.Copies = "2", s.Save = true, s.FileName = results;
    Form->SetSettings(s);
    Form->SendToPrinter();

    TIniFile ini(results);
    EXPECT_EQ(ini.ReadInteger("Database", "LinesCount", 0), 6);
    for (int c = 1; c <= 6; ++c)
        for (int col = 1; col <= 3; ++col)
            EXPECT_TRUE(ini.ValueExists("Database", QString::number(c) + QString::number(col))) << c << col;
    // Row 4 is the first line of the second receipt. The goods cycle runs on across receipts:
    // Chleb, Mleko, Chleb, then Mleko. A cycle restarted for each receipt would put Chleb here.
    EXPECT_EQ(ini.ReadString("Database", "41", ""), "Mleko");
    EXPECT_FALSE(ini.ValueExists("Database", "501")) << "the old results are replaced";
    EXPECT_FALSE(ini.ValueExists("RandomNames", "RandomNameCharacters"));

    // A second form on the same link reads the file back, so the check covers what a user gets on
    // opening the results, not only the raw keys.
    TReceiptGeneratorForm loaded(nullptr, Link.Link.get(), &Random);
    loaded.LoadFromFile(results);
    const GeneratorSettings back = loaded.Settings();
    ASSERT_EQ(back.Goods.size(), 6);
    EXPECT_EQ(back.Goods[0].Name, "Chleb");
    EXPECT_EQ(back.Goods[5].Price, "3.10");
    EXPECT_EQ(loaded.windowTitle(), "wyniki.pgr");
}

TEST_F(ReceiptGeneratorForm, RefusalsSendAndDeleteNothing)
{
    QTemporaryDir dir;
    const QString document = dir.filePath("test.pgr");
    const QString notes = dir.filePath("notatki.txt");
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("moje notatki\r\n");
    file.close();

    Form->SetSettings(Goods({TGoodsRow{}}));
    Form->SendToPrinter();
    EXPECT_TRUE(Frames().isEmpty()) << "a table of one unnamed row sends nothing, not even the cancel";

    // Items "2" limits the draw to rows 1 and 2, both unnamed; Ser in row 3 is out of reach.
    // Unnamed rows are drawn again, so without the refusal up front the drawing would never end.
    GeneratorSettings drawn = Goods({{"", "A", "1.00"}, {"", "A", "1.00"}, {"Ser", "A", "1.00"}});
    drawn.SectionOption = 2, drawn.Items = "2";
    Form->SetSettings(drawn);
    Form->SendToPrinter();
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, QString::fromUtf8("Brak towarów do losowania w wierszach 1–2."));

    GeneratorSettings logged = Goods({{"Ser", "A", "1.00"}});
    logged.Save = true;
    Form->SetSettings(logged);
    Form->SaveToFile(document);
    // Keeps the saved bytes for the comparison at the end. The lambda's file object closes before
    // the runs below name the same path as their results file.
    const QByteArray saved = [&] {
        QFile f(document);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Neither target counts as a results file: one is a generator document, the other plain text.
    // The run has to refuse before it opens the target for writing, since replacing old results
    // would wipe the user's file.
    for (const QString &target : {document, notes}) {
        logged.FileName = target;
        Form->SetSettings(logged);
        Form->SendToPrinter();
        EXPECT_EQ(Boxes.Requests().last().Text,
                  QString::fromUtf8("Plik wyników \"%1\" nie jest plikiem wyników generatora.").arg(target));
    }
    // One box for the impossible draw and one for each target; the table with a single unnamed row
    // was refused without a message.
    EXPECT_EQ(Boxes.Requests().size(), 3);
    EXPECT_TRUE(Frames().isEmpty()) << Frames().join(" | ").toStdString();
    QFile n(notes), d(document);
    ASSERT_TRUE(n.open(QIODevice::ReadOnly) && d.open(QIODevice::ReadOnly));
    EXPECT_EQ(n.readAll(), "moje notatki\r\n");
    EXPECT_EQ(d.readAll(), saved);

    // ItemsEd "0" with a named first row draws row 1.
    GeneratorSettings zero = Goods({{"Ser", "A", "1.00"}});
    zero.SectionOption = 2, zero.Items = "0", zero.Copies = "2";
    Form->SetSettings(zero);
    Form->SendToPrinter();
    EXPECT_EQ(FramesStarting("1$lSer").size(), 2);
}

TEST_F(ReceiptGeneratorForm, DailyReportsAfterEveryThirdReceipt)
{
    GeneratorSettings s = Goods({{"Ser", "A", "1.00"}});
    s.Copies = "7", s.DailyReportOption = 1, s.ReceiptCount = "3";
    Form->SetSettings(s);
    Form->SendToPrinter();
    // Walks the frames in the order sent. A receipt counts once its end frame appears, and each
    // report notes how many receipts were closed before it, so the list shows where the reports
    // fell and not just how many there were.
    int receipts = 0;
    QList<int> reportsAfter;
    for (const QByteArray &f : Frames()) {
        if (f.startsWith("1;0$e"))
            ++receipts;
        if (f.contains("#r"))
            reportsAfter << receipts;
    }
    EXPECT_EQ(receipts, 7);
    // With a report due after every third receipt, seven receipts give reports after 3 and 6. The
    // seventh starts a new group that is never filled, and the end of the run adds no report for
    // it.
    EXPECT_EQ(reportsAfter, (QList<int>{3, 6}));
    EXPECT_EQ(Form->findChild<QLabel *>("ProgressLb")->text(), "Wydrukowano: 7 z 7");
}

TEST_F(ReceiptGeneratorForm, CheckedCalculationsReportAFaultOnce)
{
    // Leaves an old sale on the device. The check compares the device's totals with sums that
    // start at zero, so a leftover 5.00 in B would look like a fault unless a report clears it
    // first.
    Emu.withState([](EmulatorState &st) { st.values["totalizer B"] = "5.00"; });
    GeneratorSettings s = Goods({{"Chleb", "A", "2.50"}, {"Mleko", "B", "3.10"}});
    s.Lines = "2", s.Copies = "1", s.Check = true, s.Protocol = 2;
    Form->SetSettings(s);
    Form->SendToPrinter();
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << "equal totals stay quiet";
    QList<QByteArray> frames = Frames();
    ASSERT_FALSE(frames.isEmpty());
    // If there is no report frame, value(0) gives an empty array, which is not found among the
    // frames; the index is then -1 and the next check fails instead of passing by accident.
    const qsizetype report = frames.indexOf(FramesStarting("1;", "#r").value(0));
    EXPECT_GE(report, 0) << "the device's old totals are cleared by a daily report first";
    EXPECT_LT(report, frames.indexOf("0$h"));

    Emu.clearTranscript();
    // Makes the device's total for A disagree with the computed one, so that the second run has a
    // fault to find.
    Emu.withState([](EmulatorState &st) { st.values["totalizer fault"] = "A"; });
    s.Copies = "3";
    Form->SetSettings(s);
    Form->SendToPrinter();
    ASSERT_EQ(Boxes.Requests().size(), 1);
    const QString text = Boxes.Requests()[0].Text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Błąd obliczeniowy:\r\n"))) << text.toStdString();
    // The computer's figure is 2.50, one Chleb, so the comparison was made after the first receipt
    // and not over the whole run.
    EXPECT_TRUE(text.contains("\r\nTotalizer drukarki: A = 2") && text.endsWith(", komputera: 2.50"))
        << text.toStdString();
    // The first run left its sales on the device, so this run starts with a report too.
    frames = Frames();
    // Cuts off everything before the first receipt, which removes the opening report; the count
    // below then covers only the reports made because of the fault.
    const QList<QByteArray> afterStart = frames.mid(frames.indexOf("0$h"));
    EXPECT_EQ(std::count_if(afterStart.begin(), afterStart.end(),
                            [](const QByteArray &f) { return f.contains("#r"); }),
              1)
        << "one report for the fault, then the later receipts agree";
    // All three receipts are closed: a difference in the totals is reported but does not stop the
    // run.
    EXPECT_EQ(FramesStarting("1;0$e").size(), 3);
}

TEST_F(ReceiptGeneratorForm, TotalsAreReadWithTheChosenProtocol)
{
    GeneratorSettings s = Goods({{"Chleb", "A", "2.50"}, {"Mleko", "B", "3.10"}, {"Guzik", "B", "0.001"}});
    // Protocol 0 asks for the totals with "#u" frames. The run has to stay with that form, which
    // is why any "#s" frame fails the test further down.
    s.Lines = "3", s.Check = true, s.Protocol = 0;
    // The emulator's "#u" answer carries the cash in the second currency, which the link reads for version 1.
    Link.Link->PrinterVersion = 1;
    Form->SetSettings(s);
    Form->SendToPrinter();
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << "the checked \"#u\" form agrees with the computed totals";
    EXPECT_GE(FramesStarting("#u").size(), 3) << "letters, totals before and after the receipt";
    EXPECT_TRUE(FramesStarting("#s").isEmpty());
    // 3.10 + 0.01 = 3.11: Guzik costs 0.001 and is sold for 0.01. If only one side raised the
    // price, the comparison would report a difference in B.
    EXPECT_EQ(Emu.state().values.value("totalizer B"), "3.11")
        << "the line raised to 0.01 counts on both sides";
}

TEST_F(ReceiptGeneratorForm, AClickDuringAPauseDoesNothing)
{
    GeneratorSettings s = Goods({{"Ser", "A", "1.00"}});
    // One second of pause for each of the two receipts, so there is also a pause after the last
    // one.
    s.Copies = "2", s.FrequencyOption = 1, s.Frequency = "1";
    Form->SetSettings(s);
    Form->show();
    auto *cancel = Form->findChild<QPushButton *>("BillCancel");
    ASSERT_TRUE(cancel);
    bool clicked = false;
    // Fires 400 ms into the first one-second pause, and can do so only because the pause keeps
    // handling events. The flag is read right after SendToPrinter returns, so a true value proves
    // that the click arrived during the run.
    QTimer::singleShot(400, [&] {
        QTest::mouseClick(cancel, Qt::LeftButton);
        clicked = true;
    });
    QElapsedTimer clock;
    clock.start();
    Form->SendToPrinter();
    EXPECT_TRUE(clicked);
    EXPECT_GE(clock.elapsed(), 2000) << "two pauses of a second";
    // A click that got through would send a cancel of its own and make this two.
    EXPECT_EQ(FramesStarting("0$e").size(), 1) << "only the run's own closing cancel";
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

TEST_F(ReceiptGeneratorForm, DeviceErrorQuestionEndsTheRunWithACancel)
{
    // Replaces the emulator's answer to "#s", through which the link asks for the error after a
    // failure. The last error code goes into the reply, so the link learns the code that the fault
    // below has set.
    Emu.addCommand(EmulatorCommand::onFrame("23", "#s", [](EmulatorExchange &x) {
        x.sendFrame("1#X" + QByteArray::number(x.state.lastError) +
                        ";1;0;1;0;5;24;3;5/23/12/1.00/0.00/5.00/ABC",
                    false);
    }));
    // Error 1 strikes the first goods line and, with times = 1, only once. A second receipt would
    // therefore go through, so a single "0$h" proves that the answer ended the run.
    EmulatorFault fault;
    fault.kind = EmulatorFault::Kind::DeviceError;
    fault.selector = "1$lSer";
    fault.code = 1;
    fault.times = 1;
    Emu.addFault(fault);
    Link.Link->SetErrorHandling(1);
    Emu.clearTranscript();
    // SendToPrinter does not return while the link's error dialog is open, so the test cannot
    // press the button itself. This timer looks every 20 ms and clicks Abort as soon as the dialog
    // is visible.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (Link.Link->ErrorDialog()->isVisible())
            Link.Link->ErrorDialog()->AbortBt->click();
    });
    closer.start(20);
    // Queued before the run, because the question whether to end the generation is asked inside
    // SendToPrinter.
    Boxes.Answer(TMessageButton::OK);

    GeneratorSettings s = Goods({{"Ser", "A", "1.00"}});
    s.Copies = "3";
    Form->SetSettings(s);
    Form->SendToPrinter();
    ASSERT_FALSE(Boxes.Requests().isEmpty());
    EXPECT_EQ(Boxes.Requests().last().Text,
              QString::fromUtf8("Drukarka zgłosiła błąd! Czy zakończyć generację?"));
    EXPECT_EQ(FramesStarting("0$h").size(), 1) << "OK ends the run at the first receipt";
    EXPECT_EQ(Frames().last(), "0$e");
}

TEST_F(ReceiptGeneratorForm, DatabaseCheckStopsAtTheFirstIncompleteRow)
{
    GeneratorSettings s =
        Goods({{"Chleb", "A", "2.50"}, {"Mleko", "B", "3.10"}, {"Ser", "", "9.00"}, {"Jaja", "A", "1.00"}});
    Form->SetSettings(s);
    Form->CheckDatabase();
    // The leading digit is the stage, not a row number: 0 opens the check, 1 carries one item and
    // 2 closes it. Ser has no tax letter, so the list ends there and Jaja is not sent although its
    // row is complete; the closing frame still goes out.
    EXPECT_EQ(Frames(), (QList<QByteArray>{"0#b", "1#bChleb\rA/", "1#bMleko\rB/", "2#b"}));
    EXPECT_EQ(Emu.state().values.value("databaseCheck"), "0#b|1#bChleb\rA/|1#bMleko\rB/|2#b");

    Emu.clearTranscript();
    // The check follows the chosen range: with 2 to 2 only Mleko is sent.
    s.SectionOption = 1, s.Beg = "2", s.End = "2";
    Form->SetSettings(s);
    Form->CheckDatabase();
    EXPECT_EQ(Frames(), (QList<QByteArray>{"0#b", "1#bMleko\rB/", "2#b"}));
}

TEST_F(ReceiptGeneratorForm, LinkErrorIsShownAndEndsTheRun)
{
    EmulatorFault silence;
    silence.kind = EmulatorFault::Kind::Silence;
    silence.selector = "ENQ";
    // Only one ENQ stays unanswered, the one from the run. Frames() sends another to settle the
    // transcript, and that one has to be answered.
    silence.times = 1;
    Emu.addFault(silence);
    GeneratorSettings s = Goods({{"Ser", "A", "1.00"}});
    // Turns on the status query during the run; it is off by default, and without it the silence
    // would first hit the ENQ of Frames().
    s.Copies = "3", s.ENQ = true;
    Form->SetSettings(s);
    Form->SendToPrinter();
    ASSERT_FALSE(Boxes.Requests().isEmpty());
    EXPECT_EQ(Boxes.Requests().last().Kind, TMessageKind::Error);
    EXPECT_TRUE(
        Boxes.Requests().last().Text.startsWith(QString::fromUtf8("Drukarka nie odpowiedziała w ciągu")))
        << "the link's error (the TCP time-out), shown once the run ends: "
        << Boxes.Requests().last().Text.toStdString();
    EXPECT_EQ(Boxes.Requests().size(), 1) << "no serial port's box over TCP";
    // Three copies were asked for and one was begun, so the lost answer ended the whole run and
    // not just its receipt.
    EXPECT_EQ(FramesStarting("0$h").size(), 1);
    EXPECT_EQ(Frames().last(), "0$e");
}

TEST_F(ReceiptGeneratorForm, ClosingAChangedGeneratorAsks)
{
    // Typing into a field is enough to mark the generator as changed, which is what makes close()
    // ask.
    Form->findChild<QLineEdit *>("ReceiptsEd")->setText("5");
    ASSERT_TRUE(Form->Modified());
    Boxes.Answer(TMessageButton::Cancel);
    EXPECT_FALSE(Form->close());
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Caption, "Pytanie");
    EXPECT_EQ(Boxes.Requests()[0].Text, "Czy zapisac zmiany?");

    TScriptedFileChooser files; // answers nothing: the save dialog is cancelled
    Boxes.Answer(TMessageButton::Yes);
    EXPECT_FALSE(Form->close()) << "a cancelled save keeps the window";
    EXPECT_EQ(files.Requests().size(), 1);

    // A save that fails is shown, and the window stays with its document.
    QTemporaryDir dir;
    // The folder "brak" does not exist inside the temporary directory, so a name is chosen but the
    // file cannot be created.
    files.Answer(dir.filePath("brak/generator.pgr"));
    Boxes.Answer(TMessageButton::Yes);
    EXPECT_FALSE(Form->close()) << "a failed save keeps the window";
    // Boxes add up over the whole test: the questions answered Cancel, Yes and Yes, then the error
    // box, which is therefore at index 3.
    ASSERT_EQ(Boxes.Requests().size(), 4) << "the question, then the failure";
    EXPECT_EQ(Boxes.Requests()[3].Kind, TMessageKind::Error);
    EXPECT_TRUE(Boxes.Requests()[3].Text.contains("generator.pgr")) << Boxes.Requests()[3].Text.toStdString();
    EXPECT_TRUE(Form->Modified());
    EXPECT_EQ(Form->Settings().Copies, "5");

    // No drops the changes, and this is the only answer here that lets the window close without a
    // successful save.
    Boxes.Answer(TMessageButton::No);
    EXPECT_TRUE(Form->close());
}

TEST_F(ReceiptGeneratorForm, TooLongTableLoadsItsLimit)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("duzy.pgr");
    // The count claims two billion rows while only the first has a cell. The table is sized from
    // the count, so the limit must be applied before the rows are made, or memory would run out.
    WriteIni(name, {{"Database", "11", "pierwszy"}, {"Database", "LinesCount", "2000000000"}});
    Form->LoadFromFile(name);
    EXPECT_EQ(Form->Settings().Goods.size(), MaxLoadedRows);
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, QString::fromUtf8("Wczytano tylko 100000 wierszy tabeli towarów."));
    // Cutting the table while loading is not an edit: closing the window now must not ask about
    // saving.
    EXPECT_FALSE(Form->Modified());
}

TEST_F(ReceiptGeneratorForm, PagesAsPictures)
{
    GeneratorSettings s = Goods({{"Chleb", "A", "2.50"}, {"Mleko", "B", "3.10"}});
    s.SectionOption = 1, s.Beg = "1", s.End = "2", s.DailyReportOption = 1, s.RandomNames = 1;
    s.RandomNameCharacters = "abc", s.Save = true;
    Form->SetSettings(s);
    Form->resize(640, 560);
    Form->show();
    auto *pages = Form->findChild<QTabWidget *>();
    ASSERT_TRUE(pages);
    // Matched to the tabs by position, so a page that is added or moved needs its name moved here
    // too, or the pictures are saved under the wrong names.
    const char *names[] = {"generator-receipts", "generator-control", "generator-advanced"};
    for (int i = 0; i < 3; ++i) {
        pages->setCurrentIndex(i);
        // Lets the page that was just selected be laid out and painted before it is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(Form->grab().save(testsupport::outputDir("console-documents") + "/" + names[i] + ".png"));
    }
    EXPECT_TRUE(Form->findChild<QLineEdit *>("SecBegEd")->isEnabled());
    EXPECT_FALSE(Form->findChild<QLineEdit *>("ItemsEd")->isVisibleTo(Form.get()));
}

} // namespace
