/*
 * Queries the online services with blocking GET requests and turns their JSON answers into device
 * status and company records. An import method builds the address from the shared OnlineSettings,
 * HttpGet runs a local event loop until the reply has finished, and a reader method fills the
 * record once the body has parsed as a JSON object. A failed request ends in EServerNotAvailable
 * unless a fallback server answers. LoadOnlineSettings overlays the built-in settings with the ini
 * file, so it has to run before the first request that should use them.
 */
#include "Data.Utils.h"

#include "Common.IniFile.h"
#include "Common.h"
#include "Communication.Logger.h"
#include "FiscalPrinter.ErrorList.h"
#include "Form.Main.Busy.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <limits>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The placeholder takes one of the fragments below, which are worded to continue the sentence
// after "do serwera".
QString rstrServerNotAvailable =
    QStringLiteral("Brak połączenia z siecią Internet lub brak dostępu\r\ndo serwera %s.");
QString rstrPrinterUpdatesServer = QStringLiteral("z aktualizacjami drukarek");
QString rstrGUSServer = QStringLiteral("GUS");
QString rstrExtranetServer = QStringLiteral("z danymi serwisantów");
QString rstrNTPServer = QStringLiteral("czasu");

using TJson = nlohmann::ordered_json;

namespace {

constexpr int ReachabilityTimeoutMs = 250;
// The array has one more byte for the terminating zero, which is not sent.
constexpr int EchoDataSize = 32;
// Any fixed text of 32 characters serves as the echo data.
constexpr char EchoData[EchoDataSize + 1] = "Halvor2 reachability echo data!!";

// While this is empty, ServerIsAccesible uses DefaultReachabilityTest.
TReachabilityTest GReachabilityTest;

[[noreturn]] void RaiseNotAvailable(const QString &Server)
{
    throw EServerNotAvailable(FormatMessage(rstrServerNotAvailable, {Server}));
}

// The wait cursor for the span of a request, stacked on whatever cursor is shown.
class TWaitCursor {
public:
    // Without a graphical application there is no cursor to change, and the cast gives null. The
    // result is remembered so that the destructor takes back a cursor only if one was set.
    TWaitCursor() : FShown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (FShown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TWaitCursor()
    {
        if (FShown)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time and remove one that somebody else had set.
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

private:
    bool FShown;
};

// Also encodes separators, so "A/1&b" becomes "A%2F1%26b" and stays one path segment or one query
// value.
QByteArray Encoded(const QString &Value)
{
    return QUrl::toPercentEncoding(Value);
}

// A member's text: strings as they are, numbers and booleans in their JSON form, null as empty.
bool MemberText(const TJson &Object, const char *Name, QString &Text)
{
    // A missing member returns false and leaves Text untouched, whereas null returns true with an
    // empty text. ReadExtranetAnswer uses the result to tell a missing flag from one with a value.
    const auto it = Object.find(Name);
    if (it == Object.end())
        return false;
    if (it->is_string())
        Text = QString::fromStdString(it->get<std::string>());
    else if (it->is_null())
        Text.clear();
    else
        Text = QString::fromStdString(it->dump());
    return true;
}

// Empties Text, then fills it from the member when there is one.
void TakeText(const TJson &Object, const char *Name, QString &Text)
{
    // Cleared first because MemberText leaves the text alone when the member is missing; a record
    // read a second time would otherwise keep its old value.
    Text.clear();
    MemberText(Object, Name, Text);
}

// An integer member (a number or a decimal text); false when missing, not an integer or outside the range of
// int (a number is not cut down to a different one).
bool MemberInteger(const TJson &Object, const char *Name, int &Value)
{
    const auto it = Object.find(Name);
    if (it == Object.end())
        return false;
    // Unsigned numbers are tested first because is_number_integer is true for them too. Read as a
    // signed value, 18446744073709551615 would turn into -1 and pass the range check below.
    if (it->is_number_unsigned()) {
        const auto number = it->get<std::uint64_t>();
        // 2147483647 still fits; 2147483648 is refused.
        if (number > std::uint64_t(std::numeric_limits<int>::max()))
            return false;
        Value = int(number);
        return true;
    }
    if (it->is_number_integer()) {
        const auto number = it->get<std::int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return false;
        Value = int(number);
        return true;
    }
    if (it->is_string()) {
        bool ok = false;
        // Surrounding blanks are accepted, so " 17 " gives 17, but "17.5" and an empty text fail.
        // Value changes only on success, which lets callers preset a default.
        const int parsed = QString::fromStdString(it->get<std::string>()).trimmed().toInt(&ok);
        if (ok)
            Value = parsed;
        return ok;
    }
    return false;
}

// The answers nest a few levels. A deeper one is refused while it is parsed: the searches for a member walk
// the document recursively, and a server's hundred thousand levels would overflow the stack.
constexpr int MaxAnswerDepth = 64;

// False for malformed text, an empty body, nesting beyond the limit, or a top level that is not an
// object, such as an array.
bool ParseObject(const QByteArray &Body, TJson &Json)
{
    bool tooDeep = false;
    const TJson::parser_callback_t limit = [&tooDeep](int depth, TJson::parse_event_t, TJson &) {
        // Once set, the flag stays set, so the elements that follow are dropped too rather than
        // added to the document.
        tooDeep = tooDeep || depth > MaxAnswerDepth;
        return !tooDeep;
    };
    try {
        Json = TJson::parse(Body.constData(), Body.constData() + Body.size(), limit);
    } catch (const TJson::exception &) {
        return false;
    }
    return !tooDeep && Json.is_object();
}

// The postal code and street rules of both company lookups.
void TidyAddress(TCompany &Company)
{
    // "00950" becomes "00-950". A code that already has its hyphen is six characters long and
    // stays as it is. The readers call this after filling street, city and postal code, since it
    // works on all three.
    if (Company.FPostalCode.size() == 5)
        Company.FPostalCode.insert(2, u'-');
    // An address without a street name shows the city in its place.
    if (Company.FStreet.trimmed().isEmpty())
        Company.FStreet = Company.FCity;
}

// Tries the formats in order, and the whole text has to match one of them. A date without a time
// gives midnight; a text that fits none gives an invalid value.
QDateTime ParseDateTime(const QString &Text)
{
    for (const QString &format :
         {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
          QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy")}) {
        const QDateTime value = QDateTime::fromString(Text.trimmed(), format);
        if (value.isValid())
            return value;
    }
    return QDateTime();
}

// Adds the data as 16-bit words with the high byte first, folds the carries back in and inverts
// the result. The bytes 08 00 00 01 add up to 0x0801 and give 0xF7FE. The result is in host order,
// so the caller converts it.
quint16 InternetChecksum(const unsigned char *Data, size_t Size)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < Size; i += 2)
        sum += (quint32(Data[i]) << 8) | Data[i + 1];
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (Size & 1)
        sum += quint32(Data[Size - 1]) << 8;
    // Folding repeats until the sum fits in 16 bits: 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<quint16>(~sum);
}

// The echo socket speaks IPv4 only, so an IPv6 literal is refused and a host name gives its first
// IPv4 address. A failed lookup has no addresses and returns false. toIPv4Address returns host
// order, hence htonl.
bool ResolveIPv4(const QString &Host, in_addr &Address)
{
    QHostAddress literal;
    if (literal.setAddress(Host)) {
        if (literal.protocol() != QAbstractSocket::IPv4Protocol)
            return false;
        Address.s_addr = htonl(literal.toIPv4Address());
        return true;
    }
    const QHostInfo info = QHostInfo::fromName(Host);
    for (const QHostAddress &candidate : info.addresses())
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            Address.s_addr = htonl(candidate.toIPv4Address());
            return true;
        }
    return false;
}

} // namespace

// One object, created on first use and shared by reference, so a change made through it reaches
// the requests that follow.
TOnlineSettings &OnlineSettings()
{
    static TOnlineSettings settings;
    return settings;
}

void LoadOnlineSettings(const TIniFile &Ini)
{
    const QString section = QStringLiteral("Online");
    TOnlineSettings &settings = OnlineSettings();
    // Pairs each key with the address of its field. The field's present value is passed as the
    // default, so a key missing from the file keeps it, and loading a second file changes only
    // what that file names.
    for (auto [key, value] :
         {std::pair{"UpdateServerURL", &settings.UpdateServerURL},
          std::pair{"DeviceServicesPrimaryURL", &settings.DeviceServicesPrimaryURL},
          std::pair{"DeviceServicesFallbackURL", &settings.DeviceServicesFallbackURL},
          std::pair{"CompanyRegistryURL", &settings.CompanyRegistryURL},
          std::pair{"WebAPIURL", &settings.WebAPIURL}, std::pair{"ApiKey", &settings.ApiKey},
          std::pair{"Token", &settings.Token}, std::pair{"UpdatePublicKey", &settings.UpdatePublicKey},
          std::pair{"NTPServer", &settings.NTPServer}})
        *value = Ini.ReadString(section, QString::fromLatin1(key), *value);
    const int timeout = Ini.ReadInteger(section, QStringLiteral("TransferTimeout"), settings.TransferTimeout);
    // Zero would switch the time-out off in Qt, and HttpGet could then wait for a silent server
    // without limit, so only positive values are taken.
    if (timeout > 0)
        settings.TransferTimeout = timeout;
}

// ---- Reachability ----

void SetReachabilityTest(TReachabilityTest Test)
{
    // Passing an empty function brings the default test back.
    GReachabilityTest = std::move(Test);
}

// Finds out by trying: Linux lets a process open this kind of socket only if its group is in the
// permitted range. The socket is closed at once.
bool UnprivilegedIcmp()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Sends one echo request and waits for an answer. On such a socket the kernel sets the identifier
// and delivers only matching replies, so receiving any data counts as an answer without looking
// into it.
bool IcmpEchoAnswered(const QString &Host, int TimeoutMs)
{
    in_addr address{};
    if (!ResolveIPv4(Host, address))
        return false;
    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    // 8 bytes of header and 32 of data. The zero fill matters, because the checksum field has to
    // be zero while the checksum is computed.
    unsigned char packet[sizeof(icmphdr) + EchoDataSize] = {};
    auto *header = reinterpret_cast<icmphdr *>(packet);
    header->type = ICMP_ECHO;
    header->un.echo.sequence = htons(1);
    std::memcpy(packet + sizeof(icmphdr), EchoData, EchoDataSize);
    // Computed last, since it covers the type, the sequence number and the data written above.
    header->checksum = htons(InternetChecksum(packet, sizeof(packet)));
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr = address;
    bool answered = false;
    if (sendto(fd, packet, sizeof(packet), 0, reinterpret_cast<sockaddr *>(&target), sizeof(target)) ==
        ssize_t(sizeof(packet))) {
        pollfd wait{fd, POLLIN, 0};
        // 0 means the time ran out and -1 an error; both leave the host unanswered. There is no
        // early return, so the socket is closed in each case.
        if (poll(&wait, 1, TimeoutMs) == 1) {
            unsigned char reply[512];
            answered = recv(fd, reply, sizeof(reply), 0) > 0;
        }
    }
    close(fd);
    return answered;
}

// waitForConnected needs no running event loop. The connection serves as the test only and is
// dropped without sending anything; a refused one counts as unreachable.
bool TcpConnects(const QString &Host, quint16 Port, int TimeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(Host, Port);
    const bool connected = socket.waitForConnected(TimeoutMs);
    socket.abort();
    return connected;
}

// The port matters only for the TCP attempt. Where ICMP is permitted the echo decides alone, and
// no connection is tried after it.
bool DefaultReachabilityTest(const QString &Host, quint16 Port)
{
    if (UnprivilegedIcmp())
        return IcmpEchoAnswered(Host, ReachabilityTimeoutMs);
    return TcpConnects(Host, Port, ReachabilityTimeoutMs);
}

bool ServerIsAccesible(const QString &ServerAddress)
{
    try {
        // Without a scheme the text would be parsed as a path and have no host, so one is put in
        // front before parsing.
        const QUrl url(ServerAddress.contains(QStringLiteral("://"))
                           ? ServerAddress
                           : QStringLiteral("https://") + ServerAddress);
        if (!url.isValid() || url.host().isEmpty())
            return false;
        // An address that names no port is tested on 443.
        const quint16 port = static_cast<quint16>(url.port(443));
        return GReachabilityTest ? GReachabilityTest(url.host(), port)
                                 : DefaultReachabilityTest(url.host(), port);
    } catch (...) {
        // A test set from outside may throw; callers get a plain "not reachable" instead.
        return false;
    }
}

// ---- Requests ----

QUrl ServiceUrl(const QString &BaseURL, const QByteArray &EncodedPathAndQuery)
{
    // The base loses its trailing slashes because the path brings its own leading one. Strict mode
    // yields an invalid address for malformed input instead of repairing it, and HttpGet then
    // sends nothing.
    QByteArray base = BaseURL.toUtf8();
    while (base.endsWith('/'))
        base.chop(1);
    return QUrl::fromEncoded(base + EncodedPathAndQuery, QUrl::StrictMode);
}

// Blocks the caller while events are still handled. Failures are returned in the answer rather
// than thrown. LogText is separate from the address so that a caller can keep a secret out of the
// log.
THttpAnswer HttpGet(const QUrl &Url, const THttpHeaders &Headers, const QString &LogText)
{
    // Marks the program busy: a click handled while the local loop below runs is refused.
    TBusyGuard busy(TBusyGuard::Automatic);
    TWaitCursor cursor;
    THttpAnswer answer;
    if (!Url.isValid())
        return answer;
    Log(QStringLiteral("GET ") + LogText);

    QNetworkAccessManager manager;
    QNetworkRequest request(Url);
    request.setTransferTimeout(OnlineSettings().TransferTimeout);
    for (const auto &header : Headers)
        request.setRawHeader(header.first, header.second);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Entered only while the reply is unfinished, because a finished signal that has already been
    // emitted would not come again to end the loop. The transfer time-out set above ends it for a
    // server that stays silent.
    if (!reply->isFinished()) {
        TBusyGuard::TDispatchScope nested;
        loop.exec();
    }
    // 0 when no HTTP answer arrived; the log line below then shows the network error instead of a
    // status.
    answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body is read for error answers as well. An aborted reply may be closed already, and then
    // there is nothing to read.
    if (reply->isOpen())
        answer.Body = reply->readAll();
    answer.Ok = reply->error() == QNetworkReply::NoError && answer.Status >= 200 && answer.Status < 300;
    if (!answer.Ok)
        Log(QStringLiteral("<- ") + LogText + QStringLiteral(": ") +
            (answer.Status ? QString::number(answer.Status) : reply->errorString()));
    // A direct delete is possible because the loop has ended and no signal of the reply is being
    // handled here.
    delete reply;
    return answer;
}

// ---- Device status ----

void TUpdateInfo::Reset()
{
    FUID.clear();
    // -1 marks a number that no answer has supplied yet.
    FUpdateStatus = -1;
    FNIP.clear();
    FFiscalisationDate.clear();
    FSerialNumber.clear();
    FSoftwareVersion = -1;
    FRegistrationNumber.clear();
    FReportCount = -1;
    FEReceiptStatus.clear();
}

// Returns false both for a failed request and for an answer that cannot be read, so ImportData
// treats the two alike. The key travels in a header and therefore does not show up in the logged
// address.
bool TUpdateInfo::ImportFrom(const QString &BaseURL, const QString &UID)
{
    const QByteArray path = "/ServicesForHalvor/api/v1/deviceServices/" + Encoded(UID);
    const QUrl url = ServiceUrl(BaseURL, path);
    const THttpAnswer answer =
        HttpGet(url, {{"accept", "application/json"}, {"X-API-KEY", OnlineSettings().ApiKey.toUtf8()}},
                url.toString());
    return answer.Ok && ReadAnswer(answer.Body);
}

bool TUpdateInfo::ReadAnswer(const QByteArray &Body)
{
    TJson json;
    if (!ParseObject(Body, json))
        return false;

    // A failed answer leaves the record as it was, so the fields are filled only now.
    TakeText(json, "uid", FUID);
    // The third status decides unless it is 1, which hands over to "statusType". 3 is stored as 3;
    // 1 with a statusType of 7 is stored as 7; 1 without a usable statusType stays 1; without a
    // usable statusType3 the result is -1.
    int status3 = -1;
    if (MemberInteger(json, "statusType3", status3)) {
        int status = status3;
        if (status3 == 1)
            MemberInteger(json, "statusType", status);
        FUpdateStatus = status;
    } else {
        FUpdateStatus = -1;
    }
    TakeText(json, "nip", FNIP);
    TakeText(json, "fiscalisationDate", FFiscalisationDate);
    TakeText(json, "serial", FSerialNumber);
    // Unlike the text fields, a number that is missing or unusable keeps its previous value here,
    // so -1 appears only if the record was reset before.
    MemberInteger(json, "soft", FSoftwareVersion);
    TakeText(json, "ewi", FRegistrationNumber);
    MemberInteger(json, "reportCount", FReportCount);
    TakeText(json, "eReceiptStatus", FEReceiptStatus);
    return true;
}

// Tries the primary server and then the fallback, and stops at the first answer that can be read.
// If CheckServer is set and both are skipped as unreachable, the method returns normally with the
// record unchanged, so a caller cannot take a normal return as proof of new data.
void TUpdateInfo::ImportData(const QString &UID, bool CheckServer)
{
    bool failed = false;
    for (const QString &server :
         {OnlineSettings().DeviceServicesPrimaryURL, OnlineSettings().DeviceServicesFallbackURL}) {
        if (CheckServer && !ServerIsAccesible(server))
            continue;
        if (ImportFrom(server, UID))
            return;
        failed = true;
    }
    // A request that was made and failed is reported even when the fallback was skipped as unreachable.
    if (failed)
        RaiseNotAvailable(rstrPrinterUpdatesServer);
}

// ---- Company data ----

void TCompany::Reset()
{
    for (QString *text :
         {&FNIP, &FName, &FStreet, &FBuilding, &FFlat, &FPostalCode, &FCity, &FPostOffice, &FPhoneNumber})
        text->clear();
    FActive = false;
    FServicemen.clear();
}

void TCompany::ImportDataFromGUS(const QString &NIP, bool)
{
    QString nip = NIP;
    // The number may be typed with hyphens: "123-456-78-90" is sent as "1234567890".
    nip.remove(u'-');
    const QUrl url = ServiceUrl(OnlineSettings().CompanyRegistryURL, "/company?nip=" + Encoded(nip));
    const THttpAnswer answer =
        HttpGet(url, {{"Authorization", OnlineSettings().Token.toUtf8()}}, url.toString());
    // An unreadable body raises the same error as a failed request, and the record is still
    // unchanged at that point.
    if (!answer.Ok || !ReadRegisterAnswer(answer.Body))
        RaiseNotAvailable(rstrGUSServer);
}

bool TCompany::ReadRegisterAnswer(const QByteArray &Body)
{
    TJson json;
    if (!ParseObject(Body, json))
        return false;
    const TJson *data = GetJSONObject(json, "data");
    // An answer without company data counts as read: nothing is raised and the record keeps its
    // values.
    if (!data)
        return true;
    TakeText(*data, "name", FName);
    TakeText(*data, "street", FStreet);
    TakeText(*data, "buildingNumber", FBuilding);
    TakeText(*data, "premisesNumber", FFlat);
    TakeText(*data, "postalCode", FPostalCode);
    TakeText(*data, "city", FCity);
    TakeText(*data, "postOfficeLocationName", FPostOffice);
    TakeText(*data, "phoneNumber", FPhoneNumber);
    TidyAddress(*this);
    return true;
}

// Identifier and key are encoded separately, so a "&" inside one of them cannot start another
// parameter. The end of the query is built once and used for both the real and the logged address.
void TCompany::ImportFullDataFromExtranet(const QString &Id, const QString &Key, bool)
{
    const QByteArray path = "/DownloadInternalAPIServlet?authorization=";
    const QByteArray rest = "&action=DD01&SAPID=" + Encoded(Id);
    const QUrl url = ServiceUrl(OnlineSettings().WebAPIURL, path + Encoded(Key) + rest);
    // The access key is a secret: the log shows the address without it.
    const QString logText = ServiceUrl(OnlineSettings().WebAPIURL, path + "******" + rest).toString();
    const THttpAnswer answer = HttpGet(url, {}, logText);
    if (!answer.Ok || !ReadExtranetAnswer(answer.Body))
        RaiseNotAvailable(rstrExtranetServer);
}

bool TCompany::ReadExtranetAnswer(const QByteArray &Body)
{
    TJson json;
    if (!ParseObject(Body, json))
        return false;

    TakeText(json, "NazwaDealera", FName);
    TakeText(json, "UlicaDealera", FStreet);
    TakeText(json, "DomDealera", FBuilding);
    TakeText(json, "MieszkanieDealera", FFlat);
    TakeText(json, "MiastoDealera", FCity);
    TakeText(json, "NIPDealera", FNIP);
    TakeText(json, "KodPocztowyDealera", FPostalCode);
    TakeText(json, "PocztaDealera", FPostOffice);
    TakeText(json, "TelefonDealera", FPhoneNumber);
    QString inactive;
    // Active unless the member has exactly this value, so an answer without the member describes
    // an active company.
    FActive = !(MemberText(json, "NieAktywny", inactive) && inactive == QStringLiteral("ZLIKWIDOWANY"));
    TidyAddress(*this);

    // The list is optional; without it the company's own data still counts as a complete answer.
    const TJson *list = GetJSONArray(json, "listaSerwisantow");
    if (!list)
        return true;
    for (const TJson &element : *list) {
        if (!element.is_object())
            continue;
        QString active;
        // An entry without the flag is skipped just like one with another value, so everyone in
        // the resulting list is active.
        if (!MemberText(element, "Aktywny", active) || active != QStringLiteral("T"))
            continue;
        // Starts as a new object for each entry, so a missing member leaves its initial value and
        // MemberText is enough without clearing.
        TCompanyServiceman serviceman;
        MemberText(element, "NrPlomby", serviceman.Identifier);
        MemberText(element, "ImieSerwisanta", serviceman.Forename);
        MemberText(element, "NazwiskoSerwisanta", serviceman.Surname);
        QString expiration;
        // A date in an unknown format leaves the expiration invalid, but the person is still
        // listed.
        if (MemberText(element, "DataWaznosci", expiration))
            serviceman.ExpirationDate = ParseDateTime(expiration);
        MemberText(element, "TelefonKomorkowy", serviceman.PhoneNumber);
        serviceman.Active = true;
        // Entries are added to those already there, so a record that is read again needs a Reset
        // first.
        FServicemen.append(serviceman);
    }
    return true;
}

// Raises EServerNotAvailable when the request fails. The name is empty when the answer contains no
// company data.
QString LookupCustomerName(const QString &NIP)
{
    TCompany company;
    company.ImportDataFromGUS(NIP, true);
    return company.FName;
}
