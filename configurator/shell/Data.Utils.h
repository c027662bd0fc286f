#pragma once

// The program's client of the online services: the maker's device-services API (status and firmware of a
// device by its unique number), the company-registry lookup (name and address by NIP) and the maker's web API
// for its dealers (a service company and its servicemen). Every request is an HTTPS GET answered with JSON,
// made on the main thread: the caller waits in a local event loop with the wait cursor while the request
// holds the busy guard, so a click meanwhile starts nothing. TLS certificates are verified; every request has
// a transfer time-out after which it fails like any other request.

#include "Common.Exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVector>
#include <functional>

extern QString rstrServerNotAvailable;
extern QString rstrPrinterUpdatesServer;
extern QString rstrGUSServer;
extern QString rstrExtranetServer;
extern QString rstrNTPServer;

// Every failed lookup; the message names the server ("Brak połączenia ... do serwera %s.").
HALVOR_DECLARE_EXCEPTION(EServerNotAvailable, Exception);

// Where the online services are and how the program identifies itself to them. Base addresses are scheme,
// host and, where needed, port, without a final "/"; the paths and query keys are fixed by the program.
class TIniFile;

struct TOnlineSettings {
    QString UpdateServerURL = QStringLiteral("https://aktualizacje.quelmar.example");
    QString DeviceServicesPrimaryURL = QStringLiteral("https://api.quelmar.example");
    QString DeviceServicesFallbackURL = QStringLiteral("https://api2.quelmar.example");
    QString CompanyRegistryURL = QStringLiteral("https://rejestr-firm.example");
    QString WebAPIURL = QStringLiteral("https://extranet.quelmar.example:8443");
    // Sent as "X-API-KEY" to the device-services API.
    QString ApiKey = QStringLiteral("brotex47jumpZKfelcor15!vy3#8nid");
    // Sent as "Authorization" to the company-registry lookup.
    QString Token = QStringLiteral("e1fd740bc39a25e8b06d1c4fa9735e20");
    // The raw Ed25519 public key of update archives as 64 hexadecimal digits; without one no update runs.
    QString UpdatePublicKey;
    // The public time server the creator's clock step asks (SNTP, port 123).
    QString NTPServer = QStringLiteral("pool.ntp.org");
    // Milliseconds without any data after which a request or a download fails.
    int TransferTimeout = 10000;
};

// The process-wide settings; tests and the settings page change them in place.
TOnlineSettings &OnlineSettings();
// Takes the settings from the section "Online" of an INI file (keys named after the fields above); a missing
// key, or a time-out that is not positive, keeps the value in force. Nothing is ever written there.
void LoadOnlineSettings(const TIniFile &Ini);

// ---- Reachability ----
// The test decides whether a server is tried at all. Host and port come from the server's base address
// (port 443 when it names none).
using TReachabilityTest = std::function<bool(const QString &Host, quint16 Port)>;
// Replaces the test (tests answer from a table); an empty one gives the built-in test back.
void SetReachabilityTest(TReachabilityTest Test);
// The built-in test: an ICMP echo of 32 bytes answered within 250 ms where the system lets an unprivileged
// program ping, else a TCP connection to the port made within 250 ms.
bool DefaultReachabilityTest(const QString &Host, quint16 Port);
// Its two halves. IcmpEchoAnswered returns false also when unprivileged ICMP is not allowed; UnprivilegedIcmp
// tells which case holds.
bool UnprivilegedIcmp();
bool IcmpEchoAnswered(const QString &Host, int TimeoutMs);
bool TcpConnects(const QString &Host, quint16 Port, int TimeoutMs);
// True when the server of the base address passes the reachability test; any error gives false.
bool ServerIsAccesible(const QString &ServerAddress);

// ---- Requests ----
struct THttpAnswer {
    bool Ok = false; // an answer with a 2xx status arrived
    int Status = 0;
    QByteArray Body;
};
using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;
// One blocking GET as described above. LogText is the address as the link log may show it (never a secret).
THttpAnswer HttpGet(const QUrl &Url, const THttpHeaders &Headers, const QString &LogText);
// The address made of a base address and an already percent-encoded path and query.
QUrl ServiceUrl(const QString &BaseURL, const QByteArray &EncodedPathAndQuery);

// ---- Device status ----
class TUpdateInfo {
public:
    TUpdateInfo() { Reset(); }
    void Reset();
    // Asks the primary, then the fallback server; with CheckServer a server that fails the reachability test
    // is skipped. Raises EServerNotAvailable when a request was made and none succeeded; when both are
    // skipped nothing changes and nothing is raised.
    void ImportData(const QString &UID, bool CheckServer);
    // Takes the fields from a device-services answer; false, with the record unchanged, when the body is not
    // a JSON object or nests deeper than 64 levels.
    bool ReadAnswer(const QByteArray &Body);

    QString FUID;
    int FUpdateStatus = -1;
    QString FNIP;
    QString FFiscalisationDate;
    QString FSerialNumber;
    int FSoftwareVersion = -1;
    QString FRegistrationNumber;
    int FReportCount = -1;
    QString FEReceiptStatus;

private:
    bool ImportFrom(const QString &BaseURL, const QString &UID);
};

// ---- Company data ----
struct TCompanyServiceman {
    QString Forename;
    QString Surname;
    QString Identifier;
    QDateTime ExpirationDate;
    QString PhoneNumber;
    bool Active = false;
};

class TCompany {
public:
    TCompany() { Reset(); }
    void Reset();
    // Name and address from the company register; CheckServer has no effect. An answer without a "data"
    // object changes nothing. Raises EServerNotAvailable with rstrGUSServer.
    void ImportDataFromGUS(const QString &NIP, bool CheckServer);
    // The company and its active servicemen (appended after those already there) from the web API; Key is
    // the access key the user typed. CheckServer has no effect. Raises EServerNotAvailable with
    // rstrExtranetServer.
    void ImportFullDataFromExtranet(const QString &Id, const QString &Key, bool CheckServer);
    // The answers of the two lookups above; false, with the record unchanged, when the body is not a JSON
    // object or nests deeper than 64 levels.
    bool ReadRegisterAnswer(const QByteArray &Body);
    bool ReadExtranetAnswer(const QByteArray &Body);

    QString FNIP;
    QString FName;
    QString FStreet;
    QString FBuilding;
    QString FFlat;
    QString FPostalCode;
    QString FCity;
    QString FPostOffice;
    QString FPhoneNumber;
    bool FActive = false;
    QVector<TCompanyServiceman> FServicemen;
};

// The company name for the main window's file names: the register's name, an empty text when none is known.
// Raises like ImportDataFromGUS (the main window takes a failure as an empty name).
QString LookupCustomerName(const QString &NIP);
