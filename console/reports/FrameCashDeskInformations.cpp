/*
 * Asks the device for its cash-register information and turns the answer into Polish text lines.
 * The chosen combo index picks a row of one table, which gives the request, the protocol flags,
 * the answer check and the decoder. That index is read again when the answer is parsed, so it has
 * to be the same one the packet was built from. The decoders walk the answer from left to right
 * with a token buffer, so a field is known only by its place after the fields before it. The
 * status decoder also yields a device-error flag, which the frame passes on to the communication
 * object.
 */
#include "FrameCashDeskInformations.h"

#include "ConsoleText.Shared.h"
#include "DQX210.Errors.h"
#include "DQX210.h"
#include "FiscalPrinter.ErrorList.h"
#include "SeqUtils.h"
#include "StdUtils.h"
#include "Translation.h"

namespace console {

namespace cashdeskinformations {

// The position of a row is its meaning: it is the combo index, and DecodeStatus treats rows 0 and
// 1 in a special way, so inserting or reordering rows means adjusting those tests too. The table
// is a local static, built on the first call, because the frame's specification below already
// reads it during static initialisation.
const std::vector<TRequestRow> &RequestRows()
{
    using enum TAnswerCheck;
    using enum TDecoder;
    static const std::vector<TRequestRow> rows{
        {"Odeślij informacje kasowe (QUELMAR - stawki aktywne)", true, "#u", 2, FrameOnly, Status},
        {"Odeślij informacje kasowe (QUELMAR - siedem stawek)", true, "#u", 2, FrameOnly, Status},
        {"Odeślij informacje kasowe (QUELMAR ZGODNY - stawki aktywne)", true, "#s", 2, FrameOnly, Status},
        {"Odeślij informacje kasowe (QUELMAR ZGODNY - siedem stawek)", false, "23#s", 2, FrameAndChecksum,
         Status},
        {"Odeślij informacje kasowe (MACEDONIA)", true, "#s", 2, FrameOnly, Status},
        {"Odeślij dodatkowe informacje", false, "24#s", 2, FrameAndChecksum, Additional},
        {"Odeślij wartość bieżącego paragonu", false, "22#s", 2, FrameAndChecksum, Status},
        {"Odeślij informacje kasowe (QUELMAR - €)", false, "99#s", 2, FrameAndChecksum, Status},
        {"Odeślij numer ostatniego dokumentu oraz ilość faktur (QUELMAR)", false, "50#s", 3, FrameAndChecksum,
         DocumentsFirst},
        {"Odeślij numer ostatniego dokumentu oraz ilość faktur (QUELMAR ZGODNY)", false, "50#s", 3, None,
         DocumentsSecond},
        {"Odeślij liczniki dokumentów", false, "51#s", 3, None, Counters},
    };
    return rows;
}

namespace {

QByteArray CashDeskLine(const char *Format, std::initializer_list<QByteArray> Values)
{
    // One arg call, so a value holding "%2" is never filled in itself.
    const QString format = QString::fromUtf8(Format);
    QStringList v;
    for (const QByteArray &value : Values)
        v.append(FromBytes(value));
    // One to three values are filled in; with none, or more than three, the format comes back with
    // its placeholders untouched.
    switch (v.size()) {
    case 1:
        return ToBytes(format.arg(v[0]));
    case 2:
        return ToBytes(format.arg(v[0], v[1]));
    case 3:
        return ToBytes(format.arg(v[0], v[1], v[2]));
    default:
        return ToBytes(format);
    }
}

QByteArray YesNo(const QByteArray &Field)
{
    // Anything but exactly "1", an empty field included, counts as no.
    return Field == "1" ? "TAK" : "NIE";
}

// The answer as the row's check leaves it: frame only removes the frame (check digits stay in the text),
// frame and checksum removes both, none keeps the answer as it came.
QByteArray CheckedAnswer(TAnswerCheck Check, const QByteArray &Answer)
{
    QByteArray text = Answer;
    if (Check == TAnswerCheck::None)
        return text;
    // The frame is tested before it is removed, and the message shows the answer as it arrived,
    // made printable.
    if (!IsFramed(text))
        throw EInvalidPacketFrame(FormatMessage(TranslateText(rstrInvalidPacketFrame),
                                                {QString::fromLatin1(StrToPrintable(Answer))}));
    RemoveFrame(text);
    if (Check == TAnswerCheck::FrameAndChecksum) {
        // The checksum is verified on the untouched Answer, frame included, while the digits are
        // then cut from the copy whose frame is already gone.
        if (!ChecksumIsValid(Answer))
            throw EInvalidPacketCRC(FormatMessage(TranslateText(rstrInvalidPacketCRC),
                                                  {QString::fromLatin1(StrToPrintable(text))}));
        RemoveChecksum(text);
    }
    return text;
}

// Appends the status lines in the order of the answer's fields. Since every Take moves the buffer
// on, leaving one out or adding one shifts all the values after it. A wrong check sum near the end
// throws after lines were appended, but they sit in the caller's local result and vanish with it.
void DecodeStatus(int Item, const QByteArray &Answer, TInformations &Out)
{
    QList<QByteArray> &lines = Out.Lines;
    // What stands before the '#', such as "2" in "2#X"; without a '#' it is empty. It later
    // decides on the Z totalizer and on the second form of the answer's tail.
    const QByteArray prefix = Answer.left(std::max<qsizetype>(0, Answer.indexOf('#')));
    TTokenBuffer t;
    t.Take(Answer.mid(prefix.size()), "X");
    const QByteArray error = t.Take(";");
    bool isNumber = false;
    const int code = error.toInt(&isNumber);
    // An empty or non-numeric error field is shown in quotes as an unknown error and counts as a
    // pending error, just like a non-zero code.
    if (!isNumber) {
        lines.append(
            CashDeskLine("Ostatni błąd: %1", {ToBytes(QStringLiteral("nieznany błąd \"")) + error + '"'}));
        Out.DeviceErrorPending = 1;
    } else if (code != 0) {
        lines.append(CashDeskLine("Ostatni błąd: %1", {ToBytes(ErrorCodeToText(code))}));
        Out.DeviceErrorPending = 1;
    } else {
        lines.append(CashDeskLine("Ostatni błąd: %1", {"<brak>"}));
        Out.DeviceErrorPending = 0;
    }
    lines.append(CashDeskLine("Drukarka jest zafiskalizowana: %1", {YesNo(t.Take(";"))}));
    lines.append(CashDeskLine("Paragon lub faktura jest otwarta: %1", {YesNo(t.Take(";"))}));
    lines.append(CashDeskLine("Ostatnia sprzedaż zakończyła się poprawnie: %1", {YesNo(t.Take(";"))}));
    // This field is not shown, but it has to be taken so that the next one is the RAM reset count.
    t.Take(";");
    lines.append(CashDeskLine("Ilość zerowań RAM: %1", {t.Take(";")}));
    // The day ends at a slash, not a semicolon: the fields from here on are separated by slashes.
    const QByteArray year = t.Take(";"), month = t.Take(";"), day = t.Take("/");
    lines.append(CashDeskLine("Data ostatniego zapisu do pamięci fiskalnej: %1-%2-%3", {year, month, day}));
    const bool first = Item <= 1;
    // The numbers that stand for an exempt and an unused rate depend on the request: 98.99 and
    // 99.99 for rows 0 and 1, 100 and 101 for the others.
    const QByteArray exemptMark = first ? "98.99" : "100", unusedMark = first ? "99.99" : "101";
    int rates = 0;
    bool exempt = false;
    QByteArray field = t.Take("/");
    // The number of rates is not given, so the dot tells them apart: rates have one, the receipt
    // count that follows has not. For "23.00/8.00/15/" the loop shows PTU A and PTU B, stops with
    // rates at 2, and leaves "15" in field as the receipt count.
    for (; field.contains('.'); field = t.Take("/"), ++rates) {
        const QByteArray letter(1, static_cast<char>('A' + rates));
        QByteArray shown;
        // A field in this loop contains a dot, so it could never equal "100" or "101" as text; the
        // comparison has to be by number.
        if (SameNumber(field, unusedMark)) {
            shown = ToBytes(QStringLiteral("Stawka nieużywana"));
        } else if (SameNumber(field, exemptMark)) {
            shown = "ZW";
            exempt = true;
        } else {
            shown = field + '%';
        }
        lines.append(CashDeskLine("PTU %1: ", {letter}) + shown);
    }
    lines.append(CashDeskLine("Ilość paragonów: %1", {field}));
    // One totalizer per rate found above, unused ones included, under the same letters.
    for (int i = 0; i < rates; ++i)
        lines.append(
            CashDeskLine("Totalizer %1: %2", {QByteArray(1, static_cast<char>('A' + i)), t.Take("/")}));
    // Row 0 has the Z totalizer in every case; the others only when the prefix is not "2" and no
    // rate was marked exempt. Taking it wrongly, or missing it, would put a neighbouring field
    // into the cash line.
    if (Item == 0 || (prefix != "2" && !exempt))
        lines.append(CashDeskLine("Totalizer %1: %2", {"Z", t.Take("/")}));
    lines.append(CashDeskLine("Gotówka w kasie: %1", {t.Take("/")}));
    QByteArray rest = t.Take("\x1b");
    // The "2#X" form (the answer to "#u") ends in two check digits of its own, the XOR from 0xFF of the
    // answer before them, and carries the cash in the second currency after the unique number and a CR (the
    // link's status read decodes it so). Read as the plain form, the digits became the unique number and the
    // unique number the sum of fees.
    if (prefix == "2" && rest.size() >= 2) {
        // The check digits cover the answer from its very first character, so the sum runs over
        // Answer up to the escape character and not over rest, which has lost its beginning.
        QByteArray whole = Answer;
        if (const qsizetype esc = whole.indexOf('\x1b'); esc >= 0)
            whole.truncate(esc);
        // For the two characters "2#" alone the sum would be 0xFF ^ 0x32 ^ 0x23 = 0xEE, thus the
        // digits "EE". A sum below 0x10 is padded, 0x0A giving "0A", and letter case in the answer
        // does not matter.
        unsigned char sum = 0xFF;
        for (const char c : whole.chopped(2))
            sum ^= static_cast<unsigned char>(c);
        if (whole.right(2).toUpper() != QByteArray::number(sum, 16).toUpper().rightJustified(2, '0'))
            throw EInvalidPacketCRC(FormatMessage(TranslateText(rstrInvalidPacketCRC),
                                                  {QString::fromLatin1(StrToPrintable(whole))}));
        rest.chop(2);
        // With a CR the tail is complete here. Without one, the tail, now freed of its check
        // digits, is read as the plain form below.
        if (const qsizetype cr = rest.indexOf('\r'); cr >= 0) {
            lines.append(CashDeskLine("Numer unikatowy: %1", {rest.left(cr)}));
            TTokenBuffer r;
            lines.append(CashDeskLine("Gotówka w drugiej walucie: %1", {r.Take(rest.mid(cr + 1), "/")}));
            return;
        }
    }
    // A slash means that the sum of fees comes before the unique number; otherwise the whole tail
    // is the unique number.
    if (rest.contains('/')) {
        TTokenBuffer r;
        lines.append(CashDeskLine("Suma opłat: %1", {r.Take(rest, "/")}));
        lines.append(CashDeskLine("Numer unikatowy: %1", {r.Take("\x1b")}));
    } else {
        lines.append(CashDeskLine("Numer unikatowy: %1", {rest}));
    }
}

// The date, the two record counts and the blocked-goods count end in semicolons, the receipt
// values in slashes. There are always seven of these, A to G, as no rate count is read from the
// answer.
void DecodeAdditional(const QByteArray &Answer, QList<QByteArray> &Lines)
{
    TTokenBuffer t;
    t.Take(Answer, "X");
    const QByteArray year = t.Take(";"), month = t.Take(";"), day = t.Take(";");
    Lines.append(CashDeskLine("Data fiskalizacji: %1-%2-%3", {year, month, day}));
    Lines.append(CashDeskLine("Liczba zapisanych rekordów dobowych: %1", {t.Take(";")}));
    Lines.append(CashDeskLine("Liczba wolnych rekordów w pamięci fiskalnej: %1", {t.Take(";")}));
    Lines.append(CashDeskLine("Liczba towarów zablokowanych: %1", {t.Take(";")}));
    for (char letter = 'A'; letter <= 'G'; ++letter)
        Lines.append(
            CashDeskLine("Aktualna wartość paragonu w stawce %1: %2", {QByteArray(1, letter), t.Take("/")}));
}

// The order is that of the answer's fields: the decoder takes one field per line, so a text that
// is moved, added or removed mislabels the values after it.
const char *const CounterLines[] = {
    "Ilość dokumentów: %1",
    "Ilość dokumentów od ostatniego raportu dobowego: %1",
    "Ilość paragonów lub numer ostatniego paragonu: %1",
    "Ilość anulowanych paragonów lub numer ostatniego anulowanego paragonu: %1",
    "Ilość paragonów od ostatniego raportu dobowego: %1",
    "Ilość anulowanych paragonów od ostatniego raportu dobowego: %1",
    "Ilość faktur lub numer ostatniej faktury: %1",
    "Ilość anulowanych faktur lub numer ostatniej anulowanej faktury: %1",
    "Ilość faktur od ostatniego raportu dobowego: %1",
    "Ilość anulowanych faktur od ostatniego raportu dobowego: %1",
    "Ilość dokumentów niefiskalnych od ostatniego raportu dobowego: %1",
    "Ilość wycen: %1",
    "Ilość anulowanych wycen: %1",
    "Ilość wycen od ostatniego raportu dobowego: %1",
    "Ilość anulowanych wycen od ostatniego raportu dobowego: %1",
    "Nr JPK ostatniego paragonu lub ilość paragonów w pamięci chronionej: %1",
    "Nr JPK ostatniego anulowanego paragonu lub ilość anulowanych paragonów w pamięci chronionej: %1",
    "Nr JPK ostatniej faktury lub ilość faktur w pamięci chronionej: %1",
    "Nr JPK ostatniej anulowanej faktury lub ilość anulowanych faktur w pamięci chronionej: %1",
    "Nr JPK ostatniego dokumentu niefiskalnego lub ilość dokumentów niefiskalnych w pamięci chronionej: %1",
};

} // namespace

TInformations DecodeInformations(int Item, const QByteArray &Answer)
{
    TInformations out;
    // An index outside the table, such as -1 for no selection, gives no lines and leaves the error
    // flag at -1.
    if (Item < 0 || Item >= static_cast<int>(RequestRows().size()))
        return out;
    const TRequestRow &row = RequestRows()[Item];
    // The check comes before any decoding, so a refused answer throws before a single line is
    // made.
    const QByteArray answer = CheckedAnswer(row.Check, Answer);
    TTokenBuffer t;
    switch (row.Decoder) {
    case TDecoder::Status:
        DecodeStatus(Item, answer, out);
        break;
    case TDecoder::Additional:
        DecodeAdditional(answer, out.Lines);
        break;
    // This and the next case answer the same "50#s" request but read different layouts: here a
    // yes/no field stands between the two counts, there the counts follow each other directly.
    case TDecoder::DocumentsFirst:
        t.Take(answer, "X");
        out.Lines.append(CashDeskLine("Ilość dokumentów: %1", {t.Take("/")}));
        out.Lines.append(CashDeskLine("Zerowe totalizery drukarki: %1", {YesNo(t.Take("/"))}));
        out.Lines.append(CashDeskLine("Ilość faktur: %1", {t.Take("/")}));
        break;
    case TDecoder::DocumentsSecond:
        t.Take(answer, "X");
        out.Lines.append(CashDeskLine("Liczba dokumentów pomniejszona o liczbę faktur: %1", {t.Take("/")}));
        out.Lines.append(CashDeskLine("Ilość faktur: %1", {t.Take("/")}));
        break;
    case TDecoder::Counters:
        // The text up to the "X" is skipped; the first field after it is the yes/no one, and the
        // counters follow.
        t.Take(answer, "X");
        out.Lines.append(CashDeskLine("Zerowe totalizery drukarki: %1", {YesNo(t.Take("/"))}));
        for (const char *line : CounterLines)
            out.Lines.append(CashDeskLine(line, {t.Take("/")}));
        break;
    }
    return out;
}

} // namespace cashdeskinformations

using namespace cashdeskinformations;

namespace {

QStringList RequestTexts()
{
    QStringList texts;
    for (const TRequestRow &row : RequestRows())
        texts.append(QString::fromUtf8(row.Text));
    return texts;
}

} // namespace

const FrameSpec TCashDeskInformationsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TCashDeskInformationsFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Informacje kasowe");
    // Each row checks its answer itself.
    s.AnswerCheck = TAnswerCheck::None;
    s.Stretch = QStringLiteral("Informations");
    TFormLine memo = Unwrapped(Memo("Informations", "Odesłane informacje"));
    memo.ReadOnly = true;
    s.Form = {
        Combo("RequestType", "", RequestTexts(), 1),
        memo,
    };
    // -1 means that no status has been decoded, as opposed to 0 for no error and 1 for an error.
    s.Ints = {{"DeviceErrorPending", -1}};
    // Lines decoded for one request would be misleading under another, so a new choice empties the
    // memo.
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed == "RequestType")
            S["Informations"].Lines.clear();
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &C) {
        const int item = S.Index("RequestType");
        if (item < 0 || item >= static_cast<int>(RequestRows().size()))
            return TPackets{};
        const TRequestRow &row = RequestRows()[item];
        // Row 0 sends the ignored parameter followed by "#u"; row 3 brings its own parameter and
        // sends just "23#s".
        return TPackets{(row.IgnoredParameter ? C.IgnoredParameter : QByteArray()) + row.Request};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        S["Informations"].Lines.clear();
        const TInformations informations = DecodeInformations(S.Index("RequestType"), Answer);
        S["Informations"].Lines = informations.Lines;
        S.Ints["DeviceErrorPending"] = informations.DeviceErrorPending;
    };
    return s;
}();

TCashDeskInformationsFrame::TCashDeskInformationsFrame(QWidget *Parent)
    : TSpecSendAndReadFrame(TCashDeskInformationsFrameSpec, Parent)
{
}

// Sets the flags in the same step that builds the packet, so both come from one selection. An
// index outside the table leaves the earlier flags as they are.
void TCashDeskInformationsFrame::BuildRequestPackets(TPackets &Packets)
{
    TSpecSendAndReadFrame::BuildRequestPackets(Packets);
    const int item = State().Index("RequestType");
    if (item >= 0 && item < static_cast<int>(RequestRows().size()))
        ProtocolFlags = RequestRows()[item].ProtocolFlags;
}

void TCashDeskInformationsFrame::ProcessAnswer(const QByteArray &Answer)
{
    // The state is changed in a copy and put back before the base class handles the answer.
    // Resetting the flag to -1 here keeps the 0 or 1 of an earlier status from being taken for the
    // result of this answer.
    TFrameState s = State();
    s["Informations"].Lines.clear();
    s.Ints["DeviceErrorPending"] = -1;
    SetState(s);
    TSpecSendAndReadFrame::ProcessAnswer(Answer);
    // Only a decoded status gives 0 or 1; the -1 of the other decoders leaves the link's flag
    // alone. Without a communication object there is nothing to set.
    if (const int pending = State().Ints.value("DeviceErrorPending", -1); pending >= 0 && CommunicationObject)
        CommunicationObject->LastErrorPresent = pending == 1;
}

} // namespace console
