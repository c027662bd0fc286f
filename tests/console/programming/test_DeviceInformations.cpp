// The device information read-out: the request of each kind, the decoding of every kind's fields (plain,
// coded, bit words), a missing last field, the conversion error of the capability words after the first
// word's lines, a bad check that shows nothing, and the read on the device emulator over TCP and a pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameBasic.h"
#include "FrameDeviceInformations.h"
#include "FrameRead.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Decodes Answer (framed with its check digits) as item Item.
QList<QByteArray> DevInfoDecode(int Item, const QByteArray &Answer)
{
    // The kind has to be chosen before Parse, because it decides how the answer's fields are read.
    // An error raised by Parse passes through to the caller.
    TFrameState s = InitialState(TDeviceInformationsFrameSpec);
    progtest::Choose(TDeviceInformationsFrameSpec, s, "InformationType", Item);
    TDeviceInformationsFrameSpec.Parse(s, progtest::Framed(Answer));
    return s["Informations"].Lines;
}

// Item is the position in the list of kinds, not the number in the request. Answer leaves out the
// check digits, which DevInfoDecode adds, and Name only identifies the case in a failure.
struct DevInfoCase {
    const char *Name;
    int Item;
    QByteArray Answer;
    QList<QByteArray> Lines;
};

} // namespace

TEST(DeviceInformationsRequests, EachKindSendsItsRequestAndChangingTheKindEmptiesTheOutput)
{
    // The array is indexed by list position, and the request numbers do not follow that order:
    // item 2 asks "10$i" and item 11 asks "210#s". An item inserted in the list therefore has to
    // be inserted here at the same place.
    const QByteArray requests[] = {"0$i", "1$i", "10$i",  "7$i", "8$i",  "20$i", "2$i",  "21$i", "3$i",
                                   "4$i", "5$i", "210#s", "6$i", "50$i", "51$i", "11$i", "52$i"};
    TFrameState s = InitialState(TDeviceInformationsFrameSpec);
    // The check is fatal because the loop below indexes the request array with the same count.
    ASSERT_EQ(s["InformationType"].Items.size(), 17);
    EXPECT_EQ(s.Index("InformationType"), 0);
    for (int item = 0; item < 17; ++item) {
        progtest::Choose(TDeviceInformationsFrameSpec, s, "InformationType", item);
        // The old line is put in after the choice, so it is BuildRequest that has to empty the
        // output here.
        s["Informations"].Lines = {"old"};
        EXPECT_EQ(TDeviceInformationsFrameSpec.BuildRequest(s, {}), TPackets{requests[item]}) << item;
        EXPECT_TRUE(s["Informations"].Lines.isEmpty());
    }
    s["Informations"].Lines = {"old"};
    // Here the old line is put in before the choice and no request is built, so the change of kind
    // alone has to empty the output.
    progtest::Choose(TDeviceInformationsFrameSpec, s, "InformationType", 3);
    EXPECT_TRUE(s["Informations"].Lines.isEmpty());
    // With nothing selected there is no request to send, so the packet list is empty instead of
    // falling back to the first kind.
    s["InformationType"].Index = -1;
    EXPECT_TRUE(TDeviceInformationsFrameSpec.BuildRequest(s, {}).isEmpty());
}

// Codes outside the known values are treated differently by kind. An unknown copy code, 7, drops
// its line, an unknown maker option, 17, is shown as received, and the fiscalization codes turn
// into "Nieznany", also when they are missing. The same code can differ too: mode 2 reads
// "fiskalny" in fiscal memory 1 but "fiskalny zamknięty" in fiscal memory 2.
TEST(DeviceInformationsDecoding, EveryKindShowsItsLabelledAndCodedLines)
{
    // Most answers end each field with CR. The protected memory answer splits on ";" but ends its
    // label with CR, so the label "KARTA;17" keeps its semicolon. Bit words are read from the
    // lowest bit: display 5 is 0101 and gives the first and third type, 10 is 1010 and gives the
    // second and fourth, and maker word 9 is 1001, so the first and fourth options are "Tak". The
    // capability words are hexadecimal: 8001 sets bits 0 and 15 and gives two lines, while FFFF in
    // the eighth word adds none.
    const DevInfoCase cases[] = {
        {"general", 0, "0$IVIREO\r3.02\r1.12\rQOS\r4.1\r2\r56\r1\r67108864\r",
         progtest::Lines({"Nazwa urządzenia: VIREO", "Wersja programu: 3.02",
                          "Wersja modułu drukującego: 1.12", "Nazwa systemu: QOS", "Wersja systemu: 4.1",
                          "Liczba wyświetlaczy: 2", "Maksymalna liczba znaków w linii bufora wydruku: 56",
                          "Kopia elektroniczna: jest", "Rozmiar pamięci fiskalnej w bajtach: 67108864"})},
        {"general, unknown copy code: no line", 0, "0$Ia\rb\rc\rd\re\rf\rg\r7\rh\r",
         progtest::Lines({"Nazwa urządzenia: a", "Wersja programu: b", "Wersja modułu drukującego: c",
                          "Nazwa systemu: d", "Wersja systemu: e", "Liczba wyświetlaczy: f",
                          "Maksymalna liczba znaków w linii bufora wydruku: g",
                          "Rozmiar pamięci fiskalnej w bajtach: h"})},
        {"fiscal memory 1, mode 2 is fiscal", 1,
         "1$I1\r2\r2\r4\r5\r6\r7\r8\r9\r10\r11\r12\r13\r14\r15\r16\r17\rPLN\r",
         progtest::Lines(
             {"Rozmiar pamięci fiskalnej w bajtach: 1", "Rozmiar rekordu w bajtach: 2",
              "Tryb działania: fiskalny", "Numer unikatowy: 4", "Numer NIP: 5",
              "Maksymalna liczba rekordów: 6", "Liczba rekordów: 7", "Maksymalna liczba raportów dobowych: 8",
              "Liczba raportów dobowych: 9", "Maksymalna liczba zerowań RAM: 10", "Liczba zerowań RAM: 11",
              "Maksymalna liczba zmian stawek PTU: 12", "Liczba zmian stawek PTU: 13",
              "Maksymalna liczba zmian waluty: 14", "Liczba zmian waluty: 15", "Data fiskalizacji: 16",
              "Data zamknięcia trybu fiskalnego: 17", "Nazwa bieżącej waluty: PLN"})},
        {"fiscal memory 2, mode 2 is closed, two more dates", 2,
         "10$I1\r2\r2\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\rA\rB\r",
         progtest::Lines({"Rozmiar pamięci fiskalnej: 1",
                          "Rozmiar rekordu: 2",
                          "Tryb działania: fiskalny zamknięty",
                          "Numer unikatowy: ",
                          "Numer NIP: ",
                          "Maksymalna liczba rekordów: ",
                          "Liczba rekordów: ",
                          "Maksymalna liczba raportów dobowych: ",
                          "Liczba raportów dobowych: ",
                          "Maksymalna liczba zerowań RAM: ",
                          "Liczba zerowań RAM: ",
                          "Maksymalna liczba zmian stawek PTU: ",
                          "Liczba zmian stawek PTU: ",
                          "Maksymalna liczba zmian waluty: ",
                          "Liczba zmian waluty: ",
                          "Data fiskalizacji: ",
                          "Data zamknięcia trybu fiskalnego: ",
                          "Nazwa bieżącej waluty: ",
                          "Data ostatniego raportu dobowego: A",
                          "Data ostatniego zapisu do pamięci fiskalnej: B"})},
        {"fiscal memory 3", 3, "7$I1\r2\r3\r4\r5\r6\r7\r8\r9\r10\rEW1\r",
         progtest::Lines({"Liczba zdarzeń ogólnych: 1", "Maksymalna liczba zdarzeń ogólnych: 2",
                          "Liczba dokumentów fiskalnych: 3", "Maksymalna liczba dokumentów fiskalnych: 4",
                          "Liczba zmian klucza publicznego: 5", "Liczba zmian tablicy stawek ulg: 6",
                          "Liczba zmian tablicy grup ulg: 7", "Liczba przeglądów serwisowych: 8",
                          "Rozmiar  danych zdarzeń: 9", "Maksymalny rozmiar danych zdarzeń: 10",
                          "Nr ewidencyjny: EW1"})},
        {"fiscal memory 4, unknown maker option shows its text", 4, "8$I1\r2\r3\r4\r5\r6\r7\r8\r17\r",
         progtest::Lines({"Liczba zapisów: 1", "Maksymalna liczba zapisów: 2", "Liczba zmian stawek ulg: 3",
                          "Liczba zmian grup ulg: 4", "Liczba przeglądów serwisowych: 5",
                          "Maksymalna liczba przeglądów serwisowych: 6", "Rozmiar  zapisanych danych: 7",
                          "Maksymalny rozmiar do zapisu: 8", "Opcje producenta: 17"})},
        {"power, missing last fields", 5, "20$I0\r12100\r7400\r3050\r3\r",
         progtest::Lines({"Tryb zasilania: praca na akumulatorze", "Napięcie zasilacza [mV]: 12100",
                          "Napięcie akumulatora [mV]: 7400",
                          "Napięcie baterii do podtrzymania RAM/zegara [mV]: 3050",
                          "Stan akumulatora: ładowanie akumulatora",
                          "Status baterii podtrzymującej RAM / zegar: stan baterii dobry",
                          "Poziom naładowania akumulatora [%]: "})},
        {"power details", 6, "2$I1\r2\r3\r4\r",
         progtest::Lines({"Podłączony zasilacz: 1", "Napięcie zasilacza: 2", "Napięcie akumulatora: 3",
                          "Napięcie bateryjki: 4"})},
        {"display 1000", 7, "21$I1000\r", progtest::Lines({"Typ wyświetlacza:", "  Brak informacji"})},
        {"display 5", 7, "21$I5\r", progtest::Lines({"Typ wyświetlacza:", "  Wbudowany", "  Sieciowy"})},
        {"display 10", 7, "21$I10\r",
         progtest::Lines({"Typ wyświetlacza:", "  Zewnętrzny", "  Sieciowy (dodatkowy)"})},
        {"display not a number", 7, "21$Ixx\r", progtest::Lines({"Typ wyświetlacza:"})},
        {"printout", 8, "3$I1.13\r48\r80\r1\r2\r0\r",
         progtest::Lines({"Wersja modułu drukującego: 1.13", "Maksymalna liczba znaków w linii: 48",
                          "Szerokość wydruku w [mm]: 80", "Czcionka: powiększona",
                          "Obcinacz papieru: częściowe obcięcie",
                          "Ilość papieru: poniżej poziomu krytycznego"})},
        {"drawer", 9, "4$I1\r", progtest::Lines({"Stan szuflady: zamknięta"})},
        {"drawer missing", 9, "4$I", progtest::Lines({"Stan szuflady: nie obsługiwane"})},
        {"cache", 10, "5$I1\r2\r3\r4\r5\r6\r",
         progtest::Lines({"Rozmiar całkowity w bajtach: 1", "Rozmiar całkowity w liniach wydruku: 2",
                          "Rozmiar krytyczny w bajtach: 3", "Rozmiar krytyczny w liniach wydruku: 4",
                          "Rozmiar zajęty w bajtach: 5", "Rozmiar zajęty w liniach wydruku: 6"})},
        {"protected memory: \";\" then CR", 11, "210#X17;KARTA;17\r4321;301;100;4000;",
         progtest::Lines({"Numer pamięci chronionej: 17", "Etykieta pamięci chronionej: KARTA;17",
                          "Ostatni JPKID: 4321", "Pierwszy raport dobowy w pamięci chronionej: 301",
                          "Ilość wolnego miejsca w pamięci: 100", "Pojemność pamięci: 4000"})},
        {"goods", 12, "6$I1500\r", progtest::Lines({"Ilość towarów w bazie: 1500"})},
        {"port", 13, "50$IPC1\r", progtest::Lines({"Rodzaj portu: PC1"})},
        {"maker options, word 9", 14, "51$IABC1\rSN1\r9/00:1B\rcpd\r",
         progtest::Lines({"Numer unikatowy: ABC1", "Numer fabryczny: SN1", "Opcje producenta:",
                          "    Obsługa funkcji aptecznych: Tak", "    Obsługa funkcji bileterki: Nie",
                          "    1830 raportów dobowych: Nie", "    Obsługa szerokości głowicy 3\": Tak",
                          "Adres MAC: 00:1B", "Adres serwera CPD: cpd"})},
        {"fiscalization", 15, "11$I2\r2023\r526\rEW\rPM\r5\r1\r4\r",
         progtest::Lines({"Status: Tryb \"tylko odczyt\"", "Data fiskalizacji: 2023", "Numer NIP: 526",
                          "Numer ewidencyjny: EW", "Identyfikator pamięci chronionej: PM",
                          "Typ urządzenia: Do automatów", "Typ numeracji paragonów: Dobowy",
                          "Typ własności: Inny"})},
        {"fiscalization, unknown and missing codes", 15, "11$I9\ra\rb\rc\rd\r07\r",
         progtest::Lines({"Status: Nieznany", "Data fiskalizacji: a", "Numer NIP: b", "Numer ewidencyjny: c",
                          "Identyfikator pamięci chronionej: d", "Typ urządzenia: Nieznany",
                          "Typ numeracji paragonów: Nieznany", "Typ własności: Nieznany"})},
        {"features 8001", 16, "52$I8001\r0\r0\r0\r0\r0\r0\rFFFF\r",
         progtest::Lines(
             {"Czas w pamięci chronionej z dokładnością do 1ms", "Obsługiwana strona kodowa CP852"})},
        {"features 2", 16, "52$I2\r0\r0\r0\r0\r0\r0\r0\r",
         progtest::Lines(
             {"Czas w pamięci chronionej w trybie mieszanym:", "  starsze zapisy z dokładnością do 1s",
              "  zapisy po aktualizacji z dokładnością do 1ms"})},
    };
    // Whole lists are compared, so a missing, extra or moved line fails the case as well as a
    // wrong value.
    for (const DevInfoCase &c : cases)
        EXPECT_EQ(DevInfoDecode(c.Item, c.Answer), c.Lines) << c.Name;
}

TEST(DeviceInformationsDecoding, ABadCapabilityWordRaisesAfterTheFirstWordsLines)
{
    TFrameState s = InitialState(TDeviceInformationsFrameSpec);
    progtest::Choose(TDeviceInformationsFrameSpec, s, "InformationType", 16);
    try {
        // Only one capability word is sent. The next one is read as an empty text, which is not
        // hexadecimal, and the empty brackets in the message are that text.
        TDeviceInformationsFrameSpec.Parse(s, progtest::Framed("52$I8001\r"));
        // This is reached only if Parse returns normally, so a silent success fails the test.
        ADD_FAILURE() << "no conversion error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Invalid hex string ()");
    }
    // Parse fills the state as it goes, so the lines of the first word are still there after the
    // exception. Collecting the lines and storing them only at the end would lose them.
    EXPECT_EQ(s["Informations"].Lines, progtest::Lines({"Czas w pamięci chronionej z dokładnością do 1ms",
                                                        "Obsługiwana strona kodowa CP852"}));
    TFrameState bad = InitialState(TDeviceInformationsFrameSpec);
    progtest::Choose(TDeviceInformationsFrameSpec, bad, "InformationType", 16);
    // "G1" fails in the first word, before any line has been added, so the output stays empty even
    // though a valid word follows.
    EXPECT_THROW(TDeviceInformationsFrameSpec.Parse(bad, progtest::Framed("52$IG1\r0\r")), Exception);
    EXPECT_TRUE(bad["Informations"].Lines.isEmpty());
}

// The members are built in the order of declaration and destroyed in reverse. Emu must come before
// the link made on it, and Frame before Core, which is looked up from it. The frame is thus gone
// before the link and the emulator are.
class DeviceInformationsOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests need no connection
    // check of their own.
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    // Reads item Item and returns the output; the run's error, if any, goes to Error.
    QStringList Read(int Item, QString *Error = nullptr)
    {
        // The kind is set through the combo box on the form, not in the state, so the path from
        // the control to the request is covered too.
        auto *kind = qobject_cast<QComboBox *>(Core->Control("InformationType"));
        kind->setCurrentIndex(Item);
        QString failure;
        // The error is caught so that the output can still be read after a failed run, which may
        // have left part of an answer on show.
        try {
            Frame->ButtonReadClick();
        } catch (const Exception &e) {
            failure = e.Message();
        }
        // Without an Error argument a failure of the run fails the test. With one, the string is
        // overwritten on each call, and becomes empty after a good read, so the same variable can
        // be used again.
        if (Error)
            *Error = failure;
        else
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        const QString text = qobject_cast<QPlainTextEdit *>(Core->Control("Informations"))->toPlainText();
        // Splitting an empty text would give a list with one empty line, so it is turned into an
        // empty list for callers that check isEmpty.
        return text.isEmpty() ? QStringList() : text.split('\n');
    }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
    // The cast is needed for ButtonReadClick and is not checked at run time. It holds only while
    // this spec creates a TReadFrame.
    std::unique_ptr<TReadFrame> Frame{
        static_cast<TReadFrame *>(CreateSpecFrame(TDeviceInformationsFrameSpec, nullptr))};
    // A plain pointer to the core of Frame, valid only as long as Frame lives.
    TSpecFrameCore *Core = SpecCoreOf(Frame.get());
};

// The output keeps each answer line on one line: a long one scrolls sideways.
TEST(DeviceInformationsFrame, LongLinesScrollSidewaysInsteadOfWrapping)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TDeviceInformationsFrameSpec, nullptr));
    auto *memo = qobject_cast<QPlainTextEdit *>(SpecCoreOf(frame.get())->Control("Informations"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    frame->resize(400, 300);
    // The frame has to be shown for the output to be laid out at its real size. Before that the
    // scroll bar's range means little.
    frame->show();
    // 300 characters are much wider than the 400 pixel frame, so the line either wraps or scrolls.
    memo->setPlainText(QString(300, QLatin1Char('x')));
    // Layout work still waiting in the event queue has to run before the scroll bar is read.
    QCoreApplication::processEvents();
    // A wrapped line would also count as one block, so this only shows that the text was not
    // split. The scroll bar's range below is what shows that it did not wrap.
    EXPECT_EQ(memo->document()->blockCount(), 1);
    EXPECT_GT(memo->horizontalScrollBar()->maximum(), 0);
}

TEST_P(DeviceInformationsOnEmulator, TheDevicesAnswersAreShownAndABadWordOrCheckIsReported)
{
    Frame->SetCommunicationObject(On.Link.get());
    // This first read has no fault set, so it also shows that item 7 works before its answer is
    // damaged further down.
    EXPECT_EQ(Read(7), (QStringList{QStringLiteral("Typ wyświetlacza:"), QStringLiteral("  Wbudowany"),
                                    QStringLiteral("  Sieciowy")}));
    const QStringList memory = Read(1);
    ASSERT_EQ(memory.size(), 18);
    EXPECT_EQ(memory[4], QStringLiteral("Numer NIP: 5260250274"));
    EXPECT_EQ(memory[17], QStringLiteral("Nazwa bieżącej waluty: PLN"));
    // value(2) gives an empty string when the list is too short, so a short answer fails the
    // comparison instead of going out of range.
    EXPECT_EQ(Read(8).value(2), QStringLiteral("Szerokość wydruku w [mm]: 80"));

    // One capability word: its lines stay shown and the conversion error of the second word is reported.
    Emu.withState([](EmulatorState &S) { S.values["deviceinfo 52$i"] = "8001\r"; });
    QString error;
    // An error is expected, so it is collected through the argument. The lines must be on the form
    // even though the run ended with an exception.
    EXPECT_EQ(Read(16, &error),
              (QStringList{QStringLiteral("Czas w pamięci chronionej z dokładnością do 1ms"),
                           QStringLiteral("Obsługiwana strona kodowa CP852")}));
    EXPECT_TRUE(error.contains("Invalid hex string ()")) << error.toStdString();

    // A damaged answer: the check fails and nothing of it is shown.
    Emu.addFault(EmulatorFault::badCheck("21$i"));
    // The form still showed the lines of item 16 before this call, so an empty output means they
    // were cleared and that nothing of the damaged answer was put in their place.
    EXPECT_TRUE(Read(7, &error).isEmpty());
    // Read overwrote the string, so this error belongs to the damaged answer and not to the
    // capability word before it.
    EXPECT_FALSE(error.isEmpty());
    // The frame lets go of the link while the link still exists.
    Frame->SetCommunicationObject(nullptr);
}

// Each test runs once per link, and the suffix in its name, Tcp or Pty, tells which one failed.
INSTANTIATE_TEST_SUITE_P(Ports, DeviceInformationsOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });
