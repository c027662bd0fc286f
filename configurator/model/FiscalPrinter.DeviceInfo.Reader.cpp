/*
 * Fills a TDeviceInfo record by putting a series of queries to the device and sorting the answers
 * by the identifier they carry. Execute walks RequestTypes: it builds the packet, sends it, reads
 * the answer and passes it to ParseResponse, which strips the frame and picks the matching Parse
 * method. Those methods read field after field, so the order of their setter calls is the layout
 * of the answer and cannot be changed freely. Some values come from more than one query; the later
 * query in RequestTypes then decides what the record holds.
 */
#include "FiscalPrinter.DeviceInfo.Reader.h"

#include "Common.Conversions.h"
#include "Communication.h"
#include "FiscalPrinter.EReceipSettings.Reader.h"
#include "FiscalPrinter.RequestSteps.h"

#include <QDate>
#include <QTime>

namespace {

constexpr char CR = '\r';

// Restores the hourglass cursor and the link's time-out however the read ends.
class TReadScope {
public:
    // The cursor is replaced before the time-out and restored after it, so the two changes nest.
    // The link is held by reference and must outlive the scope.
    TReadScope(TCommunication &Communication, int Timeout) : FCommunication(Communication)
    {
        ReplaceCursor(Qt::WaitCursor);
        FCommunication.ReplaceTimeout(Timeout);
    }
    ~TReadScope()
    {
        FCommunication.RestoreTimeout();
        RestoreCursor();
    }
    // A copy would run the destructor a second time and restore a cursor and a time-out that were
    // replaced only once.
    TReadScope(const TReadScope &) = delete;
    TReadScope &operator=(const TReadScope &) = delete;

private:
    TCommunication &FCommunication;
};

// Sets the link's time-out for one exchange and puts the previous one back afterwards.
class TExchangeTimeout {
public:
    // The previous time-out is taken in the initialiser list, before the body changes it. Inside
    // Execute it is the 5000 set by TReadScope, so a short query takes the link from 5000 to 1000
    // and back to 5000.
    TExchangeTimeout(TCommunication &Communication, bool Apply, int Timeout)
        : FCommunication(Communication), FApply(Apply), FPrevious(Communication.Timeout())
    {
        if (FApply)
            FCommunication.SetTimeout(Timeout);
    }
    // Runs at the end of each pass of the query loop, also when the pass ends by return or
    // exception, so the next query waits the full time again.
    ~TExchangeTimeout()
    {
        if (FApply)
            FCommunication.SetTimeout(FPrevious);
    }
    TExchangeTimeout(const TExchangeTimeout &) = delete;
    TExchangeTimeout &operator=(const TExchangeTimeout &) = delete;

private:
    TCommunication &FCommunication;
    bool FApply;
    int FPrevious;
};

// A field converted without errors: its integer value, or Fallback when it is not a number.
int IntOr(const QByteArray &Field, int Fallback)
{
    // Surrounding blanks are dropped first: " 12 " gives 12. An empty field, a text with other
    // characters and a number too large for int all leave ok false and give Fallback.
    bool ok = false;
    const int value = Field.trimmed().toInt(&ok);
    return ok ? value : Fallback;
}

// The leading integer of an answer before its identifier ("210" of "210#X..."), or -1.
int Prefix(const QByteArray &Answer, const char *Id)
{
    // Id must occur in Answer, which the callers test with contains first; without it indexOf
    // would hand left a length of -1. The whole text before Id has to be a number, so "210#X"
    // gives 210 and is not mistaken for kind 2.
    return IntOr(Answer.left(Answer.indexOf(Id)), -1);
}

// The conversion error of a date or time the device cannot have meant, naming the answer.
EConvertError InvalidDateTime(const QByteArray &Fields, const QByteArray &Answer)
{
    // The message text has room for two values: each turn of the loop fills the first "%s" still
    // present, so Fields lands in the first and Answer in the second. A text with fewer
    // placeholders simply takes fewer values. The error is returned, and the caller throws it.
    QString message = rstrInvalidDateTimeInResponse;
    for (const QByteArray &part : {Fields, Answer}) {
        const qsizetype at = message.indexOf(QLatin1String("%s"));
        if (at >= 0)
            message.replace(at, 2, TConverter::StrToPrintable(part));
    }
    return EConvertError(message);
}

} // namespace

QByteArray RequestTypeToRequest(TRequestType Value)
{
    // A new query needs its text here and, to have any effect, a branch in ParseResponse as well:
    // "1$i" has a text, but an answer of kind 1 falls into the default case there and stores
    // nothing.
    switch (Value) {
    case TRequestType::InformacjeKasowe:
        return "23#s";
    case TRequestType::InformacjeOgolne:
        return "0$i";
    case TRequestType::InformacjeSzczegoloweDlaPamieciFiskalnej:
        return "1$i";
    case TRequestType::SzczegolyDotyczaceStanuZasilania:
        return "2$i";
    case TRequestType::StanWydruku:
        return "3$i";
    case TRequestType::StanSzuflady:
        return "4$i";
    case TRequestType::InformacjeOStaniePamieciPodrecznej:
        return "5$i";
    case TRequestType::InformacjeOStanieBazyTowarow:
        return "6$i";
    case TRequestType::InformacjeSzczegoloweDlaPamieciFiskalnejWersja3:
        return "7$i";
    case TRequestType::InformacjeDodatkoweDlaPamieciFiskalnejWersja4:
        return "8$i";
    case TRequestType::InformacjeSzczegoloweDlaPamieciFiskalnejWersja2:
        return "10$i";
    case TRequestType::StanAkumulatoraIZasilania:
        return "20$i";
    case TRequestType::PortKomunikacyjny:
        return "50$i";
    case TRequestType::InformacjeOPamieciChronionej:
        return "210#s";
    case TRequestType::WersjaSchemy:
        return "0@PMI1/0/0/128/";
    case TRequestType::OpcjeProducenta:
        return "51$i";
    case TRequestType::ParametryFiskalizacji:
        return "11$i";
    case TRequestType::KomunikacjaZCRK:
        return "?PROC";
    case TRequestType::DataICzas:
        return "#c";
    case TRequestType::PrzegladOkresowy:
        return "11^t";
    case TRequestType::BlokadaSerwisowa:
        return "12^t";
    case TRequestType::UstawieniaEDokumentow:
        return "2?EPAR";
    case TRequestType::UstawieniaEDokumentowEx:
        return "3?EPAR";
    case TRequestType::UstawieniaQUELApi:
        return "0?NA";
    }
    // Reached only for a value outside the enumeration; the request is then empty.
    return {};
}

// The general query is the starting choice, so GetRequests called before any Execute asks "0$i". A
// null record is accepted here and refused by Execute; ParseResponse does not test it, so a direct
// call needs a record.
TFiscalPrinterInfoReader::TFiscalPrinterInfoReader(TCommunication *ACommunication, TDeviceInfo *ADeviceInfo)
    : TFiscalPrinterDataReader(ACommunication), DeviceInfo(ADeviceInfo),
      FRequestType(TRequestType::InformacjeOgolne)
{
}

TPackets TFiscalPrinterInfoReader::GetRequests()
{
    // Execute sends only the first packet of this list, so the query reaches the device only while
    // the base contributes no packet of its own ahead of it.
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    AddPacket(packets, RequestTypeToRequest(FRequestType));
    return packets;
}

bool TFiscalPrinterInfoReader::Execute(const TOnDataTransferProgress &OnProgress)
{
    // The missing record is reported before the link is cleared and before the first use of
    // DeviceInfo below.
    TFiscalPrinterDataReader::Execute(OnProgress);
    if (!DeviceInfo)
        throw EDeviceInfoObjectNotAssigned(rstrDeviceInfoObjectNotAssigned);

    // Declared ahead of everything that talks to the device, so cursor and time-out come back on
    // success, on a false return and on an exception alike.
    TReadScope scope(*FCommunication, 5000);
    FCommunication->Clear();

    // The old contents go before the first answer arrives. A read that breaks off therefore leaves
    // a mixed record: the values parsed so far, and the rest as Reset left them.
    DeviceInfo->Reset();
    requeststeps::SetErrorModeOne(*this);
    // The e-document settings hold the e-receipt key, the service lock its password: the log shows them
    // masked, also where an answer that came late is read by a later query.
    TReceivedMaskGuard masking(FCommunication, MaskInfoAnswerSecrets);

    for (TRequestType type : RequestTypes) {
        // GetRequests builds its packet from this field, so it must be set first. It keeps the
        // last query after the loop.
        FRequestType = type;
        const TPackets packets = GetRequests();
        const QByteArray request = packets.value(0);
        // Judged by the packet's text, which also covers "3?EPAR" should that query be added to
        // RequestTypes.
        const bool eDocuments = request.contains("2?EPAR") || request.contains("3?EPAR");
        // The e-document and cloud-API queries wait one second only: older devices do not know them.
        TExchangeTimeout timeout(*FCommunication, eDocuments || type == TRequestType::UstawieniaQUELApi,
                                 1000);
        try {
            QByteArray response;
            // A failed send or read without an exception ends the whole read, not just this query;
            // the remaining queries are not made.
            if (!Send(request) || !Read(response))
                return false;
            // The clock's answer carries no check characters.
            FCheckCRC = type != TRequestType::DataICzas;
            // Parsing stays inside the try block so that a frame or check-character error raised
            // while parsing is handled by the same catch clauses as one raised by Read. FCheckCRC
            // is set before it on every pass, because the value chosen for the clock would
            // otherwise carry over to the next answer.
            ParseResponse(response);
        } catch (const ECanNotReadFromDevice &) {
            // Only the e-document queries may go unanswered. For any other query the silence is
            // passed on and ends the read.
            if (!eDocuments)
                throw;
            // A device that does not offer e-documents leaves the query unanswered.
            DeviceInfo->SetZezwalajNaTworzenieEDokumentow(-2);
            // Both permissions get -2, a value set here and not taken from an answer, so the
            // record can tell a missing reply from a reported setting.
            DeviceInfo->SetZezwalajNaWysylanieEDokumentow(-2);
        } catch (const EInvalidPacketFrame &) {
            // A damaged frame, or below a wrong check value, is tolerated for the printout state
            // alone: that query is given up and the loop goes on with the next one. Elsewhere it
            // ends the read.
            if (type != TRequestType::StanWydruku)
                throw;
        } catch (const EInvalidPacketCRC &) {
            if (type != TRequestType::StanWydruku)
                throw;
        }
    }
    // Also reached when the e-document query went unanswered or the printout state was given up,
    // so true does not mean that every query filled its part of the record.
    return true;
}

// Finds the password by position, not by content. For "2^t24/05/17/1234" and CR the three slashes
// at 5, 8 and 11 move the start to 12, CR stands at 16, and the result is position 12 with length
// 4.
QList<TSecretField> ServiceLockPasswordFields(const QByteArray &Answer)
{
    // A framed answer has ESC and P in front, so the identifier is looked for two bytes further
    // on. The returned positions still count from the start of Answer, frame included.
    const qsizetype start = Answer.startsWith("\x1bP") ? 2 : 0;
    if (Answer.mid(start, 3) != "2^t")
        return {};
    // Year, month and day, each ended by "/"; the password up to CR.
    qsizetype at = start + 3;
    // Without a CR this is -1, and the password is then taken to run to the end of the answer.
    const qsizetype lineEnd = Answer.indexOf('\r', at);
    for (int field = 0; field < 3; ++field) {
        const qsizetype slash = Answer.indexOf('/', at);
        // A slash behind the CR belongs to a later line and must not be counted as a date
        // separator. In either case the start of the password is unknown, so the field widens to
        // everything after the identifier.
        if (slash < 0 || (lineEnd >= 0 && slash > lineEnd)) // cannot be followed: nothing of it is shown
            return {TSecretField{start + 3, Answer.size() - start - 3}};
        at = slash + 1;
    }
    // Slashes past the third are not looked at, so a password containing "/" is covered whole.
    return {TSecretField{at, (lineEnd >= 0 ? lineEnd : Answer.size()) - at}};
}

QByteArray MaskInfoAnswerSecrets(const QByteArray &Answer)
{
    return MaskSecretFields(Answer, EReceiptKeyFields(Answer) + ServiceLockPasswordFields(Answer));
}

QByteArray TFiscalPrinterInfoReader::MaskedAnswer(const QByteArray &Response) const
{
    return MaskInfoAnswerSecrets(Response);
}

void TFiscalPrinterInfoReader::ParseResponse(const QByteArray &Response)
{
    // The base sees the answer with its frame still on; only the copy below loses it.
    TFiscalPrinterDataReader::ParseResponse(Response);
    QByteArray answer = Response;
    DeleteFrame(answer);
    FResponse = answer;
    // The secrets are looked for while the identifier is still in place: ServiceLockPasswordFields
    // recognises its answer only by a leading "2^t" and would find nothing once StrToken has run.
    FSecrets = EReceiptKeyFields(FResponse) + ServiceLockPasswordFields(FResponse);

    // The branches are tried from top to bottom and the first identifier found anywhere in the
    // answer wins, so the order matters when one is added. An answer matching none of them leaves
    // the record as it is, without an error.
    if (answer.contains("#X")) {
        const int kind = Prefix(answer, "#X");
        StrToken(&FResponse, "#X");
        if (kind == 2)
            ParseCashInformation();
        else if (kind == 210)
            ParseProtectedMemory();
    } else if (answer.contains("$I")) {
        const int kind = Prefix(answer, "$I");
        StrToken(&FResponse, "$I");
        switch (kind) {
        case 0:
            ParseGeneralInformation();
            break;
        case 3:
            ParsePrintoutState();
            break;
        case 6:
            ParseGoodsDatabase();
            break;
        case 8:
            ParseFiscalMemoryVersion4();
            break;
        case 10:
            ParseFiscalMemoryVersion2();
            break;
        case 11:
            // An answer without any CR has no fields to split, so the fiscalization values in the
            // record are left alone.
            if (answer.contains(CR))
                ParseFiscalizationParameters();
            break;
        case 20:
            ParsePowerState();
            break;
        case 50:
            ParsePort();
            break;
        case 51:
            ParseManufacturerOptions();
            break;
        // Kinds without a Parse method end here, and so does the -1 that Prefix returns when the
        // text before the identifier is no number.
        default:
            break;
        }
    } else if (answer.contains("@PMD")) {
        StrToken(&FResponse, "@PMD");
    } else if (answer.contains("?PROC")) {
        StrToken(&FResponse, "?PROC");
        ParseRepositoryCommunication();
    } else if (answer.contains("#C")) {
        StrToken(&FResponse, "#C");
        ParseClock();
    } else if (answer.contains("1^t")) {
        // The token is "^t", without the digit tested above, so the digit goes too and the date
        // comes next. The "2^t" branch does the same.
        StrToken(&FResponse, "^t");
        ParseInspectionDate(false);
    } else if (answer.contains("2^t")) {
        StrToken(&FResponse, "^t");
        ParseInspectionDate(true);
    } else if (answer.contains("2?EPAR")) {
        StrToken(&FResponse, "2?EPAR");
        ParseEDocumentSettings(false);
    } else if (answer.contains("3?EPAR")) {
        StrToken(&FResponse, "3?EPAR");
        ParseEDocumentSettings(true);
    } else if (answer.contains("0?NA")) {
        StrToken(&FResponse, "0?NA");
        ParseCloudApiSettings();
    }
}

QString TFiscalPrinterInfoReader::Text(char Separator)
{
    return PrnStrToStr(ExtractString(QByteArray(1, Separator)));
}

// A field that is no number shows the answer with its secrets masked.
qint32 TFiscalPrinterInfoReader::Int(char Separator)
{
    return ExtractInteger(FResponse, FSecrets, QByteArray(1, Separator));
}

qint64 TFiscalPrinterInfoReader::Int64(char Separator)
{
    return ExtractInt64(FResponse, FSecrets, QByteArray(1, Separator));
}

QDateTime TFiscalPrinterInfoReader::DateTime(char Separator)
{
    return ExtractDateTime(FResponse, FSecrets, QByteArray(1, Separator));
}

static TTrybDzialania ModeOf(int Value)
{
    // Values other than 0, 1 and 2, negative ones included, become TrybNieznany instead of raising
    // an error.
    switch (Value) {
    case 0:
        return TTrybDzialania::TrybNiefiskalny;
    case 1:
        return TTrybDzialania::TrybFiskalny;
    case 2:
        return TTrybDzialania::TrybFiskalnyZamkniety;
    default:
        return TTrybDzialania::TrybNieznany;
    }
}

void TFiscalPrinterInfoReader::ParseCashInformation()
{
    TDeviceInfo &d = *DeviceInfo;
    d.SetOstatniBlad(Int(';'));
    // Here the mode is only fiscal or not. The later "10$i" and "11$i" queries set it again
    // through ModeOf, which also knows the closed mode.
    d.SetTrybDzialania(Int(';') == 1 ? TTrybDzialania::TrybFiskalny : TTrybDzialania::TrybNiefiskalny);
    d.SetTransakcjaOtwarta(Int(';'));
    d.SetOstatniaTransakcjaOK(Int(';'));
    // This field is not stored, but it must be read so that the next one is taken as the number of
    // resets.
    Int(';');
    d.SetIloscZerowan(Int(';'));
    const int year = Int(';');
    const int month = Int(';');
    // The separator changes within the date: year and month end with ";", the day and the fields
    // up to the unique number with "/".
    const int day = Int('/');
    const QDate date(year, month, day);
    d.SetDataOstatniegoZapisuDoPF(TConverter::DateTimeOf(date));
    // Seven rates, A to G, stand in a row; the receipt count follows them, and then seven totals
    // in the same letter order. The two loops cannot be merged.
    for (char letter = 'A'; letter <= 'G'; ++letter)
        d.SetStawkaPTU(QLatin1Char(letter), ExtractTaxRate(FResponse, "/"));
    d.SetIloscParagonow(Int('/'));
    for (char letter = 'A'; letter <= 'G'; ++letter)
        d.SetTotalizer(QLatin1Char(letter), ExtractTotalizer(FResponse, "/"));
    d.SetGotowkaWKasie(ExtractTotalizer(FResponse, "/"));
    d.SetNumerUnikatowy(Text(CR));
}

void TFiscalPrinterInfoReader::ParseGeneralInformation()
{
    TDeviceInfo &d = *DeviceInfo;
    d.SetNazwaUrzadzenia(Text(CR));
    d.SetWersjaProgramu(Text(CR));
    d.SetWersjaModuluDrukujacego(Text(CR));
    d.SetNazwaSystemu(Text(CR));
    d.SetWersjaSystemu(Text(CR));
    // Read and dropped, to get to the field with the line width behind it.
    Text(CR);
    d.SetIloscZnakowWLiniiMax(Int(CR));
    // Each switch of this kind takes one field from the answer as it is evaluated, so it has to
    // stay in its place among the setters.
    switch (Int(CR)) {
    case 0:
        d.SetTypUrzadzenia(TTypUrzadzenia::TypDrukarka);
        break;
    case 1:
        d.SetTypUrzadzenia(TTypUrzadzenia::TypKasaSprzetowa);
        break;
    case 2:
        d.SetTypUrzadzenia(TTypUrzadzenia::TypKasaWirtualna);
        break;
    case 3:
        d.SetTypUrzadzenia(TTypUrzadzenia::TypKasaZFakturami);
        break;
    case 4:
        d.SetTypUrzadzenia(TTypUrzadzenia::TypKasaTaxi);
        break;
    default:
        d.SetTypUrzadzenia(TTypUrzadzenia::TypNieznany);
        break;
    }
    d.SetRozmiarPamieciFiskalnej(Int(CR));
}

void TFiscalPrinterInfoReader::ParsePrintoutState()
{
    TDeviceInfo &d = *DeviceInfo;
    // Replaces the version stored from the general information, which RequestTypes asks for
    // earlier.
    d.SetWersjaModuluDrukujacego(Text(CR));
    d.SetIloscZnakowWLinii(Int(CR));
    d.SetSzerokoscPapieru(Int(CR));
    switch (Int(CR)) {
    case 0:
        d.SetRodzajCzcionki(TRodzajCzcionki::CzcionkaNormalna);
        break;
    case 1:
        d.SetRodzajCzcionki(TRodzajCzcionki::CzcionkaPowiekszona);
        break;
    default:
        d.SetRodzajCzcionki(TRodzajCzcionki::CzcionkaNieznana);
        break;
    }
    switch (Int(CR)) {
    case 0:
        d.SetObcinacz(TTrybPracyObcinacza::Wylaczony);
        break;
    case 1:
        d.SetObcinacz(TTrybPracyObcinacza::Wlaczony);
        break;
    // A reported lack of a cutter (2) is kept apart from BrakInformacji, which stands for any
    // number not listed here.
    case 2:
        d.SetObcinacz(TTrybPracyObcinacza::BrakObcinacza);
        break;
    default:
        d.SetObcinacz(TTrybPracyObcinacza::BrakInformacji);
        break;
    }
    switch (Int(CR)) {
    case 0:
        d.SetIloscPapieru(TIloscPapieru::PonizejPoziomuKrytycznego);
        break;
    case 1:
        d.SetIloscPapieru(TIloscPapieru::PowyzejPoziomuKrytycznego);
        break;
    case 2:
        d.SetIloscPapieru(TIloscPapieru::FunkcjonalnoscNieObsługiwana);
        break;
    default:
        d.SetIloscPapieru(TIloscPapieru::NieznanaIloscPapieru);
        break;
    }
}

void TFiscalPrinterInfoReader::ParseGoodsDatabase()
{
    DeviceInfo->SetIloscTowarowWBazie(Int(CR));
}

void TFiscalPrinterInfoReader::ParseFiscalMemoryVersion4()
{
    TDeviceInfo &d = *DeviceInfo;
    d.SetLiczbaZapisow(Int(CR));
    d.SetMaksymalnaLiczbaZapisow(Int(CR));
    d.SetLiczbaZmianStawekUlg(Int(CR));
    d.SetLiczbaZmianGrupUlg(Int(CR));
    d.SetLiczbaPrzegladowSerwisowych(Int(CR));
    d.SetMaksymalnaLiczbaPrzegladowSerwisowych(Int(CR));
    d.SetRozmiarZapisanychDanych(Int(CR));
    d.SetMaksymalnyRozmiarDoZapisu(Int(CR));
    // This choice lasts only until the "51$i" answer: a full one sets OpcjeStandard again in
    // ParseManufacturerOptions.
    switch (Int(CR)) {
    case 0:
        d.SetOpcjeProducenta(TOpcjeProducenta::OpcjeStandard);
        break;
    case 1:
        d.SetOpcjeProducenta(TOpcjeProducenta::OpcjeApteczne);
        break;
    case 2:
        d.SetOpcjeProducenta(TOpcjeProducenta::OpcjeBiletowe);
        break;
    default:
        d.SetOpcjeProducenta(TOpcjeProducenta::OpcjeNieznane);
        break;
    }
}

void TFiscalPrinterInfoReader::ParseFiscalMemoryVersion2()
{
    TDeviceInfo &d = *DeviceInfo;
    d.SetRozmiarPamieciFiskalnej(Int(CR));
    d.SetRozmiarRekordu(Int(CR));
    // Uses the same mapping as the fiscalization parameters, so both answers give the same mode
    // for the same number.
    d.SetTrybDzialania(ModeOf(Int(CR)));
    d.SetNumerUnikatowy(Text(CR));
    d.SetNumerNIP(Text(CR));
    d.SetMaksymalnaLiczbaRekordow(Int(CR));
    d.SetLiczbaRekordow(Int(CR));
    d.SetMaksymalnaLiczbaRaportowDobowych(Int(CR));
    d.SetLiczbaRaportowDobowych(Int(CR));
    d.SetMaksymalnaLiczbaZerowanRAM(Int(CR));
    d.SetLiczbaZerowanRAM(Int(CR));
    d.SetMaksymalnaLiczbaZmianStawekPTU(Int(CR));
    d.SetLiczbaZmianStawekPTU(Int(CR));
    d.SetMaksymalnaLiczbaZmianWaluty(Int(CR));
    d.SetLiczbaZmianWaluty(Int(CR));
    d.SetDataFiskalizacji(DateTime(CR));
    d.SetDataZamknieciaTrybuFiskalnego(DateTime(CR));
    // The currency name sits between the second and third date, so the dates cannot be read as one
    // group.
    d.SetNazwaBiezacejWaluty(Text(CR));
    d.SetDataOstatniegoRaportuDobowego(DateTime(CR));
    d.SetDataOstatniegoZapisuDoPamieciFiskalnej(DateTime(CR));
}

void TFiscalPrinterInfoReader::ParseFiscalizationParameters()
{
    TDeviceInfo &d = *DeviceInfo;
    d.SetTrybDzialania(ModeOf(Int(CR)));
    d.SetDataFiskalizacji(DateTime(CR));
    d.SetNumerNIP(Text(CR));
    d.SetNumerEwidencyjny(Text(CR));
    d.SetIdentyfikatorPamieciChronionej(Text(CR));
    const int purpose = Int(CR);
    // The number is cast straight to the enumeration, so the enumerators must keep the device's
    // numbering from 0 to 6. A 7 or a negative number becomes Nieznane.
    d.SetPrzeznaczenie(purpose >= 0 && purpose <= 6 ? TPrzeznaczenie(purpose) : TPrzeznaczenie::Nieznane);
    const int numbering = Int(CR);
    d.SetTypNumeracji(numbering == 0   ? TTypNumeracji::Globalny
                      : numbering == 1 ? TTypNumeracji::Dobowy
                                       : TTypNumeracji::NieznanyTypNumeracji);
    const int ownership = Int(CR);
    // The same direct cast, here for 0 to 4; changing the order of TTypWlasnosci would change the
    // meaning of the answer.
    d.SetTypWlasnosci(ownership >= 0 && ownership <= 4 ? TTypWlasnosci(ownership)
                                                       : TTypWlasnosci::NieznanyTypWlasnosci);
}

void TFiscalPrinterInfoReader::ParsePowerState()
{
    TDeviceInfo &d = *DeviceInfo;
    const int power = Int(CR);
    d.SetTrybZasilania(power == 0   ? TTrybZasilania::PracaNaAkumulatorze
                       : power == 1 ? TTrybZasilania::PracaNaZasilaczu
                                    : TTrybZasilania::NieznanyTrybZasilania);
    d.SetNapiecieZasilacza(Int(CR));
    d.SetNapiecieAkumulatora(Int(CR));
    d.SetNapiecieBaterii(Int(CR));
    const int accumulator = Int(CR);
    // Numbers 0 to 4 are cast as they are. Anything else counts as Uszkodzony, for example 5.
    d.SetStanAkumulatora(accumulator >= 0 && accumulator <= 4 ? TStanAkumulatora(accumulator)
                                                              : TStanAkumulatora::Uszkodzony);
    const int battery = Int(CR);
    // Only 0 and 1 are told apart; every other number counts as StanBateriiDobry.
    d.SetStanBaterii(battery == 0   ? TStanBaterii::Rozladowana
                     : battery == 1 ? TStanBaterii::DoNaladowania
                                    : TStanBaterii::StanBateriiDobry);
    d.SetPoziomNaladowaniaAkumulatora(Int(CR));
}

void TFiscalPrinterInfoReader::ParsePort()
{
    DeviceInfo->SetPortKomunikacyjny(Text(CR));
}

void TFiscalPrinterInfoReader::ParseManufacturerOptions()
{
    TDeviceInfo &d = *DeviceInfo;
    // A short answer lacks CR or "/" and has no fields to read. The record then gets the standard
    // function set only, and the unique number and the limits from earlier queries stay.
    const bool full = FResponse.contains(CR) && FResponse.contains('/');
    TDostepneFunkcjeUrzadzenia functions{TFunkcjeUrzadzenia::FunkcjeStandard};
    if (!full) {
        d.SetFunkcjeUrzadzenia(functions);
        return;
    }
    d.SetNumerUnikatowy(Text(CR));
    d.SetNumerSeryjny(Text(CR));
    d.SetOpcjeProducenta(TOpcjeProducenta::OpcjeStandard);
    // Stored before the flags are read, so the standard set is in the record even when the flags
    // field raises an error. It is stored again once the flags have been added.
    d.SetFunkcjeUrzadzenia(functions);
    // One number holds four independent bits. 5 is 1 + 4: FunkcjeApteczne is included,
    // FunkcjeBiletowe is not, the report limit is 1830 and the mechanism is MechanizmDwucalowy.
    const int flags = Int('/');
    if (flags & 1)
        functions.Include(TFunkcjeUrzadzenia::FunkcjeApteczne);
    if (flags & 2)
        functions.Include(TFunkcjeUrzadzenia::FunkcjeBiletowe);
    d.SetFunkcjeUrzadzenia(functions);
    // Overrides the limit the device gave in its "10$i" answer, because this query comes later in
    // RequestTypes.
    d.SetMaksymalnaLiczbaRaportowDobowych(flags & 4 ? 1830 : 2195);
    d.SetMechanizmDrukujacy(flags & 8 ? TMechanizmDrukujacy::MechanizmTrzycalowy
                                      : TMechanizmDrukujacy::MechanizmDwucalowy);
    d.SetAdresMAC(Text(CR));
    d.SetAdresSerweraCPD(Text(CR));
}

void TFiscalPrinterInfoReader::ParseProtectedMemory()
{
    TDeviceInfo &d = *DeviceInfo;
    d.SetNumerPamieciChronionej(Int(';'));
    // The label is the one field here that ends with CR, so it may contain ";" without shifting
    // the numbers behind it.
    d.SetEtykietaPamieciChronionej(Text(CR));
    // Read as 64 bits, as in ParseRepositoryCommunication, whose later answer sets the same value
    // again.
    d.SetOstatniJPKID(Int64(';'));
    d.SetPierwszyRaportDobowyWPamieciChronionej(Int(';'));
    d.SetWolneMiejsceWPamieciChronionej(Int(';'));
    d.SetPojemnoscPamieciChronionej(Int(';'));
}

void TFiscalPrinterInfoReader::ParseClock()
{
    const QByteArray fields = FResponse.mid(FResponse.indexOf("#C") + 2);
    // The device sends two digits, so 24 becomes 2024.
    const int year = Int(';') + 2000;
    const int month = Int(';');
    const int day = Int(';');
    const int hour = Int(';');
    const int minute = Int(';');
    const int second = Int(';');
    const QDate date(year, month, day);
    // Date and time are checked together before the record is touched: month 13 fails the first
    // test, hour 25 the second, and the date and time already in the record stay.
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        throw InvalidDateTime(fields, FResponse);
    DeviceInfo->SetDataICzas(TConverter::DateTimeOf(date, QTime(hour, minute, second)));
}

void TFiscalPrinterInfoReader::ParseRepositoryCommunication()
{
    TDeviceInfo &d = *DeviceInfo;
    d.SetDataOstatniejWysylkiDoCRK(DateTime(CR));
    d.SetDataPoprawnejWysylkiDoCRK(DateTime(CR));
    // After the two dates, each ended by CR, the identifiers end with "/".
    d.SetOstatniJPKID(Int64('/'));
    d.SetOstatniWyslanyJPKID(Int64('/'));
}

void TFiscalPrinterInfoReader::ParseInspectionDate(bool ServiceLock)
{
    const QByteArray fields = FResponse.mid(FResponse.indexOf("^t") + 2);
    const int year = Int('/') + 2000;
    const int month = Int('/');
    const int day = Int('/');
    const QDate date(year, month, day);
    // The lock date is stored without a validity test, while an impossible inspection date raises
    // an error. Returning here also keeps the answer, which holds the password, out of
    // InvalidDateTime, since that function does not mask what it is given.
    if (ServiceLock) {
        DeviceInfo->SetDataBlokady(TConverter::DateTimeOf(date));
        return;
    }
    if (!date.isValid())
        throw InvalidDateTime(fields, FResponse);
    DeviceInfo->SetDataPrzegladu(TConverter::DateTimeOf(date));
}

void TFiscalPrinterInfoReader::ParseEDocumentSettings(bool Extended)
{
    TDeviceInfo &d = *DeviceInfo;
    // The address and the key are free text ended by CR, so they may contain "/"; all other fields
    // are numbers ended by "/".
    d.SetAdresSerweraEDokumentow(Text(CR));
    d.SetSzyfrowanieEDokumentow(Int('/'));
    d.SetFormatEDokumentow(Int('/'));
    d.SetProtokolEDokumentow(Int('/'));
    d.SetKluczEDokumentow(Text(CR));
    d.SetTrybDzialaniaEDokumentow(Int('/'));
    d.SetTimeoutEDokumentow(Int('/'));
    d.SetTimeoutKomunikatuEDokumentow(Int('/'));
    d.SetSprawdzaniePolaczeniaZSerweremEDokumentow(Int('/'));
    d.SetZmianaAdresuSerweraEDokumentowZMenu(Int('/'));
    d.SetZmianaAdresuSerweraEDokumentowPoProtokole(Int('/'));
    d.SetAutomatyczneNadawanieIdTransakcji(Int('/'));
    // These two permissions are the ones Execute sets to -2 when the query stays unanswered.
    d.SetZezwalajNaTworzenieEDokumentow(Int('/'));
    d.SetZezwalajNaWysylanieEDokumentow(Int('/'));
    // Only the "3?EPAR" answer has this extra field. Reading it from a "2?EPAR" answer would go
    // past the last field.
    if (Extended)
        d.SetWysylaneTypyEDokumentow(Int('/'));
}

void TFiscalPrinterInfoReader::ParseCloudApiSettings()
{
    TDeviceInfo &d = *DeviceInfo;
    // Converted without errors: a field that is not a number counts as -1 (states) or 0 (numbers).
    auto field = [](int Fallback) { return IntOr(ExtractString("/"), Fallback); };
    // The three states share one pattern: 0 and 1 are known, and everything else, such as 2 or the
    // -1 of an unreadable field, becomes the unknown value of its type.
    const int service = field(-1);
    d.SetStanUslugiQuelApi(service == 0   ? TStanUslugiQuelApi::QuelApiNieaktywny
                           : service == 1 ? TStanUslugiQuelApi::QuelApiAktywny
                                          : TStanUslugiQuelApi::NieznanyStanQuelApi);
    const int transport = field(-1);
    d.SetProtokolQuelApi(transport == 0   ? TProtokolQuelApi::ProtokolQuelApiHTTP
                         : transport == 1 ? TProtokolQuelApi::ProtokolQuelApiHTTPS
                                          : TProtokolQuelApi::NieznanyProtokolQuelApi);
    const int monitor = field(-1);
    d.SetMonitorQuelApi(monitor == 0   ? TMonitorQuelApi::MonitorQuelApiWylaczony
                        : monitor == 1 ? TMonitorQuelApi::MonitorQuelApiWlaczony
                                       : TMonitorQuelApi::NieznanyStanMonitoraQuelApi);
    // The fallback is 0 for these counts and times, so an unreadable field cannot be told from a
    // reported 0.
    d.SetIloscSerwerowQuelApi(field(0));
    d.SetCzasWaznosciTokenaQuelApi(field(0));
    d.SetLimitPobranTokenaQuelApi(field(0));
    d.SetCzasDlaLimituPobranTokenaQuelApi(field(0));
}
