/*
 * Reads the last receipt from the device record by record and shows it as labelled lines. A kind
 * number selects a layout in Kinds, LastReceiptRecordLines cuts the fields along that layout, and
 * ParseLastReceiptAnswer appends the lines to the memo belonging to the kind. ReadLastReceipt
 * drives the pages in a fixed order through the spec's BuildRequest and Parse; "RecordIndex" and
 * "EndReached" in the state carry the loop between them. It talks to the device through
 * ILastReceiptLink, which TFrameLink implements on top of the frame.
 */
#include "FrameLastReceipt.h"

#include "Common.Conversions.h"
#include "DQX210.h"
#include "FiscalPrinter.ErrorList.h"
#include "StdUtils.h"
#include "Translation.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace console;

// These two texts are written into the memo in place of a record that could not be read; they are
// not thrown.
QString rstrEFTTransactionReadError = QStringLiteral("Błąd odczytu danych transakcji EFT");
QString rstrCashbackReadError = QStringLiteral("Błąd odczytu kwoty cashback");

namespace {

// ---- record layouts ----

using TCodes = std::vector<std::pair<int, const char *>>;

const TCodes ReceiptStates{{0, "0 - pusty"}, {1, "1 - otwarty"}, {2, "2 - zamknięty"}, {3, "3 - anulowany"}};
const TCodes ReceiptTypes{{0, "0 - normalny"}, {1, "1 - rozliczenie opakowań zwrotnych"},
                          {2, "2 - apteczny"}, {3, "3 - faktura"},
                          {4, "4 - biletowy"}, {5, "5 - faktura apteczna"}};
const TCodes DiscountTypes{{0, "0 - brak"},
                           {1, "1 - rabat procentowy"},
                           {2, "2 - dopłata procentowa"},
                           {3, "3 - rabat kwotowy"},
                           {4, "4 - dopłata kwotowa"}};
const TCodes LineTypes{{0, "0 - pozycja paragonu"}, {1, "1 - podsuma"}};
// Negative codes work like the others because CodeText converts the value with its sign.
const TCodes DetailedLineTypes{{-7, "STORNO rozliczenia zaliczki"},
                               {-6, "STORNO zaliczki"},
                               {-5, "STORNO zwrotu opakowania"},
                               {-4, "zwrot opakowania"},
                               {-3, "STORNO pozycji aptecznej"},
                               {-2, "STORNO opakowania"},
                               {-1, "STORNO pozycji normalnej"},
                               {0, "normalna"},
                               {1, "opakowanie"},
                               {2, "apteczna"},
                               {3, "zaliczka"},
                               {4, "rozliczenie zaliczki"},
                               {5, "bilet"},
                               {6, "dodatkowa sprzedaż do biletu"},
                               {7, "rabat do podsumy"}};
const TCodes PaymentKinds{{0, "0 - Gotówka"},       {1, "1 - Karta"},
                          {2, "2 - Czek"},          {3, "3 - Bon"},
                          {4, "4 - Inna"},          {5, "5 - Kredyt"},
                          {6, "6 - Konto klienta"}, {7, "7 - Waluta"},
                          {8, "8 - Przelew"},       {9, "9 - Płatność mobilna"},
                          {10, "10 - Voucher"}};

// Version masks: bit v stands for version v.
constexpr int AllVersions = 0xF;

// Fields carry no names in a record, so a layout must list them in the order they arrive. A
// version missing from Versions means that nothing is taken from the record, while one missing
// from Shown means that the value is taken and dropped. Confusing the two would shift the values
// that follow.
struct TRecordField {
    const char *Label; // "%s" stands for the value
    char Separator;    // the field ends with "/" or CR
    const TCodes *Codes = nullptr;
    int Versions = AllVersions; // the versions whose records carry the field
    int Shown = AllVersions;    // of those, the versions that show it (others pass over it)
};

using TLayout = std::vector<TRecordField>;

// The masks follow the entries of the "SummaryVersion" combo: 0x8 is version 3 alone, 0xE is
// versions 1 to 3 and 0xC is versions 2 and 3. Fields without a mask belong to all four.
const TLayout SummaryLayout{
    {"Stan paragonu: %s", '/', &ReceiptStates},
    {"Typ paragonu: %s", '/', &ReceiptTypes},
    {"Numer paragonu: %s", '/'},
    {"Data i czas paragonu: %s", '\r'},
    {"Numer wydruku: %s", '/'},
    {"Numer systemowy transakcji: %s", '\r'},
    {"Numer kasy: %s", '\r'},
    {"Kasjer: %s", '\r'},
    {"Ilość pozycji: %s", '/'},
    {"Ilość kaucji: %s", '/'},
    {"Ilość form płatności: %s", '/'},
    {"Razem: %s", '/'},
    {"Opłata: %s", '/', nullptr, 0x8},
    {"Typ rabatu: %s", '/', &DiscountTypes},
    {"Rabat: %s", '/'},
    {"Nazwa rabatu: %s", '\r'},
    {"Razem po rabacie: %s", '/'},
    {"Metoda rozliczania rabatów: %s", '/'},
    {"Kaucje przyjęte: %s", '/'},
    {"Kaucje wydane: %s", '/'},
    {"Do zapłaty: %s", '/'},
    {"Gotówka: %s", '/'},
    {"Karty: %s", '/'},
    {"Czeki: %s", '/'},
    {"Bony: %s", '/'},
    {"Inne formy płatności: %s", '/'},
    {"Kredyty: %s", '/'},
    {"Konta klienta: %s", '/'},
    {"Waluta obca w zł: %s", '/'},
    {"Przelewy: %s", '/'},
    {"Gotówka w walucie obcej: %s", '/'},
    {"Mobilne: %s", '/', nullptr, 0xE},
    {"Vouchery: %s", '/', nullptr, 0xE},
    {"Nazwa pierwszej karty: %s", '\r'},
    {"Nazwa pierwszego czeku: %s", '\r'},
    {"Nazwa pierwszego bonu: %s", '\r'},
    {"Nazwa pierwszej innej formy płatności: %s", '\r'},
    {"Nazwa pierwszego kredytu: %s", '\r'},
    {"Nazwa pierwszego konta klienta: %s", '\r'},
    {"Nazwa pierwszego przelewu: %s", '\r'},
    {"Nazwa pierwszej płatnosci mobilnej: %s", '\r', nullptr, 0xE},
    {"Nazwa pierwszej voucheru: %s", '\r', nullptr, 0xE},
    {"Kurs waluty obcej: %s", '/'},
    {"Reszta zł: %s", '/'},
    {"Reszta w walucie obcej: %s", '/'},
    {"NIP nabywcy: %s", '\r', nullptr, 0xC},
};

// Line versions: 0 and 1 plain, 2 the pharmacy form.
constexpr int PlainLines = 0x3, PharmacyLines = 0x4;

// Plain lines do contain the "Opłata" and "Recepta" fields, so these are consumed but not shown.
// The pharmacy form lacks the six discount fields and ends with a detailed type of its own.
const TLayout LineLayout{
    {"--- Numer pozycji: %s ---", '/'},
    {"Nazwa: %s", '\r'},
    {"Kod towaru: %s", '\r'},
    {"Ilość: %s", '\r'},
    {"PTU: %s", '/'},
    {"Cena: %s", '/'},
    {"Brutto: %s", '/'},
    {"Opłata: %s", '/', nullptr, AllVersions, PharmacyLines},
    {"Recepta: %s", '\r', nullptr, AllVersions, PharmacyLines},
    {"Rodzaj rabatu: %s", '/', &DiscountTypes, PlainLines},
    {"Numer opisu rabatu: %s", '/', nullptr, PlainLines},
    {"Rabat: %s", '/', nullptr, PlainLines},
    {"Nazwa rabatu: %s", '\r', nullptr, PlainLines},
    {"Sumaryczny rabat procentowy: %s", '/', nullptr, PlainLines},
    {"Wartość po sumarycznych rabatach: %s", '/', nullptr, PlainLines},
    {"Typ pozycji: %s", '/', &LineTypes},
    {"Szczegółowy typ pozycji: %s", '/', &DetailedLineTypes, PharmacyLines},
};

// This layout and the ones below have no masks, so they read the same for any version.
const TLayout DepositLayout{
    {"--- Numer pozycji: %s ---", '/'},
    {"Kod opakowania zwrotnego: %s", '\r'},
    {"Ilość: %s", '\r'},
    {"Cena: %s", '/'},
    {"Wartość brutto: %s", '/'},
};

const TLayout PaymentFormLayout{
    {"--- Numer pozycji: %s ---", '/'},
    {"Rodzaj formy płatności: %s", '/', &PaymentKinds},
    {"Kwota: %s", '/'},
    {"Nazwa: %s", '\r'},
};

const TLayout EFTLayout{
    {"Identyfikator transakcji e-Paragon: %s", '\r'},
    {"Token karty płatniczej: %s", '\r'},
    {"Agent: %s", '\r'},
    {"Identyfikator terminala EFT: %s", '\r'},
    {"Identyfikator transakcji: %s", '\r'},
};

const TLayout CashbackLayout{{"Kwota cashback: %s", '\r'}};

// Memo must be the name of a memo control in the form. Layout points to one of the tables above,
// and its address also tells the parser which version combo applies.
struct TKind {
    int Kind;
    const char *Memo;
    const TLayout *Layout;
};

// Several kinds can share a layout; the differences between them come from the version masks, not
// from the kind.
const std::vector<TKind> Kinds{
    {0, "Summary", &SummaryLayout},
    {4, "Summary", &SummaryLayout},
    {6, "Summary", &SummaryLayout},
    {10, "Summary", &SummaryLayout},
    {1, "Lines", &LineLayout},
    {5, "Lines", &LineLayout},
    {9, "Lines", &LineLayout},
    {2, "Deposits", &DepositLayout},
    {3, "PaymentForms", &PaymentFormLayout},
    {7, "EFTTransactionId", &EFTLayout},
    {8, "EFTTransactionId", &CashbackLayout},
};

// Returns nullptr for an unknown kind; both callers then add no lines.
const TKind *FindKind(int Kind)
{
    for (const TKind &k : Kinds)
        if (k.Kind == Kind)
            return &k;
    return nullptr;
}

// The record kinds of the summary by summary version and of the item lines by line version.
constexpr int SummaryKinds[] = {0, 4, 6, 10};
// The position in the array is the index of the version combo: line version 2 asks for kind 9.
constexpr int LineKinds[] = {1, 5, 9};

// Replaces a known code by its text: "2" with ReceiptStates becomes "2 - zamknięty". A value that
// is not a number or is not in the table, such as "9" there, is shown as received.
QByteArray CodeText(const TCodes *Codes, const QByteArray &Value)
{
    if (!Codes)
        return Value;
    bool ok = false;
    const int code = Value.toInt(&ok);
    if (ok)
        for (const auto &[c, text] : *Codes)
            if (c == code)
                return ToBytes(QString::fromUtf8(text));
    return Value;
}

// The label is converted to bytes first, because the value is already bytes from the device.
// Joining the parts by hand keeps a percent sign inside the value from being taken as a format.
QByteArray FieldLine(const char *Label, const QByteArray &Value)
{
    QByteArray line = ToBytes(QString::fromUtf8(Label));
    const qsizetype at = line.indexOf("%s");
    return at < 0 ? line : line.left(at) + Value + line.mid(at + 2);
}

// An index outside the table, such as -1, falls back to the first kind. Count has to match the
// table, as the pointer does not carry its length.
int PageKind(const TFrameState &S, const int *Table, int Count, const QString &Version)
{
    const int v = S.Index(Version);
    return Table[v >= 0 && v < Count ? v : 0];
}

// The memos emptied before a read. Parsing only appends, so a memo left out here would keep the
// lines of the previous read.
const QStringList Memos{"Summary", "Lines", "Deposits", "PaymentForms", "EFTTransactionId"};

// Builds the requests for the page held in "Receipt". The summary is a single record and ignores
// the record index; the payment transaction page yields two packets, which ReadLastReceipt
// addresses by their position. A page outside the known ones gives no packets.
TPackets BuildLastReceiptRequest(TFrameState &S, const TBuildContext &C)
{
    const int index = S.Ints.value("RecordIndex");
    auto request = [&](int Kind, int Index) {
        return TPacketWriter(C).Param(Kind).Param(Index).Command("?l").Packet();
    };
    switch (S["Receipt"].Index) {
    case lrpSummary:
        return {request(PageKind(S, SummaryKinds, 4, "SummaryVersion"), 0)};
    case lrpLines:
        return {request(PageKind(S, LineKinds, 3, "LineVersion"), index)};
    case lrpDeposits:
        return {request(2, index)};
    case lrpPaymentForms:
        return {request(3, index)};
    case lrpEFTTransaction:
        return {request(7, index), request(8, index)};
    default:
        return {};
    }
}

// The kind is taken from the answer, not from the request, so the answer itself decides which memo
// receives the lines.
void ParseLastReceiptAnswer(TFrameState &S, const QByteArray &Answer)
{
    // This comes before RemoveFrame, so the bytes are unwrapped only after they have proved to be
    // framed.
    if (!IsFramed(Answer))
        throw EInvalidPacketFrame(FormatMessage(TranslateText(rstrInvalidPacketFrame),
                                                {QString::fromLatin1(StrToPrintable(Answer))}));
    QByteArray text = Answer;
    RemoveFrame(text);
    RemoveChecksum(text);
    // So short a text marks the end of the records: a bare "1?l" has three bytes. Nothing is added
    // to the memo.
    if (text.size() < 4) {
        S.Ints["EndReached"] = 1;
        return;
    }
    const qsizetype at = text.indexOf("?l");
    const QByteArray kindText = at < 0 ? text : text.left(at);
    bool ok = false;
    const int kind = kindText.toInt(&ok);
    // Text in front of "?l" that is not a number ends the read of this record with an exception,
    // unlike an unknown number, which is ignored below.
    if (!ok)
        throw EConvertError("'" + FromBytes(kindText) + "' is not a valid integer value");
    const TKind *k = FindKind(kind);
    if (!k)
        return;
    // Version 0 stays for the layouts without masks, where it selects all the fields.
    int version = 0;
    if (k->Layout == &SummaryLayout)
        version = S.Index("SummaryVersion");
    else if (k->Layout == &LineLayout)
        version = S.Index("LineVersion");
    // Appending lets the records of one page collect in its memo over repeated calls.
    S[QString::fromLatin1(k->Memo)].Lines +=
        LastReceiptRecordLines(kind, version, at < 0 ? QByteArray() : text.mid(at + 2));
}

} // namespace

const FrameSpec TLastReceiptFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TLastReceiptFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Dane ostatniego paragonu");
    // The answer's frame is checked by Parse; its check digits are not.
    s.AnswerCheck = TAnswerCheck::None;
    // "Receipt" is the control that holds the pages, and its index is compared with the lrp
    // constants, so the order of the pages has to agree with them.
    s.Form = {
        Combo("SummaryVersion", "Wersja podsumowania",
              {"Podsumowanie standardowe", "Podsumowanie z płatnościami mobilnymi",
               "Podsumowanie z płatnościami mobilnymi i NIPem nabywcy",
               "Podsumowanie apteczne z płatnościami mobilnymi i NIPem nabywcy"}),
        Combo("LineVersion", "Wersja pozycji paragonu",
              {"Pozycje bez podsum do rabatów", "Pozycje oraz podsumy do rabatów",
               "Pozycje oraz podsumy do rabatów - wersja apteczna"}),
        Page("SummaryPage", "Podsumowanie", "Receipt"),
        Memo("Summary", ""),
        Page("LinesPage", "Pozycje", "Receipt"),
        Memo("Lines", ""),
        Page("DepositsPage", "Kaucje", "Receipt"),
        Memo("Deposits", ""),
        Page("PaymentFormsPage", "Formy płatności", "Receipt"),
        Memo("PaymentForms", ""),
        Page("EFTTransactionPage", "Transakcja płatnicza", "Receipt"),
        Memo("EFTTransactionId", ""),
        EndPages(),
    };
    // Working values of the read loop: the record to ask for and the sign that the last answer
    // held none.
    s.Ints = {{"RecordIndex", 0}, {"EndReached", 0}};
    s.BuildRequest = &BuildLastReceiptRequest;
    s.Parse = &ParseLastReceiptAnswer;
    return s;
}();

namespace console {

// A deposit record "1/ABC" CR "2" CR "0.50/1.00/" is cut at "/", CR, CR, "/" and "/" in turn and
// gives five lines, beginning with "--- Numer pozycji: 1 ---".
QList<QByteArray> LastReceiptRecordLines(int Kind, int Version, const QByteArray &Fields)
{
    QList<QByteArray> lines;
    const TKind *k = FindKind(Kind);
    if (!k)
        return lines;
    // Clamping keeps the shift within the four bits of the masks: version 5 is treated as 3 and
    // gives 8, while -1 is treated as 0 and gives 1.
    const int bit = 1 << std::clamp(Version, 0, 3);
    // The first field stores the text in the tokenizer, the others take what is left of it.
    bool first = true;
    for (const TRecordField &f : *k->Layout) {
        // The field is not in this version's records, so it is skipped before any token is taken.
        if (!(f.Versions & bit))
            continue;
        const QByteArray separator(1, f.Separator);
        const QByteArray value = first ? NextToken(Fields, separator) : NextToken(separator);
        first = false;
        // The token has been taken by now, so a hidden field still moves the reading position on.
        if (f.Shown & bit)
            lines.append(FieldLine(f.Label, CodeText(f.Codes, value)));
    }
    return lines;
}

// Remembers the old timeout before setting the new one. The guard keeps a reference, so the link
// must outlive it.
TReadTimeoutGuard::TReadTimeoutGuard(ILastReceiptLink &Link, int Milliseconds)
    : FLink(Link), FOld(Link.ReadTimeout())
{
    FLink.SetReadTimeout(Milliseconds);
}

// Runs on an exception as well, so the short timeout does not stay on the link.
TReadTimeoutGuard::~TReadTimeoutGuard()
{
    FLink.SetReadTimeout(FOld);
}

// Works directly on the caller's state, so the records read before an exception remain in it.
void ReadLastReceipt(TFrameState &State, const TBuildContext &Context, ILastReceiptLink &Link)
{
    const FrameSpec &spec = TLastReceiptFrameSpec;
    // The packets are rebuilt on each call, because they depend on the page and record index now
    // in the state. One of them is sent, and its answer is parsed into the same state.
    auto exchange = [&](int Packet) {
        const TPackets packets = spec.BuildRequest(State, Context);
        spec.Parse(State, Link.Exchange(packets.at(Packet)));
    };
    // Clearing "EndReached" matters here: the end found on one page would otherwise stop the next
    // page after its first record.
    auto showPage = [&](int Page, int Index) {
        State["Receipt"].Index = Page;
        State.Ints["RecordIndex"] = Index;
        State.Ints["EndReached"] = 0;
        Link.Show(State);
    };

    for (const QString &memo : Memos)
        State[memo].Lines.clear();
    showPage(lrpSummary, 0);
    exchange(0);

    // The number of records is not known beforehand, so the index rises until an answer marks the
    // end. It starts at -1 because the loop increments it before asking, which makes 0 the first
    // record.
    for (int page : {lrpLines, lrpDeposits, lrpPaymentForms}) {
        showPage(page, -1);
        for (;;) {
            ++State.Ints["RecordIndex"];
            exchange(0);
            if (State.Ints["EndReached"])
                break;
            // The request with index kMaxDeviceRecords must bring the end marker. Any other answer
            // stops the read with an exception, so a device that never reports the end cannot hold
            // the loop forever.
            if (State.Ints["RecordIndex"] >= kMaxDeviceRecords)
                throw Exception(
                    FormatMessage(TranslateText(rstrReadLimitReached), {QString::number(kMaxDeviceRecords)}));
        }
    }

    showPage(lrpEFTTransaction, 0);
    {
        // Waits at most a second for these records, whose absence is tolerated; the block's end
        // restores the former timeout.
        TReadTimeoutGuard timeout(Link, 1000);
        // The number is the packet's position in the list from BuildLastReceiptRequest: 0 asks for
        // kind 7 and 1 for kind 8.
        const std::pair<int, QString *> records[] = {{0, &rstrEFTTransactionReadError},
                                                     {1, &rstrCashbackReadError}};
        for (const auto &[packet, error] : records) {
            // With a try block for each record, a failed first one leaves a message in the memo
            // and the second is still requested.
            try {
                exchange(packet);
            } catch (const Exception &) {
                State["EFTTransactionId"].Lines.append(ToBytes(TranslateText(*error)));
            }
        }
    }
    // Changes the state alone; the page appears when the caller applies the state. After an
    // exception this is not reached, so the page being read stays selected.
    State["Receipt"].Index = lrpSummary;
}

} // namespace console

namespace {

// The frame's link for the read: the base's send and read on the printer port.
class TFrameLink : public ILastReceiptLink {
public:
    // Keeps a reference to the frame and is created on the stack in Execute, for a single read.
    explicit TFrameLink(TLastReceiptFrame &Frame) : F(Frame) {}
    QByteArray Exchange(const QByteArray &Request) override
    {
        F.SendPacket(Request);
        QByteArray answer;
        F.ReadAnswer(answer);
        return answer;
    }
    int ReadTimeout() const override { return F.CommunicationObject->GetReadTimeout(); }
    void SetReadTimeout(int Milliseconds) override { F.CommunicationObject->SetReadTimeout(Milliseconds); }
    // Called at the start of a page, so the user sees the pages fill while the read goes on.
    void Show(const TFrameState &State) override { F.SetState(State); }

private:
    TLastReceiptFrame &F;
};

} // namespace

TLastReceiptFrame::TLastReceiptFrame(QWidget *Parent) : TSpecSendAndReadFrame(TLastReceiptFrameSpec, Parent)
{
}

// Replaces the base's single exchange by the whole sequence of ReadLastReceipt, run inside Run.
void TLastReceiptFrame::Execute()
{
    // While the operations window records a sequence nothing is read: the base sends the page's requests.
    if (Capturing()) {
        TSpecSendAndReadFrame::Execute();
        return;
    }
    Run([this] {
        // Bytes left over from earlier traffic could otherwise be taken for the first answer.
        if (!CommunicationObject->StatusCheck)
            CommunicationObject->ClearInput();
        // The read fills this copy; the controls change when the link or one of the SetState calls
        // below applies it.
        TFrameState state = State();
        TFrameLink link(*this);
        try {
            ReadLastReceipt(state, Context(), link);
        } catch (...) {
            // What was read stays shown.
            SetState(state);
            // Rethrown so that Run still learns of the failure after the partial result is on
            // screen.
            throw;
        }
        SetState(state);
    });
}
