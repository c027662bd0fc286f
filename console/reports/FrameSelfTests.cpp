/*
 * Runs the printer's own tests that are ticked in a list and writes one verdict line for each
 * answer. One table feeds it all: its captions fill the checklist, its numbers make the requests
 * and its result labels start the lines. A row's position ties these together through the state's
 * CurrentTest, which Execute sets before it builds a request and which is still set when the
 * answer is parsed. In capture mode the requests go out but no answer is read, so no verdicts
 * appear.
 */
#include "FrameSelfTests.h"

#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "DQX210.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>

namespace console {

namespace selftests {

// The order of the rows is the order of the checklist, and CurrentTest indexes both, so the test
// numbers need not be sorted. Being a local static, the table is built on the first call, which
// lets the frame description below use it during static initialisation.
const std::vector<TSelfTest> &SelfTests()
{
    static const std::vector<TSelfTest> tests{
        {"Moduł fiskalny - ROM", 1, "ROM fiskalnego - "},
        {"Moduł fiskalny - RAM", 20, "RAM fiskalnego (szybki) - "},
        {"Moduł fiskalny - RAM (wolny - OUZEL)", 6, "RAM fiskalnego (wolny) - "},
        {"Moduł fiskalny - zegar", 5, "Zegar czasu rzeczywistego - "},
        {"Moduł fiskalny - pamięć fiskalna", 7, "Pamięć fiskalna - "},
        {"Moduł fiskalny - mechanizm drukujący", 4, "Mechanizm drukujący - "},
        {"Moduł fiskalny - akumulator", 2, "Akumulator - "},
        {"Moduł fiskalny - wyświetlacz klienta", 3, "Wyświetlacz klienta - "},
        {"Moduł aplikacyjny - ROM", 10, "ROM aplikacyjnego - "},
        {"Moduł aplikacyjny - RAM", 9, "RAM aplikacyjnego - "},
        {"Moduł aplikacyjny - wyświetlacz", 11, "Wyświetlacz LCD - "},
        {"Moduł aplikacyjny - klawiatura", 12, "Klawiatura - "},
        {"Moduł aplikacyjny - czujnik zwijania", 37, "Czujnik zwijania - "},
        {"Moduł aplikacyjny - głośniczek", 13, "Głośniczek - "},
        {"Moduł aplikacyjny - diody świecące", 14, "Diody świecące - "},
        {"Moduł aplikacyjny - szuflada", 15, "Szuflada - "},
        {"Moduł aplikacyjny - zworki", 18, "Zworki - "},
        {"Moduł aplikacyjny - sygnały modemowe", 19, "Sygnały modemowe - "},
        {"Moduł aplikacyjny - pokrywa (OUZEL)", 16, "Pokrywa - "},
        {"Moduł aplikacyjny - stacyjka (OUZEL)", 17, "Stacyjka - "},
        {"Moduł aplikacyjny - EEPROM", 41, "EEPROM - "},
        {"Moduł aplikacyjny - RS232 - COM1", 35, "RS232 - COM1 - "},
        {"Moduł aplikacyjny - RS232 - COM2", 31, "RS232 - COM2 - "},
        {"Moduł aplikacyjny - RS232 - COM3", 50, "RS232 - COM3 - "},
        {"Moduł aplikacyjny - RS232 - COM4", 51, "RS232 - COM4 - "},
        {"Moduł aplikacyjny - podśw. wyśw. obsługi", 38, "Podświetlenie wyświetlacza obsługi - "},
        {"Moduł aplikacyjny - podśw. wyśw. klienta", 39, "Podświetlenie wyświetlacza klienta - "},
    };
    return tests;
}

QString SelfTestVerdict(const QByteArray &Answer)
{
    // Work is done on a copy because the checksum has to be judged on the answer as it arrived,
    // with its frame still on.
    QByteArray text = Answer;
    RemoveFrame(text);
    // A device that appends check digits would otherwise have them read as the result of a test it did not
    // run ("#T" and the digits).
    if (ChecksumIsValid(Answer))
        RemoveChecksum(text);
    const qsizetype at = text.indexOf("#T");
    const QByteArray result = at < 0 ? QByteArray() : text.mid(at + 2);
    // A missing "#T" and a "#T" with nothing after it end alike, as a test that was not run.
    // Otherwise the first character alone decides: "#T0" gives "Błąd", "#T1" gives "OK".
    if (result.isEmpty())
        return QStringLiteral("Test nie został wykonany");
    return result.startsWith('0') ? QStringLiteral("Błąd") : QStringLiteral("OK");
}

} // namespace selftests

using namespace selftests;

namespace {

QStringList SelfTestCaptions()
{
    QStringList captions;
    for (const TSelfTest &test : SelfTests())
        captions.append(QString::fromUtf8(test.Caption));
    return captions;
}

} // namespace

const FrameSpec TTestsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTestsFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Testy drukarki");
    s.ReadCaption = QStringLiteral("Testuj");
    // The frame is checked; the check digits are not.
    s.AnswerCheck = TAnswerCheck::FrameOnly;
    s.Stretch = QStringLiteral("Results");
    TFormLine results = Memo("Results", {});
    results.ReadOnly = true;
    s.Form = {
        CheckList("Tests", {}, SelfTestCaptions()),
        Label("ResultsLabel", QStringLiteral("Wyniki testów")),
        results,
    };
    // -1 lies outside the table, so until Execute picks a test a build yields just an empty packet
    // and an answer adds no line.
    s.Ints = {{"CurrentTest", -1}};
    // The test of CurrentTest; an empty packet for an index outside the list.
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        const int index = S.Ints.value("CurrentTest", -1);
        if (index < 0 || index >= static_cast<int>(SelfTests().size()))
            return TPackets{QByteArray()};
        // For index 1, the fast RAM test with number 20, the packet is "20$t".
        return TPackets{QByteArray::number(SelfTests()[index].Number) + "$t"};
    };
    // With CurrentTest 0 and an answer holding "#T1" the added line is "ROM fiskalnego - OK".
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        const int index = S.Ints.value("CurrentTest", -1);
        if (index < 0 || index >= static_cast<int>(SelfTests().size()))
            return;
        S["Results"].Lines.append(
            ToBytes(QString::fromUtf8(SelfTests()[index].ResultLabel) + SelfTestVerdict(Answer)));
    };
    return s;
}();

TTestsFrame::TTestsFrame(QWidget *Parent) : TSpecSendAndReadFrame(TTestsFrameSpec, Parent)
{
    QWidget *tests = Control("Tests");
    if (auto *list = qobject_cast<QListView *>(tests)) {
        // The tests stand in columns, as many as the list's height needs.
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
    }
    // With this policy the widget's own actions make up its context menu, so adding the two below
    // is enough to show them on a right click.
    tests->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *all = new QAction(QStringLiteral("Zaznacz wszystkie testy"), tests);
    all->setObjectName(QStringLiteral("SelectAll"));
    connect(all, &QAction::triggered, this, [this] { SelectAllClick(); });
    auto *none = new QAction(QStringLiteral("Nie zaznaczaj żadnego testu"), tests);
    none->setObjectName(QStringLiteral("DeselectAll"));
    connect(none, &QAction::triggered, this, [this] { DeselectAllClick(); });
    tests->addActions({all, none});
}

// The loop changes a copy of the state by reference; the ticks reach the list only through
// SetState.
void TTestsFrame::TickAll(bool On)
{
    TFrameState s = State();
    for (bool &check : s["Tests"].Checks)
        check = On;
    SetState(s);
}

void TTestsFrame::Execute()
{
    TBusyGuard guard;
    if (!guard)
        return;
    // The link alone is required: without a port the first send says so and its read raises.
    RequireLink();
    // Scope guards run in reverse order, also when an exception leaves the function: the read
    // timeout is restored first, then this call is made, and the busy guard is released last.
    const auto afterExchange = qScopeGuard([this] { CallLinkAfterExchange(); });
    const bool capture = Capturing();
    // Bytes left over from earlier traffic could otherwise be taken for the first test's answer.
    if (!CommunicationObject->StatusCheck && !capture)
        CommunicationObject->ClearInput();
    const int timeout = CommunicationObject->GetReadTimeout();
    CommunicationObject->SetReadTimeout(60000);
    const auto restore = qScopeGuard([this, timeout] { CommunicationObject->SetReadTimeout(timeout); });
    TFrameState s = State();
    s["Results"].Lines.clear();
    SetState(s);
    // The ticks are copied once, so changing them during the run does not alter which tests are
    // done.
    const QList<bool> ticked = s["Tests"].Checks;
    auto *results = qobject_cast<QPlainTextEdit *>(Control("Results"));
    for (int i = 0; i < ticked.size(); ++i) {
        if (!ticked[i])
            continue;
        // The state is taken afresh for each test, because writing back the earlier copy, whose
        // Results were cleared, would wipe the lines gathered so far. SetState must come before
        // the build, which reads CurrentTest from the state.
        s = State();
        s.Ints["CurrentTest"] = i;
        SetState(s);
        TPackets packets;
        BuildRequestPackets(packets);
        for (const QByteArray &packet : packets) {
            SendPacket(packet);
            // Capture mode records the requests and reads nothing.
            if (capture)
                continue;
            QByteArray answer;
            // An exception raised here is not caught in the loop, so it ends the run and the
            // remaining ticked tests are skipped.
            ReadAnswer(answer);
            ProcessAnswer(answer);
            if (results)
                results->verticalScrollBar()->setValue(results->verticalScrollBar()->maximum());
        }
    }
}

} // namespace console
