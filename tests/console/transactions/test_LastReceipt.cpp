// The last receipt's record layouts and requests, the read loop over a scripted link (end markers, the
// record limit, the card-payment time-out), the sale-possibility query, and both frames on the emulator over
// TCP and a pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.Conversions.h"
#include "DQX210.Protocol.h"
#include "FrameLastReceipt.h"
#include "FrameSalePossibility.h"
#include "MessageBoxes.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <deque>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace console;

namespace {

// Turns a UTF-8 literal into the single-byte text of the record lines, so that Polish letters
// compare equal; "Ą" becomes the one byte A5, as the sale-possibility request below shows.
QByteArray B(const char *Utf8)
{
    return ToBytes(QString::fromUtf8(Utf8));
}

// Wraps the data as the device sends it: two bytes in front, the check digits and two closing
// bytes behind. The emulator fixture below undoes this by cutting those same fixed lengths, so
// both places have to change together.
QByteArray Framed(const QByteArray &Data)
{
    return "\x1bP" + Data + ChecksumHex(Data) + "\x1b\\";
}

// The separators of the 46 summary fields in the order of the widest record (version 3).
const QByteArray SummarySeparators = "///C/CCC///////C/////////////////CCCCCCCCC///C";

// A summary record whose fields hold their numbers among the 46 (1-based), for the fields of Numbers.
QByteArray SummaryRecord(const QList<int> &Numbers)
{
    // Each number is followed by the separator of its own place in the widest record, whichever
    // fields were left out before it. Numbers 3 and 4 give "3/4\r". A number outside 1 to 46 would
    // index past the separators.
    QByteArray record;
    for (int n : Numbers)
        record += QByteArray::number(n) + (SummarySeparators[n - 1] == 'C' ? '\r' : '/');
    return record;
}

// Counts from 1 to 46 and leaves out the fields a version lacks, so six absent numbers leave the
// 40 fields of version 0.
QList<int> SummaryFields(const QList<int> &Absent)
{
    QList<int> numbers;
    for (int n = 1; n <= 46; ++n)
        if (!Absent.contains(n))
            numbers.append(n);
    return numbers;
}

// Since each value is the field's own number, a line such as "Typ rabatu: 14" proves that the
// label met the right field. A layout that forgot to leave out field 13 would shift the later
// numbers by one and fail.
TEST(LastReceiptLayouts, SummaryVersionsCarryTheirOwnFields)
{
    struct Case {
        int Version;
        QList<int> Absent;
        QList<const char *> Shown, NotShown;
    };
    // Version 3 has the full set, and each lower one lacks more fields. Fields 12 and 14 are
    // checked on both sides of the missing 13, where a shift would show first.
    const Case cases[] = {
        {0,
         {13, 32, 33, 41, 42, 46},
         {"Stan paragonu: 1 - otwarty", "Typ paragonu: 2 - apteczny", "Razem: 12", "Typ rabatu: 14",
          "Nazwa pierwszego przelewu: 40", "Kurs waluty obcej: 43", "Reszta w walucie obcej: 45"},
         {"Opłata", "Mobilne", "NIP nabywcy", "Nazwa pierwszej voucheru"}},
        {1, {13, 46}, {"Mobilne: 32", "Vouchery: 33", "Nazwa pierwszej voucheru: 42"}, {"Opłata", "NIP"}},
        {2, {13}, {"Nazwa pierwszej płatnosci mobilnej: 41", "NIP nabywcy: 46"}, {"Opłata"}},
        {3, {}, {"Razem: 12", "Opłata: 13", "Typ rabatu: 14", "NIP nabywcy: 46"}, {}},
    };
    for (const Case &c : cases) {
        const QList<int> numbers = SummaryFields(c.Absent);
        // These are the record kinds the summary requests use for versions 0 to 3. Each is tried
        // with each version, which shows that the version argument picks the layout and the kind
        // number does not.
        for (int kind : {0, 4, 6, 10}) {
            const QList<QByteArray> lines = LastReceiptRecordLines(kind, c.Version, SummaryRecord(numbers));
            EXPECT_EQ(lines.size(), numbers.size()) << c.Version;
            for (const char *shown : c.Shown)
                EXPECT_TRUE(lines.contains(B(shown))) << c.Version << " " << shown;
            // Compares only the beginning of the lines, because a label that slipped in could
            // stand before any number.
            for (const char *hidden : c.NotShown)
                for (const QByteArray &line : lines)
                    EXPECT_FALSE(line.startsWith(B(hidden))) << c.Version << " " << line.constData();
        }
    }
}

// Compares complete line lists, so the wording, the order and the number of lines are all fixed
// for these records.
TEST(LastReceiptLayouts, RecordsOfEachKind)
{
    struct Case {
        int Kind, Version;
        QByteArray Fields;
        QList<const char *> Lines;
    };
    // Kinds 1, 5 and 9 are the same receipt position in versions 0, 1 and 2. An empty field still
    // gives its line, as "Kod towaru: " does, and a code without a known name is shown bare, as
    // discount 9 and payment form 11 are. Detailed type -3 adds a text instead of the number. Kind
    // 11 has no layout and gives an empty list.
    const Case cases[] = {
        // The fee and the prescription are passed over, so the discount kind takes the field after them.
        {1,
         0,
         "1/Chleb\r5901234\r2\rA/3.50/7.00/0.00/RX\r1/0/0.50/Promocja\r0/6.50/1/",
         {"--- Numer pozycji: 1 ---", "Nazwa: Chleb", "Kod towaru: 5901234", "Ilość: 2", "PTU: A",
          "Cena: 3.50", "Brutto: 7.00", "Rodzaj rabatu: 1 - rabat procentowy", "Numer opisu rabatu: 0",
          "Rabat: 0.50", "Nazwa rabatu: Promocja", "Sumaryczny rabat procentowy: 0",
          "Wartość po sumarycznych rabatach: 6.50", "Typ pozycji: 1 - podsuma"}},
        {5,
         1,
         "2/Mleko\r\r1\rB/2.00/2.00/0/\r9/0/0/\r0/2.00/0/",
         {"--- Numer pozycji: 2 ---", "Nazwa: Mleko", "Kod towaru: ", "Ilość: 1", "PTU: B", "Cena: 2.00",
          "Brutto: 2.00", "Rodzaj rabatu: 9", "Numer opisu rabatu: 0", "Rabat: 0",
          "Nazwa rabatu: ", "Sumaryczny rabat procentowy: 0", "Wartość po sumarycznych rabatach: 2.00",
          "Typ pozycji: 0 - pozycja paragonu"}},
        {9,
         2,
         "3/Lek\r590\r1\rB/10.00/10.00/2.50/RX1\r0/-3/",
         {"--- Numer pozycji: 3 ---", "Nazwa: Lek", "Kod towaru: 590", "Ilość: 1", "PTU: B", "Cena: 10.00",
          "Brutto: 10.00", "Opłata: 2.50", "Recepta: RX1", "Typ pozycji: 0 - pozycja paragonu",
          "Szczegółowy typ pozycji: STORNO pozycji aptecznej"}},
        {2,
         0,
         "1/BUT\r2\r0.50/1.00/",
         {"--- Numer pozycji: 1 ---", "Kod opakowania zwrotnego: BUT", "Ilość: 2", "Cena: 0.50",
          "Wartość brutto: 1.00"}},
        {3,
         0,
         "1/9/12.50/Blik\r",
         {"--- Numer pozycji: 1 ---", "Rodzaj formy płatności: 9 - Płatność mobilna", "Kwota: 12.50",
          "Nazwa: Blik"}},
        {3,
         0,
         "2/11/1.00/X\r",
         {"--- Numer pozycji: 2 ---", "Rodzaj formy płatności: 11", "Kwota: 1.00", "Nazwa: X"}},
        {7,
         0,
         "EP1\rTOK\rAG\rT01\rTR9\r",
         {"Identyfikator transakcji e-Paragon: EP1", "Token karty płatniczej: TOK", "Agent: AG",
          "Identyfikator terminala EFT: T01", "Identyfikator transakcji: TR9"}},
        {8, 0, "20.00\r", {"Kwota cashback: 20.00"}},
        {11, 0, "1/2/3/", {}},
    };
    for (const Case &c : cases) {
        QList<QByteArray> expected;
        for (const char *line : c.Lines)
            expected.append(B(line));
        EXPECT_EQ(LastReceiptRecordLines(c.Kind, c.Version, c.Fields), expected)
            << c.Kind << "/" << c.Version;
    }
}

// A request is the record kind, a semicolon, the record index and "?l". The summary version
// selects kind 0, 4, 6 or 10 and the line version 1, 5 or 9, each only on its own page.
TEST(LastReceiptFrameSpec, RequestsByPageAndVersion)
{
    struct Case {
        int Page, SummaryVersion, LineVersion, Index;
        TPackets Packets;
    };
    // The first case sets index 7 and line version 2 on the summary page and still expects
    // "0;0?l": a summary is a single record, so neither value may leak into its request. The
    // card-payment page needs two records and therefore builds two packets.
    const Case cases[] = {
        {lrpSummary, 0, 2, 7, {"0;0?l"}},      {lrpSummary, 1, 0, 0, {"4;0?l"}},
        {lrpSummary, 2, 0, 0, {"6;0?l"}},      {lrpSummary, 3, 0, 0, {"10;0?l"}},
        {lrpLines, 3, 0, 0, {"1;0?l"}},        {lrpLines, 0, 1, 12, {"5;12?l"}},
        {lrpLines, 0, 2, 3, {"9;3?l"}},        {lrpDeposits, 0, 2, 4, {"2;4?l"}},
        {lrpPaymentForms, 0, 0, 1, {"3;1?l"}}, {lrpEFTTransaction, 0, 0, 0, {"7;0?l", "8;0?l"}},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(TLastReceiptFrameSpec);
        s["Receipt"].Index = c.Page;
        s["SummaryVersion"].Index = c.SummaryVersion;
        s["LineVersion"].Index = c.LineVersion;
        s.Ints["RecordIndex"] = c.Index;
        EXPECT_EQ(TLastReceiptFrameSpec.BuildRequest(s, {}), c.Packets) << c.Page << " " << c.Index;
    }
}

// One state goes through all the answers in turn, so the later checks also show that an answer
// leaves the memos of other kinds alone.
TEST(LastReceiptFrameSpec, AnswersIntoTheMemosOfTheirKind)
{
    TFrameState s = InitialState(TLastReceiptFrameSpec);
    const auto &parse = TLastReceiptFrameSpec.Parse;

    // The check digits are not checked: "00" is wrong for this record and it is still shown.
    parse(s, "\x1bP3?l1/0/5.00/\r00\x1b\\");
    // The name field is empty here, but it still makes a line: heading, payment form, amount and
    // name are four.
    EXPECT_EQ(s["PaymentForms"].Lines.size(), 4);
    EXPECT_EQ(s["PaymentForms"].Lines[1], B("Rodzaj formy płatności: 0 - Gotówka"));
    EXPECT_EQ(s.Ints["EndReached"], 0);

    // Fewer than four characters between the frame and the check digits end the list; nothing is added.
    parse(s, Framed("2?l"));
    // "2?l" is three characters long, one short of a record, which sets the flag that the read
    // loop needs to leave a list.
    EXPECT_EQ(s.Ints["EndReached"], 1);
    EXPECT_TRUE(s["Deposits"].Lines.isEmpty());

    // An unknown kind adds nothing anywhere.
    parse(s, Framed("12?l1/2/3/"));
    // The payment-forms memo is left out of this list because it still holds the four lines of the
    // first answer.
    for (const char *memo : {"Summary", "Lines", "Deposits", "EFTTransactionId"})
        EXPECT_TRUE(s[memo].Lines.isEmpty()) << memo;

    // Kept to show that an answer that raises leaves the payment-forms memo as it was.
    const TFrameState before = s;
    // Three different failures: no opening of the frame, a byte after its closing, and a correct
    // frame whose kind "A" is not a number. The last one raises a conversion error, not a frame
    // error.
    EXPECT_THROW(parse(s, "3?l1/0/5.00/\r00"), EInvalidPacketFrame);
    EXPECT_THROW(parse(s, "\x1bP3?l1/0/5.00/\r00\x1b\\x"), EInvalidPacketFrame);
    EXPECT_THROW(parse(s, Framed("A?l1/0/5.00/\r")), EConvertError);
    EXPECT_EQ(s["PaymentForms"].Lines, before["PaymentForms"].Lines);
}

// ---- the read over a scripted link ----

// Answers by request; a request without an answer times out (raises), as a silent device does.
class TScriptedLink : public ILastReceiptLink {
public:
    QMap<QByteArray, QByteArray> Answers;
    // Every request of this kind answers a record (the list never ends).
    QByteArray EndlessKind;
    // Requests that raise something the run does not turn into a memo line.
    QByteArray Broken;
    // Grows in step with TimeoutsAtRequest, so the same position in both lists describes one
    // request and the time-out in force when it was made.
    QList<QByteArray> Requests;
    QList<int> TimeoutsAtRequest;
    // The value the run has to put back; the tests compare with 5000 after a normal end as well as
    // after a failure.
    int Timeout = 5000;
    int Shows = 0;

    // Logs the request before anything can raise, so a request that failed is still the last one
    // in the list. After that the broken request comes first, then the endless kind, then the
    // scripted answers.
    QByteArray Exchange(const QByteArray &Request) override
    {
        Requests.append(Request);
        TimeoutsAtRequest.append(Timeout);
        if (Request == Broken)
            throw std::runtime_error("broken");
        // The semicolon keeps kind "1" from also catching requests of kind "10". The answer has
        // the deposit layout, which makes five lines for each record.
        if (!EndlessKind.isEmpty() && Request.startsWith(EndlessKind + ";"))
            return Framed(EndlessKind + "?l1/BUT\r1\r0.50/0.50/");
        if (!Answers.contains(Request))
            throw Exception("time-out");
        return Answers[Request];
    }
    int ReadTimeout() const override { return Timeout; }
    void SetReadTimeout(int Milliseconds) override { Timeout = Milliseconds; }
    void Show(const TFrameState &) override { ++Shows; }
};

// A receipt with two positions, no deposits, one payment form and a card payment. Lists close with
// an answer that has no fields; the payment forms close with "?l", without even a kind. The link
// is returned by value, so each test can change its answers freely.
TScriptedLink ReceiptWithoutDeposits()
{
    TScriptedLink link;
    link.Answers = {
        {"0;0?l", Framed("0?l" + SummaryRecord(SummaryFields({13, 32, 33, 41, 42, 46})))},
        {"1;0?l", Framed("1?l1/Chleb\r1\r1\rA/3.50/3.50/0/\r0/0/0/\r0/3.50/0/")},
        {"1;1?l", Framed("1?l2/Mleko\r2\r1\rB/2.00/2.00/0/\r0/0/0/\r0/2.00/0/")},
        {"1;2?l", Framed("1?l")},
        {"2;0?l", Framed("2?l")},
        {"3;0?l", Framed("3?l1/1/5.50/Visa\r")},
        {"3;1?l", Framed("?l")},
        {"7;0?l", Framed("7?lEP1\rTOK\rAG\rT01\rTR9\r")},
        {"8;0?l", Framed("8?l0.00\r")},
    };
    return link;
}

// Follows a complete run: the summary once, each list from index 0 until its end marker, then the
// two card-payment records.
TEST(LastReceiptRead, GoesThroughEveryKindUpToItsEnd)
{
    TScriptedLink link = ReceiptWithoutDeposits();
    TFrameState s = InitialState(TLastReceiptFrameSpec);
    // The deposits list is empty and adds nothing, so this line would survive if the run did not
    // clear the memo first.
    s["Deposits"].Lines = {"left from the last read"};
    ReadLastReceipt(s, {}, link);

    // The end marker costs one more request than there are records: two positions take indexes 0,
    // 1 and 2, and an empty list takes index 0 only.
    EXPECT_EQ(link.Requests, (QList<QByteArray>{"0;0?l", "1;0?l", "1;1?l", "1;2?l", "2;0?l", "3;0?l", "3;1?l",
                                                "7;0?l", "8;0?l"}));
    // Version 0 has 46 less 6 fields, one line for each. The two positions give 14 lines apiece,
    // so index 14 in the next check is the heading of the second one.
    EXPECT_EQ(s["Summary"].Lines.size(), 40);
    EXPECT_EQ(s["Lines"].Lines.size(), 28);
    EXPECT_EQ(s["Lines"].Lines[14], B("--- Numer pozycji: 2 ---"));
    EXPECT_TRUE(s["Deposits"].Lines.isEmpty());
    EXPECT_EQ(s["PaymentForms"].Lines.size(), 4);
    EXPECT_EQ(s["EFTTransactionId"].Lines.size(), 6);
    EXPECT_EQ(s["Receipt"].Index, lrpSummary) << "the summary is shown at the end";
    EXPECT_GE(link.Shows, 5);
    // Seven requests come before the card-payment ones, so the rest of the list from position 7 is
    // exactly those two, both made with the short time-out of one second.
    EXPECT_EQ(link.TimeoutsAtRequest.mid(7), (QList<int>{1000, 1000}));
    EXPECT_EQ(link.Timeout, 5000);
}

// For the card-payment records a missing or malformed answer is not fatal: it becomes a line in
// the memo, and the run goes on to the next record.
TEST(LastReceiptRead, CardPaymentFailuresBecomeLinesAndTheTimeoutComesBack)
{
    TScriptedLink link = ReceiptWithoutDeposits();
    // Without an answer the link raises a time-out for the transaction data, while the cashback
    // amount gets text without a frame. Both ways of failing must end in a line.
    link.Answers.remove("7;0?l");
    link.Answers["8;0?l"] = "no frame";
    TFrameState s = InitialState(TLastReceiptFrameSpec);
    ReadLastReceipt(s, {}, link);
    EXPECT_EQ(s["EFTTransactionId"].Lines,
              (QList<QByteArray>{B("Błąd odczytu danych transakcji EFT"), B("Błąd odczytu kwoty cashback")}));
    EXPECT_EQ(link.Timeout, 5000);

    // A failure that ends the run puts the old time-out back too.
    TScriptedLink broken = ReceiptWithoutDeposits();
    // This error is not one that becomes a memo line, so it leaves the run while the short
    // time-out is set.
    broken.Broken = "7;0?l";
    TFrameState t = InitialState(TLastReceiptFrameSpec);
    EXPECT_THROW(ReadLastReceipt(t, {}, broken), std::runtime_error);
    EXPECT_EQ(broken.Timeout, 5000);
}

// Guards against a device that never sends an end marker. The run has to raise, and what it read
// until then has to stay in the memos.
TEST(LastReceiptRead, AListWithoutEndStopsAtTheLimitKeepingWhatWasRead)
{
    TScriptedLink link = ReceiptWithoutDeposits();
    link.EndlessKind = "2";
    TFrameState s = InitialState(TLastReceiptFrameSpec);
    // A plain try block is used because the message is checked as well as the type.
    try {
        ReadLastReceipt(s, {}, link);
        FAIL() << "no limit";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Odczyt przerwany: urządzenie przysłało więcej niż 10000 rekordów.");
    }
    // Index 0 was asked only once, so the index really advances and the limit is not reached by
    // repeating one request.
    EXPECT_EQ(link.Requests.count("2;0?l"), 1);
    EXPECT_EQ(link.Requests.back(), "2;10000?l");
    // Four requests come first, one for the summary and three for the positions. Indexes 0 to
    // 10000 then make 10001 deposit requests, since the limit is noticed only on the record beyond
    // it.
    EXPECT_EQ(link.Requests.size(), 4 + kMaxDeviceRecords + 1);
    // The record that breaks the limit is still added: 10001 records of five lines are 50005
    // lines.
    EXPECT_EQ(s["Deposits"].Lines.size(), 5 * (kMaxDeviceRecords + 1));
    EXPECT_EQ(s["Lines"].Lines.size(), 28) << "the pages read before stay";
    // The page stays where the run stopped; only a complete run goes back to the summary.
    EXPECT_EQ(s["Receipt"].Index, lrpDeposits);
}

// In a list a malformed answer is fatal, unlike in the card-payment records. No request follows
// it, and the 14 lines of the first position remain.
TEST(LastReceiptRead, AMalformedAnswerStopsTheRun)
{
    TScriptedLink link = ReceiptWithoutDeposits();
    link.Answers["1;1?l"] = "1?l2/Mleko\r";
    TFrameState s = InitialState(TLastReceiptFrameSpec);
    EXPECT_THROW(ReadLastReceipt(s, {}, link), EInvalidPacketFrame);
    EXPECT_EQ(link.Requests.back(), "1;1?l");
    EXPECT_EQ(s["Lines"].Lines.size(), 14);
}

// ---- sale possibility ----

TEST(SalePossibilityFrameSpec, RequestEmptiesTheResult)
{
    // Building the request also changes the state: the old result is emptied, so it cannot be
    // taken for the answer to the new question.
    TFrameState s = InitialState(TSalePossibilityFrameSpec);
    s["Name"].Text = B("Łąka");
    s["PTU"].Text = B("Ą");
    s["CheckingResult"].Text = "old";
    // Only the name goes through this function. The rate has to come out unchanged, which is why
    // both fields hold letters whose bytes differ between the two encodings.
    TBuildContext mazovia;
    mazovia.EncodeText = [](const QByteArray &Text) { return qx210::EncodeText(Text, 2); };
    const TPackets packets = TSalePossibilityFrameSpec.BuildRequest(s, mazovia);
    // Mazovia for the encoded name, the rate as typed (Windows-1250).
    EXPECT_EQ(packets, TPackets{"$g\x9c\x86ka\r\xa5/"});
    EXPECT_TRUE(s.Text("CheckingResult").isEmpty());
}

// The parser is lenient about the frame: a bare answer and one without its closing are both read.
// A status other than 0 or 1, missing fields or a missing "$G" give "Brak odpowiedzi" instead of
// raising.
TEST(SalePossibilityFrameSpec, AnswerShowsTheStatusAndRate)
{
    const std::pair<QByteArray, const char *> cases[] = {
        {"$G0/A/", "Towar nie jest zablokowany. Stawka PTU = A"},
        {"\x1bP$G1/B/7F\x1b\\", "Towar jest zablokowany. Stawka PTU = B"},
        {"\x1bP$G0/A/", "Towar nie jest zablokowany. Stawka PTU = A"},
        {"$G2/A/", "Brak odpowiedzi"},
        {"$G", "Brak odpowiedzi"},
        {"0/A/", "Brak odpowiedzi"},
    };
    for (const auto &[answer, shown] : cases) {
        TFrameState s = InitialState(TSalePossibilityFrameSpec);
        TSalePossibilityFrameSpec.Parse(s, answer);
        EXPECT_EQ(s.Text("CheckingResult"), B(shown)) << answer.constData();
    }
}

// ---- on the emulator ----

class LastReceiptOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // Loads the scripted receipt into the emulator, so the expected requests and line counts
        // are the same as in the tests above.
        const TScriptedLink receipt = ReceiptWithoutDeposits();
        emu.withState([&](EmulatorState &s) {
            for (auto it = receipt.Answers.cbegin(); it != receipt.Answers.cend(); ++it) {
                // Removes the two opening bytes and the four closing ones, check digits included,
                // leaving for example "1?l1/Chleb" and the rest of that record.
                QByteArray data = it.value().mid(2, it.value().size() - 6);
                const qsizetype at = data.indexOf("?l");
                // End markers have at most three characters and are not stored, so those indexes
                // have no value in the emulator. The answer to "1;0?l" goes under
                // "lastReceipt.1.0", with the kind taken from the answer and the index from the
                // request.
                if (data.size() > 3)
                    s.values["lastReceipt." + data.left(at) + "." + it.key().split(';')[1].chopped(2)] =
                        data.mid(at + 2);
            }
        });
        on = std::make_unique<TLinkOnEmulator>(emu, GetParam());
        ASSERT_TRUE(on->Connected);
        frame.SetCommunicationObject(on->Link.get());
    }
    QList<QByteArray> Keys() const
    {
        QList<QByteArray> keys;
        for (const auto &entry : emu.transcript())
            keys.append(entry.request.key());
        return keys;
    }
    // An empty memo splits into one empty string, so empty lines are dropped to make it an empty
    // list.
    QList<QByteArray> Memo(const char *Name) const
    {
        QList<QByteArray> lines;
        for (const QString &line : frame.findChild<QPlainTextEdit *>(Name)->toPlainText().split('\n'))
            if (!line.isEmpty())
                lines.append(ToBytes(line));
        return lines;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // frame goes before the link it holds a plain pointer to, and the link before the emulator.
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu;
    std::unique_ptr<TLinkOnEmulator> on;
    TLastReceiptFrame frame;
};

TEST_P(LastReceiptOnEmulator, WithoutDepositsGoesOnToThePaymentForms)
{
    frame.Execute();
    EXPECT_EQ(Keys(), (QList<QByteArray>{"0;0?l", "1;0?l", "1;1?l", "1;2?l", "2;0?l", "3;0?l", "3;1?l",
                                         "7;0?l", "8;0?l"}));
    EXPECT_EQ(Memo("Summary").size(), 40);
    EXPECT_EQ(Memo("Lines").size(), 28);
    EXPECT_TRUE(Memo("Deposits").isEmpty());
    EXPECT_EQ(Memo("PaymentForms"),
              (QList<QByteArray>{B("--- Numer pozycji: 1 ---"), B("Rodzaj formy płatności: 1 - Karta"),
                                 B("Kwota: 5.50"), B("Nazwa: Visa")}));
    EXPECT_EQ(Memo("EFTTransactionId").size(), 6);
    EXPECT_EQ(frame.findChild<QTabWidget *>("Receipt")->currentIndex(), lrpSummary);

    // The pictures do not depend on the connection, so only the pty run saves them.
    if (!GetParam()) {
        const QString dir = testsupport::outputDir("console-transactions");
        auto *pages = frame.findChild<QTabWidget *>("Receipt");
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            EXPECT_TRUE(SaveFramePicture(frame, "console-transactions",
                                         "LastReceipt-" + pages->widget(page)->objectName()));
        }
    }
}

// The time-out set on the link must really shorten the wait on a connection, which the scripted
// link cannot show.
TEST_P(LastReceiptOnEmulator, SilentCardPaymentRecordTimesOutAfterASecond)
{
    emu.withState([](EmulatorState &s) { s.values["lastReceipt.silent"] = "7"; });
    const int before = on->Link->GetReadTimeout();
    frame.Execute();
    EXPECT_EQ(Memo("EFTTransactionId"),
              (QList<QByteArray>{B("Błąd odczytu danych transakcji EFT"), B("Kwota cashback: 0.00")}));
    EXPECT_EQ(on->Link->GetReadTimeout(), before);
    // The two card-payment requests are the last of the run, so the time between them is mostly
    // the wait for the missing answer.
    const auto transcript = emu.transcript();
    ASSERT_GE(transcript.size(), 2);
    const auto &eft = transcript[transcript.size() - 2];
    const auto &cashback = transcript.back();
    ASSERT_EQ(eft.request.key(), "7;0?l");
    ASSERT_EQ(cashback.request.key(), "8;0?l");
    // Nanoseconds to milliseconds. About 1000 is expected; the wide bounds leave room for timer
    // precision and a slow machine.
    const double waitedMs = (cashback.elapsedNs - eft.elapsedNs) / 1e6;
    EXPECT_GT(waitedMs, 900);
    EXPECT_LT(waitedMs, 3000);
}

TEST_P(LastReceiptOnEmulator, EndlessListStopsAtTheLimit)
{
    emu.withState([](EmulatorState &s) { s.values["lastReceipt.endless"] = "3"; });
    // Switched off because this run makes more than ten thousand exchanges and the test does not
    // look at them.
    emu.setTranscriptEnabled(false);
    try {
        frame.Execute();
        FAIL() << "no limit";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Odczyt przerwany: urządzenie przysłało więcej niż 10000 rekordów.");
    }
    // Four lines for each of the 10001 records read, the one beyond the limit included.
    EXPECT_EQ(Memo("PaymentForms").size(), 4 * (kMaxDeviceRecords + 1));
    EXPECT_EQ(Memo("Lines").size(), 28);
    EXPECT_TRUE(Memo("EFTTransactionId").isEmpty()) << "the card-payment records are not asked";
}

// While a sequence is recorded there is no answer to wait for, so the run must end quietly after
// putting its request in the buffer. The empty transcript shows that nothing reached the emulator.
TEST_P(LastReceiptOnEmulator, RecordingASequenceSendsTheRequestWithoutReading)
{
    on->Link->OutputBuffer.clear();
    on->Link->CaptureOnly = true;
    EXPECT_NO_THROW(frame.Execute());
    on->Link->CaptureOnly = false;
    EXPECT_TRUE(on->Link->OutputBuffer.contains("0;0?l")) << on->Link->OutputBuffer.constData();
    EXPECT_TRUE(emu.transcript().isEmpty());
}

TEST_P(LastReceiptOnEmulator, SalePossibility)
{
    emu.withState([](EmulatorState &s) { s.values["sale.blocked.Piwo"] = "1"; });
    // Created without a parent, so this pointer is the only owner. Being local, the frame is gone
    // before the fixture's link is.
    std::unique_ptr<TBasicFrame> sale(CreateSpecFrame(TSalePossibilityFrameSpec, nullptr));
    sale->SetCommunicationObject(on->Link.get());
    auto *name = sale->findChild<QLineEdit *>("Name");
    auto *rate = sale->findChild<QLineEdit *>("PTU");
    auto *result = sale->findChild<QLineEdit *>("CheckingResult");
    ASSERT_TRUE(name && rate && result);
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"Chleb", "A", "Towar nie jest zablokowany. Stawka PTU = A"},
        {"Piwo", "B", "Towar jest zablokowany. Stawka PTU = B"},
    };
    for (const auto &[article, ptu, shown] : cases) {
        name->setText(article);
        rate->setText(ptu);
        sale->Execute();
        EXPECT_EQ(result->text(), QString::fromUtf8(shown));
    }
    // Nine bytes cover the command, the name with its CR and the rate with its slash; whatever
    // follows them is left out of the comparison.
    EXPECT_EQ(emu.transcript().back().request.data.left(9), "$gPiwo\rB/");
    if (!GetParam()) {
        EXPECT_TRUE(SaveFramePicture(*sale, "console-transactions", "SalePossibility"));
    }
}

// The parameter is true for TCP and false for a pty; the function gives the runs readable names.
INSTANTIATE_TEST_SUITE_P(Links, LastReceiptOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
