// The e-receipt state and database read-outs: the state's flag word, the sending status's lines and forcing
// packets, the database's count and list (blocks, separator, end marks, unlisted codes, the read limit), the
// removal of a rejected e-document, the repository information and communication status, on the device
// emulator over TCP and a pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.Conversions.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameBasic.h"
#include "FrameEReceiptState.h"
#include "FrameSendOrRead.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>
#include <gtest/gtest.h>

using namespace console;

namespace {

// The decoding tests feed framed answers to each spec and compare the lines it produces, without a
// device. The emulator tests then run whole reads, in which the database list asks for one entry
// after another until an end mark, an error or the record limit stops it. The emulator's "edb."
// values set the entries, the end mark and the refusal, and they also log the requests, so one
// test changes them step by step. The separator closing each listed entry is 60 raw bytes of 0x97,
// which FromBytes has to turn into text before it is compared with the memo.
const QByteArray EStateSeparator(60, '\x97');

} // namespace

TEST(EReceiptStateDecoding, FlagsStatusRepositoryAndCommunication)
{
    TFrameState state = InitialState(TEReceiptStateFrameSpec);
    EXPECT_EQ(TEReceiptStateFrameSpec.BuildRequest(state, {}), TPackets{"?e"});
    // The first field is a flag word: 5 is 1 + 4, so the first and third flags read "Tak" and the
    // second and fourth "Nie". The number 123 comes second in the answer but is shown on the first
    // line.
    TEReceiptStateFrameSpec.Parse(state, progtest::Framed("?e5/123/"));
    EXPECT_EQ(state["State"].Lines, progtest::Lines({"Numer wydruku: 123", "e-paragon został wysłany: Tak",
                                                     "Paragon został wydrukowany: Nie",
                                                     "e-paragon dodano do późniejszego wysłania: Tak",
                                                     "Wymagane jest pobranie nowego numeru KID MF: Nie"}));
    // A new state, so the empty lines prove that nothing is added before the flag word has been
    // converted.
    TFrameState bad = InitialState(TEReceiptStateFrameSpec);
    EXPECT_THROW(TEReceiptStateFrameSpec.Parse(bad, progtest::Framed("?ex/1/")), EConvertError);
    EXPECT_TRUE(bad["State"].Lines.isEmpty());

    TFrameState status = InitialState(TEReceiptStatusFrameSpec);
    EXPECT_EQ(BuildPackets(TEReceiptStatusFrameSpec, status, {}), TPackets{"2?EPa"});
    // The choice of ForceType shifts the leading digit of the forcing packet: index 0 gives
    // "2?EPa" and index 1 gives "3?EPa". The read request stays "1?EPa" even with index 1 chosen.
    progtest::Choose(TEReceiptStatusFrameSpec, status, "ForceType", 1);
    EXPECT_EQ(BuildPackets(TEReceiptStatusFrameSpec, status, {}), TPackets{"3?EPa"});
    EXPECT_EQ(TEReceiptStatusFrameSpec.BuildRequest(status, {}), TPackets{"1?EPa"});
    // This answer is marked with "$" where the others above have "?". Its fields end in "/" or
    // "\r" and are shown in their order, each as a caption line followed by the value indented by
    // two spaces, so the values stand at the odd line indexes.
    TEReceiptStatusFrameSpec.Parse(status, progtest::Framed("1$EPa7/8/T1\r9/T2\r"));
    EXPECT_EQ(status["Info"].Lines,
              progtest::Lines({"Ostatni ID:", "  7", "Ostatni JPK ID:", "  8", "Ostatnia transakcja:", "  T1",
                               "Ostatni dodany JPKID:", "  9", "Ostatnia dodana transakcja:", "  T2"}));

    TFrameState repository = InitialState(TRepositoryInformationsFrameSpec);
    // Two texts ended by "\r", then two numbers ended by "/". The last document's number comes
    // before that of the last one sent.
    TRepositoryInformationsFrameSpec.Parse(repository, progtest::Framed("?PROCd1\rd2\r4322/4321/"));
    EXPECT_EQ(repository["Data"].Lines,
              progtest::Lines({"Data ostatniej wysyłki: d1", "Data ostatniej poprawnej wysyłki: d2",
                               "Ostatni JPK: 4322", "Ostatnio wysłany JPK: 4321"}));

    TFrameState link = InitialState(TRepositoryCommunicationStatusFrameSpec);
    // "00" counts as working communication although its numeric value is zero, so the field is
    // compared as text; converting it to a number first would break that case.
    for (const auto &[field, caption] :
         {std::pair{"0/", "Brak komunikacji"}, std::pair{"00/", "Komunikacja poprawna"},
          std::pair{"1/", "Komunikacja poprawna"}}) {
        TRepositoryCommunicationStatusFrameSpec.Parse(link, progtest::Framed(QByteArray("$Cpdc") + field));
        EXPECT_EQ(link["StatusLabel"].Caption, QString::fromUtf8(caption)) << field;
    }
    // Building the request empties the caption, so an old status does not stay visible while the
    // new one is being read.
    EXPECT_EQ(TRepositoryCommunicationStatusFrameSpec.BuildRequest(link, {}), TPackets{"?Cpdc"});
    EXPECT_TRUE(link["StatusLabel"].Caption.isEmpty());

    TFrameState remove = InitialState(TRemoveRejectedEReceiptsFrameSpec);
    EXPECT_EQ(BuildPackets(TRemoveRejectedEReceiptsFrameSpec, remove, {}), TPackets{"!EDB1/"});
}

TEST(EReceiptStateDecoding, DatabaseRequestsAndAnswers)
{
    TFrameState s = InitialState(TEReceiptDatabaseFrameSpec);
    progtest::Choose(TEReceiptDatabaseFrameSpec, s, "Protocol", 2);
    progtest::Choose(TEReceiptDatabaseFrameSpec, s, "State", 6);
    // The search goes out as the two selected indexes, protocol 2 and status 6. The leading 0 asks
    // for the count, as Mode is still at its initial choice.
    EXPECT_EQ(TEReceiptDatabaseFrameSpec.BuildRequest(s, {}), TPackets{"0?EDB2/6/"});
    // The answer holds other codes than the request on purpose: the lines must name protocol 1 and
    // status 5 from the answer, not the selected 2 and 6.
    TEReceiptDatabaseFrameSpec.Parse(s, progtest::Framed("0?EDB1/5/42/"));
    EXPECT_EQ(s["Data"].Lines,
              progtest::Lines({"Protokół: Protokół MF (HUB)",
                               "Status e-dokumentu: 5 - odrzucony przez serwer", "Ilość: 42"}));
    progtest::Choose(TEReceiptDatabaseFrameSpec, s, "Mode", 1);
    EXPECT_EQ(TEReceiptDatabaseFrameSpec.BuildRequest(s, {}), TPackets{"1?EDB2/6/"});
    // In list mode the leading digit depends on the phase: "1" opens the list, and "2", once
    // RequestPhase is 1, asks for the next entry. The search parameters are repeated both times.
    s.Ints["RequestPhase"] = 1;
    EXPECT_EQ(TEReceiptDatabaseFrameSpec.BuildRequest(s, {}), TPackets{"2?EDB2/6/"});

    // An unlisted code raises the list's index error; a leading character other than 0, 1, 2 keeps the
    // result.
    try {
        // Protocol 0 is a listed code and status 9 is not, so the error comes from looking up the
        // status.
        TEReceiptDatabaseFrameSpec.Parse(s, progtest::Framed("0?EDB0/9/1/"));
        ADD_FAILURE() << "no index error";
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (9)");
    }
    // A value is planted in ReadState and the lines are emptied, so that any change made by the
    // answer with the leading 7 would show.
    s.Ints["ReadState"] = 1;
    s["Data"].Lines.clear();
    TEReceiptDatabaseFrameSpec.Parse(s, progtest::Framed("7?EDB"));
    EXPECT_EQ(s.Ints["ReadState"], 1);
    EXPECT_TRUE(s["Data"].Lines.isEmpty());
}

// The parameter is true for TCP and false for the pty. The members build on one another in the
// order they are declared: On needs Emu, and DbCore is a plain pointer obtained from Db, which
// owns the frame.
class EReceiptStateOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    QStringList DataLines(TSpecFrameCore *Core, const char *Memo = "Data")
    {
        const QString text = qobject_cast<QPlainTextEdit *>(Core->Control(Memo))->toPlainText();
        // Splitting an empty text would give a list with one empty string, so an empty memo is
        // answered with an empty list.
        return text.isEmpty() ? QStringList() : text.split('\n');
    }
    // Runs the database read with the mode, protocol and state given; the run's error into Error.
    QStringList ReadDatabase(int Mode, int Protocol, int State, QString *Error = nullptr)
    {
        // Drops the log of the previous run, so Requests shows this run alone.
        Emu.withState([](EmulatorState &S) { S.values.remove("edb.requests"); });
        qobject_cast<QComboBox *>(DbCore->Control("Mode"))->setCurrentIndex(Mode);
        qobject_cast<QComboBox *>(DbCore->Control("Protocol"))->setCurrentIndex(Protocol);
        qobject_cast<QComboBox *>(DbCore->Control("State"))->setCurrentIndex(State);
        QString failure;
        // The exception is caught here because the memo still holds the entries read before it,
        // and the tests want both.
        try {
            Db->ButtonReadClick();
        } catch (const Exception &e) {
            failure = e.Message();
        }
        // A caller that passes no Error expects success, so a failure is reported as a test
        // failure. With Error given, it is overwritten on every run and is empty after a success.
        if (Error)
            *Error = failure;
        else
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        return DataLines(DbCore);
    }
    // The logged requests of the last run in the order they were sent, joined by "\n" with none at
    // the end.
    QByteArray Requests() { return Emu.state().values.value("edb.requests"); }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
    std::unique_ptr<TEReceiptDatabaseFrame> Db = std::make_unique<TEReceiptDatabaseFrame>();
    TSpecFrameCore *DbCore = SpecCoreOf(Db.get());
};

TEST_P(EReceiptStateOnEmulator, TheDatabaseListRunsToItsEndMark)
{
    Db->SetCommunicationObject(On.Link.get());
    const QString separator = FromBytes(EStateSeparator);
    // An entry takes four lines: protocol, status, JPK ID and separator. Two entries and the
    // closing "KONIEC DANYCH" make nine lines.
    EXPECT_EQ(
        ReadDatabase(1, 0, 0),
        (QStringList{QStringLiteral("Protokół: Protokół QUELMAR"),
                     QStringLiteral("Status e-dokumentu: 1 - oczekujący na wysłanie i wydrukowany"),
                     QStringLiteral("JPK ID: 4321"), separator, QStringLiteral("Protokół: Protokół MF (HUB)"),
                     QStringLiteral("Status e-dokumentu: 3 - odrzucony przez serwer i wydrukowany"),
                     QStringLiteral("JPK ID: 4322"), separator, QStringLiteral("KONIEC DANYCH")}));
    // Three requests for two entries: the first two are answered with an entry each and the third
    // with the end mark. All of them carry the same search parameters.
    EXPECT_EQ(Requests(), "1?EDB0/0/\n2?EDB0/0/\n2?EDB0/0/");

    // Bad search parameters: the device answers the first request with the leading "2".
    Emu.withState([](EmulatorState &S) {
        S.values["edb.end"] = "2";
        S.values["edb.list"] = "";
    });
    EXPECT_EQ(ReadDatabase(1, 1, 2), QStringList{QStringLiteral("Niepoprawne parametry wyszukiwania")});
    EXPECT_EQ(Requests(), "1?EDB1/2/");
    // The list was emptied for the search above; one entry is put back so that the count below is
    // 1.
    Emu.withState([](EmulatorState &S) { S.values["edb.list"] = "0/0/1/"; });

    EXPECT_EQ(ReadDatabase(0, 2, 6),
              (QStringList{QStringLiteral("Protokół: Dowolny protokół"),
                           QStringLiteral("Status e-dokumentu: 6 - dowolny"), QStringLiteral("Ilość: 1")}));
    // A count is finished after one request, with no follow-up as in the list.
    EXPECT_EQ(Requests(), "0?EDB2/6/");

    // An unlisted status ends the read with the index error; the entries before it stay shown.
    Emu.withState([](EmulatorState &S) { S.values["edb.list"] = "0/0/1/\n0/9/2/"; });
    QString error;
    const QStringList partial = ReadDatabase(1, 0, 0, &error);
    EXPECT_EQ(error, "List index out of bounds (9)");
    // One whole entry of four lines. Nothing of the second is shown, not even its protocol line,
    // although that code is a listed one.
    EXPECT_EQ(partial.size(), 4);

    // A damaged answer ends the list with the entries read so far.
    Emu.withState([](EmulatorState &S) {
        // Both entries are valid again and the end mark is no longer "2", so the damaged answer is
        // what stops this read.
        S.values["edb.list"] = "0/0/1/\n0/0/2/";
        S.values["edb.end"] = "1";
    });
    // The fault is bound to the follow-up request. The first entry is fetched with "1?EDB" and
    // arrives whole, which gives the four lines expected below.
    Emu.addFault(EmulatorFault::badCheck("2?EDB", 1));
    EXPECT_EQ(ReadDatabase(1, 0, 0, &error).size(), 4);
    EXPECT_FALSE(error.isEmpty());
    Db->SetCommunicationObject(nullptr);
}

TEST_P(EReceiptStateOnEmulator, AListThatNeverEndsStopsAtTheLimit)
{
    Db->SetCommunicationObject(On.Link.get());
    // With this value the list brings no end mark, so the read has to stop by itself.
    Emu.withState([](EmulatorState &S) { S.values["edb.end"] = "never"; });
    QString error;
    const QStringList lines = ReadDatabase(1, 0, 0, &error);
    EXPECT_EQ(error, FormatMessage(rstrReadLimitReached, {QString::number(kMaxDeviceRecords)}));
    // The limit counts entries, not lines: each of the kMaxDeviceRecords entries takes four lines,
    // and no closing line follows because the end was not reached.
    EXPECT_EQ(lines.size(), 4 * kMaxDeviceRecords);
    Db->SetCommunicationObject(nullptr);
}

TEST_P(EReceiptStateOnEmulator, TheOtherFramesOnTheDevice)
{
    // Creates a frame for the spec, runs it once and returns a copy of its state, which stays
    // usable after the frame is destroyed.
    const auto run = [this](const FrameSpec &Spec, bool Send) {
        std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(Spec, nullptr));
        frame->SetCommunicationObject(On.Link.get());
        if (Send)
            static_cast<TSendOrReadFrame *>(frame.get())->ButtonSendClick();
        else
            frame->Execute();
        TFrameState s = SpecCoreOf(frame.get())->State();
        frame->SetCommunicationObject(nullptr);
        return s;
    };
    // QList::value gives an empty string when the index is out of range, so an answer with too few
    // lines fails the comparison and does not crash.
    EXPECT_EQ(run(TEReceiptStateFrameSpec, false)["State"].Lines.value(0), "Numer wydruku: 123");
    EXPECT_EQ(run(TEReceiptStatusFrameSpec, false)["Info"].Lines.value(5), "  2025-06-30 08:00:00");
    EXPECT_EQ(run(TRepositoryInformationsFrameSpec, false)["Data"].Lines.value(2), "Ostatni JPK: 4322");
    EXPECT_EQ(run(TRepositoryCommunicationStatusFrameSpec, false)["StatusLabel"].Caption,
              QStringLiteral("Komunikacja poprawna"));

    // "Oznacz wszystkie jako wysłane": "#n" first, then "3?EPa".
    Emu.clearTranscript();
    std::unique_ptr<TBasicFrame> status(CreateSpecFrame(TEReceiptStatusFrameSpec, nullptr));
    status->SetCommunicationObject(On.Link.get());
    // Chosen in the real combo box, so the send has to take index 1 from the control; that is the
    // "3?EPa" packet.
    qobject_cast<QComboBox *>(SpecCoreOf(status.get())->Control("ForceType"))->setCurrentIndex(1);
    static_cast<TSendOrReadFrame *>(status.get())->ButtonSendClick();
    QElapsedTimer waited;
    waited.start();
    // Polls the emulator until it has recorded the forcing, for at most 10 seconds. If the time
    // runs out, the comparison below fails on the empty value and the test does not hang.
    while (Emu.state().values.value("epa.forced").isEmpty() && waited.elapsed() < 10000)
        QThread::msleep(2);
    EXPECT_EQ(Emu.state().values.value("epa.forced"), "3");
    QList<QByteArray> frames;
    // Keeps the requests of kind Frame, so other traffic in the transcript does not disturb the
    // comparison of the order.
    for (const auto &entry : Emu.transcript())
        if (entry.request.kind == EmulatorRequestKind::Frame)
            frames.append(entry.request.data);
    EXPECT_EQ(frames, (QList<QByteArray>{"#n", "3?EPa"}));
    status->SetCommunicationObject(nullptr);

    // A refused removal raises nothing without the status check.
    Emu.withState([](EmulatorState &S) { S.values["edb.refuse"] = "4"; });
    std::unique_ptr<TBasicFrame> remove(CreateSpecFrame(TRemoveRejectedEReceiptsFrameSpec, nullptr));
    remove->SetCommunicationObject(On.Link.get());
    // Has to be switched off before Execute, since the refusal "4" set above is met during that
    // call.
    On.Link->StatusCheck = false;
    EXPECT_NO_THROW(remove->Execute());
    remove->SetCommunicationObject(nullptr);
}

// Runs each emulator test once per port and ends its name in "Tcp" or "Pty".
INSTANTIATE_TEST_SUITE_P(Ports, EReceiptStateOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });
