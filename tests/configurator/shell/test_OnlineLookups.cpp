// The online lookups against loopback HTTPS servers: device status with its fallback server, the company
// register, the dealers' web API, the credentials they carry (and that no log shows), time-outs, the busy
// guard and the wait cursor.

#include "Common.IniFile.h"
#include "Communication.Logger.h"
#include "Data.Utils.h"
#include "Device.Info.h"
#include "Form.Main.Busy.h"
#include "Form.Main.FileNames.h"
#include "HttpTestServer.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString TestApiKey = QStringLiteral("test-key!#&-0123456789abcdefghi");
const QString TestToken = QStringLiteral("0123456789abcdef0123456789abcdef");
const QByteArray DevicePath = "/ServicesForHalvor/api/v1/deviceServices/ABC123";

QString Decoded(const QByteArray &Query, const QString &Key)
{
    return QUrlQuery(QString::fromLatin1(Query)).queryItemValue(Key, QUrl::FullyDecoded);
}

QStringList GMessages;
void CollectMessages(QtMsgType, const QMessageLogContext &, const QString &Message)
{
    GMessages << Message;
}

class OnlineLookupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Saved = OnlineSettings();
        Primary.TrustInThisProcess();
        Fallback.TrustInThisProcess();
        OnlineSettings().DeviceServicesPrimaryURL = Primary.BaseUrl();
        OnlineSettings().DeviceServicesFallbackURL = Fallback.BaseUrl();
        OnlineSettings().CompanyRegistryURL = Primary.BaseUrl();
        OnlineSettings().WebAPIURL = Primary.BaseUrl();
        OnlineSettings().ApiKey = TestApiKey;
        OnlineSettings().Token = TestToken;
        OnlineSettings().TransferTimeout = 5000;
        SetReachabilityTest([this](const QString &Host, quint16 Port) {
            EXPECT_EQ(Host, QStringLiteral("127.0.0.1"));
            return Port == Primary.Port() ? PrimaryReachable : FallbackReachable;
        });
    }

    void TearDown() override
    {
        SetReachabilityTest(nullptr);
        OnlineSettings() = Saved;
    }

    TOnlineSettings Saved;
    THttpTestServer Primary;
    THttpTestServer Fallback;
    bool PrimaryReachable = true;
    bool FallbackReachable = true;
};

// ---- Device status ----

struct TStatusCase {
    const char *Name;
    bool PrimaryReachable;
    int PrimaryStatus;
    bool FallbackReachable;
    int FallbackStatus;
    bool Raises;
    const char *Uid; // the uid the record ends with
};

TEST_F(OnlineLookupsTest, DeviceStatusTriesThePrimaryThenTheFallbackServer)
{
    const TStatusCase cases[] = {
        {"primary unreachable, fallback answering", false, 200, true, 200, false, "FALLBACK"},
        {"primary failing, fallback answering", true, 500, true, 200, false, "FALLBACK"},
        {"primary answering", true, 200, true, 200, false, "PRIMARY"},
        {"both reachable and failing", true, 500, true, 503, true, "OLD"},
        {"both unreachable", false, 200, false, 200, false, "OLD"},
        {"primary failed, fallback unreachable", true, 500, false, 200, true, "OLD"},
    };
    for (const TStatusCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Primary.ClearRequests();
        Fallback.ClearRequests();
        Primary.SetJson(DevicePath, R"({"uid":"PRIMARY","statusType3":2})", c.PrimaryStatus);
        Fallback.SetJson(DevicePath, R"({"uid":"FALLBACK","statusType3":2})", c.FallbackStatus);
        PrimaryReachable = c.PrimaryReachable;
        FallbackReachable = c.FallbackReachable;

        TUpdateInfo info;
        info.FUID = QStringLiteral("OLD");
        if (c.Raises) {
            try {
                info.ImportData(QStringLiteral("ABC123"), true);
                ADD_FAILURE() << "no exception";
            } catch (const EServerNotAvailable &e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("z aktualizacjami drukarek")));
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Brak połączenia z siecią Internet")));
            }
        } else {
            EXPECT_NO_THROW(info.ImportData(QStringLiteral("ABC123"), true));
        }
        EXPECT_EQ(info.FUID, QString::fromLatin1(c.Uid));
        EXPECT_EQ(Primary.RequestsFor(DevicePath).size(), c.PrimaryReachable ? 1 : 0);
        const bool fallbackAsked = c.FallbackReachable && !(c.PrimaryReachable && c.PrimaryStatus == 200);
        EXPECT_EQ(Fallback.RequestsFor(DevicePath).size(), fallbackAsked ? 1 : 0);
    }
}

TEST_F(OnlineLookupsTest, DeviceStatusFieldsAndTheStatusRule)
{
    struct {
        const char *Json;
        int Status;
    } cases[] = {
        {R"({"statusType3":1,"statusType":4})", 4},
        {R"({"statusType3":2,"statusType":4})", 2},
        {R"({"statusType3":"2"})", 2},
        {R"({"statusType3":1})", 1},
        {R"({"statusType":4})", -1},
        // A number outside the range of int is no status, not the number cut down to 32 bits.
        {R"({"statusType3":4294967298})", -1},
        {R"({"statusType3":-4294967294})", -1},
        {R"({"statusType3":1,"statusType":4294967300})", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Json);
        Primary.SetJson(DevicePath, c.Json);
        TUpdateInfo info;
        info.ImportData(QStringLiteral("ABC123"), true);
        EXPECT_EQ(info.FUpdateStatus, c.Status);
    }

    Primary.SetJson(DevicePath, R"({"uid":"ABC123","nip":"5252525252","fiscalisationDate":"2024-01-02",
        "serial":"S1","soft":7,"ewi":"E9","reportCount":12,"eReceiptStatus":"active","statusType3":3})");
    TUpdateInfo info;
    info.ImportData(QStringLiteral("ABC123"), true);
    EXPECT_EQ(info.FNIP, QStringLiteral("5252525252"));
    EXPECT_EQ(info.FFiscalisationDate, QStringLiteral("2024-01-02"));
    EXPECT_EQ(info.FSerialNumber, QStringLiteral("S1"));
    EXPECT_EQ(info.FSoftwareVersion, 7);
    EXPECT_EQ(info.FRegistrationNumber, QStringLiteral("E9"));
    EXPECT_EQ(info.FReportCount, 12);
    EXPECT_EQ(info.FEReceiptStatus, QStringLiteral("active"));

    // Missing members: texts become empty, integers keep their values.
    Primary.SetJson(DevicePath, R"({"statusType3":3})");
    info.ImportData(QStringLiteral("ABC123"), true);
    EXPECT_TRUE(info.FNIP.isEmpty());
    EXPECT_TRUE(info.FSerialNumber.isEmpty());
    EXPECT_EQ(info.FSoftwareVersion, 7);
    EXPECT_EQ(info.FReportCount, 12);
    // So do integers too big for their field.
    Primary.SetJson(DevicePath, R"({"soft":4294967303,"reportCount":9223372036854775807})");
    info.ImportData(QStringLiteral("ABC123"), true);
    EXPECT_EQ(info.FSoftwareVersion, 7);
    EXPECT_EQ(info.FReportCount, 12);

    // An answer that is not a JSON object counts as a failure: the fallback is asked.
    Primary.SetJson(DevicePath, "[1,2]");
    Fallback.SetJson(DevicePath, R"({"uid":"FALLBACK"})");
    info.ImportData(QStringLiteral("ABC123"), true);
    EXPECT_EQ(info.FUID, QStringLiteral("FALLBACK"));
}

// ---- Credentials and the log ----

TEST_F(OnlineLookupsTest, EachServiceGetsItsOwnCredentialsAndNoLogShowsThem)
{
    QTemporaryDir logDir;
    Logger = new TLogger(logDir.filePath(QStringLiteral("online.log")));
    GMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectMessages);

    const QString accessKey = QStringLiteral("secret&access#key 1");
    Primary.SetJson(DevicePath, R"({"uid":"ABC123"})");
    Primary.SetJson("/company", R"({"data":{"name":"Firma"}})");
    Primary.SetJson("/DownloadInternalAPIServlet", R"({"NazwaDealera":"Dealer"})");
    TUpdateInfo info;
    info.ImportData(QStringLiteral("ABC123"), true);
    TCompany company;
    company.ImportDataFromGUS(QStringLiteral("1234567890"), true);
    TCompany dealer;
    dealer.ImportFullDataFromExtranet(QStringLiteral("SAP7"), accessKey, true);
    // A failing request is logged too.
    Primary.SetJson("/company", "{}", 500);
    EXPECT_THROW(company.ImportDataFromGUS(QStringLiteral("1"), true), EServerNotAvailable);

    qInstallMessageHandler(previous);
    const QString logFile = Logger->GetFileName();
    delete Logger;
    Logger = nullptr;

    const THttpRequestRecord status = Primary.RequestsFor(DevicePath).value(0);
    EXPECT_EQ(status.Header("X-API-KEY"), TestApiKey.toUtf8());
    EXPECT_EQ(status.Header("accept"), QByteArray("application/json"));
    EXPECT_FALSE(status.HasHeader("Authorization"));
    const THttpRequestRecord gus = Primary.RequestsFor("/company").value(0);
    EXPECT_EQ(gus.Header("Authorization"), TestToken.toUtf8());
    EXPECT_FALSE(gus.HasHeader("X-API-KEY"));
    const THttpRequestRecord web = Primary.RequestsFor("/DownloadInternalAPIServlet").value(0);
    EXPECT_FALSE(web.HasHeader("X-API-KEY"));
    EXPECT_FALSE(web.HasHeader("Authorization"));
    EXPECT_EQ(Decoded(web.Query, QStringLiteral("authorization")), accessKey);

    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    const QString log =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    EXPECT_TRUE(log.contains(QStringLiteral("GET ")));
    EXPECT_TRUE(log.contains(QStringLiteral("DownloadInternalAPIServlet")));
    const QString everything = log + GMessages.join(u'\n');
    for (const QString &secret :
         {TestApiKey, TestToken, accessKey, QString::fromLatin1(QUrl::toPercentEncoding(accessKey))})
        EXPECT_FALSE(everything.contains(secret)) << secret.toStdString();
}

// ---- Company register ----

TEST_F(OnlineLookupsTest, CompanyFromTheRegister)
{
    Primary.SetJson("/company", R"({"result":{"data":{"name":"Sklep","street":"  ","city":"Wieś",
        "buildingNumber":"3","premisesNumber":"4","postalCode":"12345","postOfficeLocationName":"Poczta",
        "phoneNumber":"600"}}})");
    TCompany company;
    company.ImportDataFromGUS(QStringLiteral("123-456-78-90"), true);
    EXPECT_EQ(Decoded(Primary.RequestsFor("/company").value(0).Query, QStringLiteral("nip")),
              QStringLiteral("1234567890"));
    EXPECT_EQ(company.FName, QStringLiteral("Sklep"));
    EXPECT_EQ(company.FStreet, QStringLiteral("Wieś"));
    EXPECT_EQ(company.FPostalCode, QStringLiteral("12-345"));
    EXPECT_EQ(company.FBuilding, QStringLiteral("3"));
    EXPECT_EQ(company.FFlat, QStringLiteral("4"));
    EXPECT_EQ(company.FPostOffice, QStringLiteral("Poczta"));
    EXPECT_EQ(company.FPhoneNumber, QStringLiteral("600"));

    // A postal code given as a number reads the same; one of another length stays as it is.
    Primary.SetJson("/company", R"({"data":{"postalCode":12345,"street":"Długa"}})");
    company.ImportDataFromGUS(QStringLiteral("1"), true);
    EXPECT_EQ(company.FPostalCode, QStringLiteral("12-345"));
    EXPECT_EQ(company.FStreet, QStringLiteral("Długa"));
    EXPECT_TRUE(company.FName.isEmpty());

    // No "data" object: nothing changes, nothing is raised.
    Primary.SetJson("/company", R"({"error":{"code":4}})");
    EXPECT_NO_THROW(company.ImportDataFromGUS(QStringLiteral("1"), true));
    EXPECT_EQ(company.FStreet, QStringLiteral("Długa"));

    // A failed request raises with the register's name.
    Primary.SetJson("/company", "not json");
    try {
        company.ImportDataFromGUS(QStringLiteral("1"), true);
        ADD_FAILURE() << "no exception";
    } catch (const EServerNotAvailable &e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("do serwera GUS.")));
    }

    // An answer nested a hundred thousand levels deep is refused like a broken one, not followed down
    // until the stack runs out.
    const int depth = 100000;
    Primary.SetJson("/company",
                    QByteArray("{\"data\":").repeated(depth) + "1" + QByteArray("}").repeated(depth));
    EXPECT_THROW(company.ImportDataFromGUS(QStringLiteral("1"), true), EServerNotAvailable);
}

// ---- Dealers' web API ----

TEST_F(OnlineLookupsTest, DealerAndServicemenFromTheWebApi)
{
    Primary.SetJson("/DownloadInternalAPIServlet", R"({"NazwaDealera":"Serwis","UlicaDealera":"",
        "MiastoDealera":"Gdańsk","NIPDealera":"111","KodPocztowyDealera":"80100","NieAktywny":"NIE",
        "dane":{"listaSerwisantow":[
          {"Aktywny":"T","NrPlomby":"A1","ImieSerwisanta":"Jan","NazwiskoSerwisanta":"Nowak",
           "DataWaznosci":"2027-05-01 00:00:00","TelefonKomorkowy":"501"},
          {"Aktywny":"N","NrPlomby":"B2"},
          {"Aktywny":"T","NrPlomby":"C3","ImieSerwisanta":"Ewa"}]}})");
    TCompany company;
    company.FServicemen.append(
        TCompanyServiceman{QStringLiteral("Stary"), QString(), QStringLiteral("Z0"), {}, {}, true});
    const QString key = QStringLiteral("a&b#c d");
    company.ImportFullDataFromExtranet(QStringLiteral("SAP&1"), key, true);

    const QByteArray query = Primary.RequestsFor("/DownloadInternalAPIServlet").value(0).Query;
    EXPECT_EQ(Decoded(query, QStringLiteral("authorization")), key);
    EXPECT_EQ(Decoded(query, QStringLiteral("action")), QStringLiteral("DD01"));
    EXPECT_EQ(Decoded(query, QStringLiteral("SAPID")), QStringLiteral("SAP&1"));
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(query)).queryItems().size(), 3);

    EXPECT_EQ(company.FName, QStringLiteral("Serwis"));
    EXPECT_EQ(company.FStreet, QStringLiteral("Gdańsk"));
    EXPECT_EQ(company.FPostalCode, QStringLiteral("80-100"));
    EXPECT_EQ(company.FNIP, QStringLiteral("111"));
    EXPECT_TRUE(company.FActive);
    ASSERT_EQ(company.FServicemen.size(), 3);
    EXPECT_EQ(company.FServicemen[0].Identifier, QStringLiteral("Z0"));
    EXPECT_EQ(company.FServicemen[1].Identifier, QStringLiteral("A1"));
    EXPECT_EQ(company.FServicemen[1].Surname, QStringLiteral("Nowak"));
    EXPECT_EQ(company.FServicemen[1].ExpirationDate.date(), QDate(2027, 5, 1));
    EXPECT_EQ(company.FServicemen[1].PhoneNumber, QStringLiteral("501"));
    EXPECT_TRUE(company.FServicemen[1].Active);
    EXPECT_EQ(company.FServicemen[2].Identifier, QStringLiteral("C3"));

    Primary.SetJson("/DownloadInternalAPIServlet", R"({"NazwaDealera":"X","NieAktywny":"ZLIKWIDOWANY"})");
    company.ImportFullDataFromExtranet(QStringLiteral("1"), QStringLiteral("k"), true);
    EXPECT_FALSE(company.FActive);

    Primary.SetJson("/DownloadInternalAPIServlet", "{}", 404);
    try {
        company.ImportFullDataFromExtranet(QStringLiteral("1"), QStringLiteral("k"), true);
        ADD_FAILURE() << "no exception";
    } catch (const EServerNotAvailable &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("z danymi serwisantów")));
    }
}

TEST_F(OnlineLookupsTest, TheParametersFileNameTakesTheRegistersNameOrNoneWhenOffline)
{
    TDeviceInfo device(QStringLiteral("unused"));
    device.SetNumerNIP(QStringLiteral("123-456-32-18"));
    device.SetNazwaUrzadzenia(QStringLiteral("EIDER"));
    Primary.SetJson("/company", R"({"data":{"name":"ORBA"}})");
    EXPECT_EQ(BuildParametersFileName(device, LookupCustomerName),
              QStringLiteral("ORBA_123-456-32-18_EIDER_parametry.cfg"));
    EXPECT_EQ(Decoded(Primary.RequestsFor("/company").value(0).Query, QStringLiteral("nip")),
              QStringLiteral("1234563218"));
    Primary.SetJson("/company", "{}", 503);
    EXPECT_EQ(BuildParametersFileName(device, LookupCustomerName),
              QStringLiteral("_123-456-32-18_EIDER_parametry.cfg"));
}

// ---- Time-outs, TLS, the busy guard and the cursor ----

TEST_F(OnlineLookupsTest, SlowServerFailsAfterTheTransferTimeoutAndAClickMeanwhileStartsNothing)
{
    OnlineSettings().TransferTimeout = 300;
    THttpRoute slow;
    slow.DelayMs = 3000;
    slow.Body = R"({"data":{"name":"late"}})";
    Primary.SetRoute("/company", slow);

    QPushButton button;
    int started = 0;
    QObject::connect(&button, &QPushButton::clicked, [&started] {
        TBusyGuard guard;
        if (guard)
            ++started;
    });
    button.show();
    int clicks = 0;
    bool waitCursor = false;
    QTimer::singleShot(100, &button, [&] {
        ++clicks;
        waitCursor =
            QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QTest::mouseClick(&button, Qt::LeftButton);
    });

    QElapsedTimer clock;
    clock.start();
    TCompany company;
    try {
        company.ImportDataFromGUS(QStringLiteral("1"), true);
        ADD_FAILURE() << "no exception";
    } catch (const EServerNotAvailable &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("GUS")));
    }
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 2500);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(waitCursor);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(company.FName.isEmpty());

    // Outside a request the same click starts its operation.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(started, 1);

    // A status request that times out is an ordinary failure: the fallback answers.
    Primary.SetRoute(DevicePath, slow);
    Fallback.SetJson(DevicePath, R"({"uid":"FALLBACK"})");
    TUpdateInfo info;
    info.ImportData(QStringLiteral("ABC123"), true);
    EXPECT_EQ(info.FUID, QStringLiteral("FALLBACK"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(OnlineLookupsTest, DroppedConnectionsAndUntrustedCertificatesFail)
{
    THttpRoute drop;
    drop.Drop = true;
    Primary.SetRoute("/company", drop);
    EXPECT_THROW(TCompany().ImportDataFromGUS(QStringLiteral("1"), true), EServerNotAvailable);

    THttpTestServer stranger; // its certificate is trusted nowhere
    stranger.SetJson("/company", R"({"data":{"name":"X"}})");
    OnlineSettings().CompanyRegistryURL = stranger.BaseUrl();
    EXPECT_THROW(TCompany().ImportDataFromGUS(QStringLiteral("1"), true), EServerNotAvailable);
    EXPECT_EQ(stranger.RequestsFor("/company").size(), 0);
    EXPECT_THROW(LookupCustomerName(QStringLiteral("1")), EServerNotAvailable);
}

// ---- Reachability ----

TEST(Reachability, TcpConnectTellsAListeningPortFromAClosedOne)
{
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost, 0));
    EXPECT_TRUE(TcpConnects(QStringLiteral("127.0.0.1"), listening.serverPort(), 250));

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_FALSE(TcpConnects(QStringLiteral("127.0.0.1"), port, 250));

    if (UnprivilegedIcmp())
        EXPECT_TRUE(IcmpEchoAnswered(QStringLiteral("127.0.0.1"), 250));
    else
        EXPECT_FALSE(IcmpEchoAnswered(QStringLiteral("127.0.0.1"), 250));
}

TEST(Reachability, TheTestGetsHostAndPortOfTheBaseAddress)
{
    QStringList asked;
    SetReachabilityTest([&asked](const QString &Host, quint16 Port) {
        asked << Host + u':' + QString::number(Port);
        return Port == 8443;
    });
    EXPECT_TRUE(ServerIsAccesible(QStringLiteral("https://127.0.0.1:8443")));
    EXPECT_FALSE(ServerIsAccesible(QStringLiteral("https://127.0.0.1")));
    EXPECT_FALSE(ServerIsAccesible(QString()));
    SetReachabilityTest(nullptr);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("127.0.0.1:8443"), QStringLiteral("127.0.0.1:443")}));
}

TEST(OnlineSettingsDefaults, AddressesAndCredentialsOfTheServices)
{
    const TOnlineSettings defaults;
    EXPECT_EQ(defaults.ApiKey, QStringLiteral("brotex47jumpZKfelcor15!vy3#8nid"));
    EXPECT_EQ(defaults.Token, QStringLiteral("e1fd740bc39a25e8b06d1c4fa9735e20"));
    EXPECT_EQ(defaults.TransferTimeout, 10000);
    EXPECT_TRUE(defaults.UpdatePublicKey.isEmpty());
    for (const QString &url :
         {defaults.UpdateServerURL, defaults.DeviceServicesPrimaryURL, defaults.DeviceServicesFallbackURL,
          defaults.CompanyRegistryURL, defaults.WebAPIURL})
        EXPECT_TRUE(url.startsWith(QStringLiteral("https://"))) << url.toStdString();
    EXPECT_TRUE(defaults.WebAPIURL.endsWith(QStringLiteral(":8443")));
    EXPECT_EQ(
        ServiceUrl(defaults.WebAPIURL, "/DownloadInternalAPIServlet?authorization=k&action=DD01&SAPID=1")
            .toString(),
        QStringLiteral("https://extranet.quelmar.example:8443/"
                       "DownloadInternalAPIServlet?authorization=k&action=DD01&SAPID=1"));
}

TEST(OnlineSettingsDefaults, TheProgramsIniFileOverridesOnlyTheKeysItHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("Halvor2.ini"));
    testsupport::writeFile(name, "[Online]\r\nApiKey=own-key\r\nUpdatePublicKey=00ff\r\nTransferTimeout=0\r\n"
                                 "[Settings]\r\nToken=elsewhere\r\n");
    const TOnlineSettings saved = OnlineSettings();
    {
        const TIniFile ini(name);
        LoadOnlineSettings(ini);
    }
    const TOnlineSettings loaded = OnlineSettings();
    OnlineSettings() = saved;
    EXPECT_EQ(loaded.ApiKey, QStringLiteral("own-key"));
    EXPECT_EQ(loaded.UpdatePublicKey, QStringLiteral("00ff"));
    EXPECT_EQ(loaded.Token, saved.Token) << "a key of another section is not taken";
    EXPECT_EQ(loaded.TransferTimeout, saved.TransferTimeout) << "a time-out of 0 keeps the one in force";
    EXPECT_EQ(loaded.WebAPIURL, saved.WebAPIURL);
    EXPECT_EQ(testsupport::readFile(name).count("Online"), 1) << "nothing is written back";
}

} // namespace
