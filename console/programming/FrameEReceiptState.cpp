/*
 * Describes the forms that read the state of sent and stored e-documents, plus one that forces or
 * marks sending and one that removes rejected documents. Most are a single request whose answer
 * Parse turns into memo lines or a caption. The database list takes many exchanges:
 * TEReceiptDatabaseFrame::Execute sends, reads and parses in a loop, steered by two integers in
 * the frame state. Execute sets "RequestPhase" to tell BuildRequest whether to start or continue,
 * and Parse sets "ReadState" to tell Execute whether another entry is to be asked for.
 */
#include "FrameEReceiptState.h"

#include "Common.Conversions.h"
#include "DQX210.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameAnswer.h"
#include "FrameEReceipt.h"
#include "SeqUtils.h"
#include "StdUtils.h"
#include "Translation.h"

using namespace console;

namespace {

// Flags 5 (binary 101) give "Tak" for bits 0 and 2 and "Nie" for bits 1 and 3.
QByteArray YesNo(int Flags, int Bit)
{
    return (Flags >> Bit) & 1 ? "Tak" : "Nie";
}

// The index is the code in both directions: BuildRequest sends the combo's index and ListItem
// looks up the code of an answer. The same holds for DatabaseStates, so neither list may be
// reordered.
const QStringList DatabaseProtocols = {QStringLiteral("Protokół QUELMAR"),
                                       QStringLiteral("Protokół MF (HUB)"),
                                       QStringLiteral("Dowolny protokół")};
const QStringList DatabaseStates = {QStringLiteral("0 - oczekujący na wysłanie i nie wydrukowany"),
                                    QStringLiteral("1 - oczekujący na wysłanie i wydrukowany"),
                                    QStringLiteral("2 - odrzucony przez serwer i nie wydrukowany"),
                                    QStringLiteral("3 - odrzucony przez serwer i wydrukowany"),
                                    QStringLiteral("4 - oczekujący na wysłanie"),
                                    QStringLiteral("5 - odrzucony przez serwer"),
                                    QStringLiteral("6 - dowolny")};

// The item of a list by the code of an answer; a code outside the list raises the list's index error.
QByteArray ListItem(const QStringList &Items, const QByteArray &Code)
{
    // Two different errors are possible: EConvertError for a code that is no number, and
    // EListError for a number outside the list, such as 3 for the three protocols. Without the
    // range check, indexing the list would be undefined.
    const int index = EReceiptInteger(Code);
    if (index < 0 || index >= Items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return ToBytes(Items[index]);
}

// ReadState: whether another database entry follows.
constexpr int DatabaseFinished = 0;
constexpr int DatabaseNext = 1;

} // namespace

const FrameSpec TEReceiptStateFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TEReceiptStateFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Status ostatniego e-paragonu");
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {Memo("State", {})};
    s.Stretch = QStringLiteral("State");
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["State"].Lines.clear();
        return TPackets{"?e"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        ExtractToken(UnframedAnswer(Answer), "?e");
        // The flags come before the number in the answer but after it in the memo, so both are
        // taken out before the lines are put together.
        const int flags = EReceiptInteger(ExtractToken("/"));
        const QByteArray number = ExtractToken("/");
        // Assigned as a whole, so flags that are no number raise before any line is written, and
        // the memo stays as BuildRequest left it: empty.
        S["State"].Lines = {
            "Numer wydruku: " + number,
            ToBytes(QStringLiteral("e-paragon został wysłany: ")) + YesNo(flags, 0),
            ToBytes(QStringLiteral("Paragon został wydrukowany: ")) + YesNo(flags, 1),
            ToBytes(QStringLiteral("e-paragon dodano do późniejszego wysłania: ")) + YesNo(flags, 2),
            ToBytes(QStringLiteral("Wymagane jest pobranie nowego numeru KID MF: ")) + YesNo(flags, 3)};
    };
    return s;
}();

const FrameSpec TEReceiptStatusFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TEReceiptStatusFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("e-paragon (wymuszenie zadań i odczyt statusu)");
    s.Flags = 4;
    s.ReadCaption = QStringLiteral("Odbierz status");
    s.Form = {
        Combo("ForceType", {},
              {QStringLiteral("Wymuś wysłanie e-paragonów"), QStringLiteral("Oznacz wszystkie jako wysłane")},
              0),
        Memo("Info", QStringLiteral("Odczytane informacje"))};
    s.Stretch = QStringLiteral("Info");
    // The forced actions have packets of their own; reading the status goes through BuildRequest
    // with "1?EPa".
    s.Build = [](TFrameState &S, const TBuildContext &) {
        const int force = S.Index("ForceType");
        if (force < 0)
            return TPackets{};
        return TPackets{force == 0 ? QByteArray("2?EPa") : QByteArray("3?EPa")};
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // Parse only appends, so without this a second read would add its lines below those of the
        // first.
        S["Info"].Lines.clear();
        return TPackets{"1?EPa"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        ExtractToken(UnframedAnswer(Answer), "$EPa");
        QList<QByteArray> &lines = S["Info"].Lines;
        // In the order of the answer, each label with the character that ends its field: a
        // carriage return after the transactions, a slash after the other fields. A wrong end
        // character would shift all the fields after it.
        const std::pair<const char *, char> fields[] = {{"Ostatni ID:", '/'},
                                                        {"Ostatni JPK ID:", '/'},
                                                        {"Ostatnia transakcja:", '\r'},
                                                        {"Ostatni dodany JPKID:", '/'},
                                                        {"Ostatnia dodana transakcja:", '\r'}};
        // Each field takes two lines, the label and the indented value; an empty value still gets
        // its line.
        for (const auto &[label, end] : fields) {
            lines.append(label);
            lines.append("  " + ExtractToken(QByteArray(1, end)));
        }
    };
    return s;
}();

const FrameSpec TEReceiptDatabaseFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TEReceiptDatabaseFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt informacji z bazy e-dokumentów");
    s.Form = {
        Combo("Mode", {}, {QStringLiteral("Ilość e-dokumentów"), QStringLiteral("Lista e-dokumentów")}, 0),
        Beside(Combo("Protocol", {}, DatabaseProtocols, 0)),
        Combo("State", QStringLiteral("Status e-dokumentu"), DatabaseStates, 0),
        Memo("Data", QStringLiteral("Odczytane dane"))};
    s.Stretch = QStringLiteral("Data");
    // "RequestPhase" is 0 for the first request and 1 for the following ones.
    s.Ints = {{"RequestPhase", 0}, {"ReadState", DatabaseFinished}};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // The filter is repeated in each request. Listing protocol 1 in state 6 starts with
        // "1?EDB1/6/" and goes on with "2?EDB1/6/". The memo is not cleared here, because this
        // runs once per entry and would wipe the entries already read.
        const QByteArray fields =
            QByteArray::number(S.Index("Protocol")) + '/' + QByteArray::number(S.Index("State")) + '/';
        if (S.Ints.value("RequestPhase") != 0)
            return TPackets{"2?EDB" + fields};
        return TPackets{(S.Index("Mode") == 1 ? "1?EDB" : "0?EDB") + fields};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QList<QByteArray> &data = S["Data"].Lines;
        const QByteArray body = UnframedAnswer(Answer);
        if (S.Index("Mode") != 1) {
            NextToken(body, "?EDB");
            // Both codes are looked up before the first append, so an invalid one raises without
            // leaving half an entry in the memo.
            const QByteArray protocol = ListItem(DatabaseProtocols, NextToken("/"));
            const QByteArray state = ListItem(DatabaseStates, NextToken("/"));
            data.append(ToBytes(QStringLiteral("Protokół: ")) + protocol);
            data.append("Status e-dokumentu: " + state);
            data.append(ToBytes(QStringLiteral("Ilość: ")) + NextToken("/"));
            // A count is complete in one answer, so Execute stops after it.
            S.Ints["ReadState"] = DatabaseFinished;
            return;
        }
        // In list mode the character before the command tells the kind of answer: "0" brings an
        // entry, "1" ends the list and "2" rejects the search. Only "0" asks for another request.
        const QByteArray lead = NextToken(body, "?EDB").left(1);
        if (lead == "0") {
            const QByteArray protocol = ListItem(DatabaseProtocols, NextToken("/"));
            const QByteArray state = ListItem(DatabaseStates, NextToken("/"));
            data.append(ToBytes(QStringLiteral("Protokół: ")) + protocol);
            data.append("Status e-dokumentu: " + state);
            data.append("JPK ID: " + NextToken("/"));
            // A line of 60 equal bytes closes each entry and sets it apart from the next one.
            data.append(QByteArray(60, '\x97'));
            S.Ints["ReadState"] = DatabaseNext;
        } else if (lead == "1") {
            data.append("KONIEC DANYCH");
            S.Ints["ReadState"] = DatabaseFinished;
        } else if (lead == "2") {
            data.append("Niepoprawne parametry wyszukiwania");
            S.Ints["ReadState"] = DatabaseFinished;
        }
    };
    return s;
}();

// Sends the edit's text as it stands: the starting value "1" gives "!EDB1/".
const FrameSpec TRemoveRejectedEReceiptsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TRemoveRejectedEReceiptsFrame";
    s.Title = QStringLiteral("Usuwanie odrzuconych e-dokumentów z bazy");
    s.Form = {Edit("JPKId", QStringLiteral("JPK ID"), QStringLiteral("1"))};
    s.Build = [](TFrameState &S, const TBuildContext &) { return TPackets{"!EDB" + S.Text("JPKId") + '/'}; };
    return s;
}();

const FrameSpec TRepositoryInformationsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TRepositoryInformationsFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Pobranie informacji o wysyłkach do repozytorium ");
    s.Flags = 1;
    s.Form = {Memo("Data", {})};
    s.Stretch = QStringLiteral("Data");
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Data"].Lines.clear();
        return TPackets{"?PROC"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        ExtractToken(UnframedAnswer(Answer), "?PROC");
        QList<QByteArray> &data = S["Data"].Lines;
        // The two dates end with a carriage return and the two numbers with a slash; the calls
        // have to follow that order, as each goes on where the last one stopped.
        data.append(ToBytes(QStringLiteral("Data ostatniej wysyłki: ")) + ExtractToken("\r"));
        data.append(ToBytes(QStringLiteral("Data ostatniej poprawnej wysyłki: ")) + ExtractToken("\r"));
        data.append("Ostatni JPK: " + ExtractToken("/"));
        data.append(ToBytes(QStringLiteral("Ostatnio wysłany JPK: ")) + ExtractToken("/"));
    };
    return s;
}();

const FrameSpec TRepositoryCommunicationStatusFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TRepositoryCommunicationStatusFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Status komunikacji z repozytorium");
    s.Flags = 4;
    s.Form = {Label("StatusLabel", {})};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // Cleared before the request, so the result of an earlier read is not shown as the current
        // one.
        S["StatusLabel"].Caption.clear();
        return TPackets{"?Cpdc"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        ExtractToken(UnframedAnswer(Answer), "$Cpdc");
        // The code is compared as text; only "0" means no communication.
        S["StatusLabel"].Caption = ExtractToken("/") == "0" ? QStringLiteral("Brak komunikacji")
                                                            : QStringLiteral("Komunikacja poprawna");
    };
    return s;
}();

TEReceiptDatabaseFrame::TEReceiptDatabaseFrame(QWidget *Parent)
    : TSpecSendAndReadFrame(TEReceiptDatabaseFrameSpec, Parent)
{
}

// Reads the count in one exchange or the list entry by entry. A list of two entries takes three:
// "1?EDB" brings the first, "2?EDB" the second, and another "2?EDB" the end mark that stops the
// loop.
void TEReceiptDatabaseFrame::Execute()
{
    Run([this] {
        TQX210 &link = *CommunicationObject;
        // Input left over from earlier is dropped, so that it is not read as the answer to the
        // first request.
        if (!link.StatusCheck && !Capturing())
            link.ClearInput();
        // The loop works on this local state; the controls get the lines only through SetState,
        // which is why both ways out below call it.
        TFrameState s = State();
        s["Data"].Lines.clear();
        // Both integers start anew, or a repeated read would begin with the request for a
        // following entry.
        s.Ints["RequestPhase"] = 0;
        s.Ints["ReadState"] = DatabaseFinished;
        const TBuildContext context = Context();
        // The entries read reach the memo also when a later answer fails.
        try {
            for (int answers = 0;; ++answers) {
                // Checked before sending: once kMaxDeviceRecords answers have been handled, the
                // next round raises instead of asking again. This ends the loop for a device that
                // never sends the end mark.
                if (answers == kMaxDeviceRecords)
                    throw Exception(FormatMessage(TranslateText(rstrReadLimitReached),
                                                  {QString::number(kMaxDeviceRecords)}));
                // BuildRequest of this frame returns exactly one packet in each branch, so front()
                // has an element to take.
                SendPacket(Spec().BuildRequest(s, context).front());
                if (Capturing())
                    break; // a recording takes the first request only: no answer comes
                QByteArray answer;
                ReadAnswer(answer);
                // Naming the class bypasses any override of ProcessAnswer; the parsing is done by
                // the next line on the local state. The answer is processed before it is parsed,
                // so an exception there adds no lines.
                TSendAndReadFrame::ProcessAnswer(answer);
                Spec().Parse(s, answer);
                // Set only after an answer has been parsed, so the starting request goes out once.
                s.Ints["RequestPhase"] = 1;
                if (s.Ints["ReadState"] != DatabaseNext)
                    break;
            }
        } catch (...) {
            // The limit error is thrown inside the try block too, so the entries read up to the
            // limit are also shown before it is passed on.
            SetState(s);
            throw;
        }
        SetState(s);
    });
}
