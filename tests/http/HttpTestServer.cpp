#include "HttpTestServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// The memory BIO lends a pointer into its own buffer, without a closing zero, so the text is
// copied by length and outlives BIO_free.
QByteArray BioText(BIO *Bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(Bio, &data);
    return QByteArray(data, int(size));
}

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension is freed here whether or not adding worked.
bool AddExtension(X509 *Certificate, int Nid, const char *Value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, Certificate, Certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, Nid, Value);
    if (!extension)
        return false;
    const bool ok = X509_add_ext(Certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return ok;
}

QByteArray ReasonPhrase(int Status)
{
    switch (Status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    // Any other code still gets a well-formed status line, such as "HTTP/1.1 418 Status".
    default:
        return "Status";
    }
}

} // namespace

TTestCertificate MakeTestCertificate()
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *certificate = X509_new();
    if (!key || !certificate)
        throw std::runtime_error("cannot make a test key");
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(certificate, 2);
    // Each server's certificate has its own serial number and subject: the verifier looks issuers up by name.
    const QByteArray unique = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate),
                     long(QRandomGenerator::global()->bounded(1, 1 << 30)));
    // Valid from an hour ago, which tolerates a clock slightly behind, until 24 hours from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME *name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(unique.constData()), -1, -1, 0);
    // The issuer is a copy of the subject, so both name entries must be in place before this call.
    X509_set_issuer_name(certificate, name);
    // Clients check the host of BaseUrl against the alternative name, and CA:TRUE lets the
    // certificate act as its own trust root. Signing comes last because the signature covers
    // everything set before it.
    const bool ok = AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
                    AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE") &&
                    X509_sign(certificate, key, EVP_sha256()) > 0;
    if (!ok)
        throw std::runtime_error("cannot sign the test certificate");

    BIO *certificateText = BIO_new(BIO_s_mem());
    BIO *keyText = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certificateText, certificate);
    PEM_write_bio_PrivateKey(keyText, key, nullptr, nullptr, 0, nullptr, nullptr);
    TTestCertificate result{QSslCertificate(BioText(certificateText), QSsl::Pem),
                            QSslKey(BioText(keyText), QSsl::Ec, QSsl::Pem)};
    BIO_free(certificateText);
    BIO_free(keyText);
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (result.Certificate.isNull() || result.Key.isNull())
        throw std::runtime_error("Qt cannot read the test certificate");
    return result;
}

// Lives in the server's thread: accepts connections and answers them.
class THttpTestServer::TWorker : public QTcpServer {
public:
    explicit TWorker(THttpTestServer *Owner) : FOwner(Owner) {}

protected:
    void incomingConnection(qintptr Descriptor) override
    {
        // QSslSocket behaves as a plain TCP socket until encryption is started, so both modes
        // share this path.
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(Descriptor)) {
            delete socket;
            return;
        }
        // Each socket has its own buffer, which must outlive this call and is freed when the
        // socket is destroyed.
        auto *buffer = new QByteArray;
        connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A head may arrive in several pieces; nothing is answered until its closing blank
            // line is there.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            buffer->clear();
            Answer(socket, head);
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Without a connection there may be no disconnected signal to delete the socket, so it is
        // done here.
        connect(socket, &QSslSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError) {
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->deleteLater();
        });
        // Certificate and key must be set before the handshake starts; readyRead then delivers
        // decrypted bytes. No client certificate is asked for.
        if (FOwner->FTls) {
            socket->setLocalCertificate(FOwner->FCertificate.Certificate);
            socket->setPrivateKey(FOwner->FCertificate.Key);
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            socket->startServerEncryption();
        }
    }

private:
    // "GET /a?x=1 HTTP/1.1" gives method GET, path "/a" and query "x=1". Splitting at LF leaves a
    // CR that trimmed() removes, and value() yields empty parts for a short request line.
    void Answer(QSslSocket *Socket, const QByteArray &Head)
    {
        const QList<QByteArray> lines = Head.split('\n');
        THttpRequestRecord request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.Method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype question = target.indexOf('?');
        request.Path = question < 0 ? target : target.left(question);
        request.Query = question < 0 ? QByteArray() : target.mid(question + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.Headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        // Recorded before answering, so a client that has its answer already finds the request in
        // Requests(), unknown paths included. The route is a copy: a later SetRoute does not
        // change a delayed answer.
        FOwner->Record(request);
        const THttpRoute route = FOwner->RouteFor(request.Path);

        // The client may leave during a delay; the pointer then turns null, and the timer, bound
        // to the socket, does not fire.
        QPointer<QSslSocket> socket(Socket);
        const auto respond = [socket, route] {
            if (!socket)
                return;
            // Closes without sending a byte, after the delay if the route has one.
            if (route.Drop) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            QByteArray answer =
                "HTTP/1.1 " + QByteArray::number(route.Status) + ' ' + ReasonPhrase(route.Status) +
                "\r\nContent-Length: " + QByteArray::number(route.Body.size()) + "\r\nConnection: close\r\n";
            for (const auto &header : route.Headers)
                answer += header.first + ": " + header.second + "\r\n";
            answer += "\r\n" + route.Body;
            socket->write(answer);
            // Bytes still waiting to be written are sent before the connection closes.
            socket->disconnectFromHost();
        };
        if (route.DelayMs > 0)
            QTimer::singleShot(route.DelayMs, Socket, respond);
        else
            respond();
    }

    THttpTestServer *FOwner;
};

THttpTestServer::THttpTestServer(bool Tls) : FTls(Tls)
{
    // Made before the thread starts, so the worker can read the certificate without the lock.
    if (FTls)
        FCertificate = MakeTestCertificate();
    FThread.start();
    QSemaphore ready;
    auto *worker = new TWorker(this);
    // An object with a parent cannot change threads, so the worker is created without one.
    worker->moveToThread(&FThread);
    // Runs in the server's thread, where the listening socket must be created. Port 0 lets the
    // system choose a free one. Capturing the local semaphore by reference works because the
    // constructor waits for its release, after which FPort can be read.
    QMetaObject::invokeMethod(worker, [this, worker, &ready] {
        if (worker->listen(QHostAddress::LocalHost, 0))
            FPort = worker->serverPort();
        ready.release();
    });
    ready.acquire();
    FWorker = worker;
    if (FPort == 0)
        throw std::runtime_error("the test server cannot listen on 127.0.0.1");
}

THttpTestServer::~THttpTestServer()
{
    // The worker and its sockets must be deleted in their own thread while its event loop still
    // runs, hence before quit(). The blocking call would deadlock if the destructor ran in the
    // server's thread.
    QMetaObject::invokeMethod(
        FWorker, [this] { delete FWorker; }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
    if (FTrusted) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> authorities = configuration.caCertificates();
        // Removes just this server's certificate, leaving authorities added by others in place.
        authorities.removeAll(FCertificate.Certificate);
        configuration.setCaCertificates(authorities);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
}

QString THttpTestServer::BaseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(FTls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(FPort);
}

// Changes the process-wide default, so call it before creating the clients that should accept this
// server.
void THttpTestServer::TrustInThisProcess()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(FCertificate.Certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
    FTrusted = true;
}

// Replaces an existing route for the path; requests already matched keep their old one.
void THttpTestServer::SetRoute(const QByteArray &Path, const THttpRoute &Route)
{
    QMutexLocker lock(&FLock);
    FRoutes.insert(Path, Route);
}

void THttpTestServer::SetJson(const QByteArray &Path, const QByteArray &Json, int Status)
{
    THttpRoute route;
    route.Status = Status;
    route.Body = Json;
    route.Headers = {{"Content-Type", "application/json"}};
    // SetRoute takes the lock, so it must not be held here.
    SetRoute(Path, route);
}

// Returns a snapshot in order of recording; later requests do not appear in it.
QList<THttpRequestRecord> THttpTestServer::Requests() const
{
    QMutexLocker lock(&FLock);
    return FRequests;
}

QList<THttpRequestRecord> THttpTestServer::RequestsFor(const QByteArray &Path) const
{
    QList<THttpRequestRecord> result;
    // Filters a snapshot, so the lock is not held during the loop. Paths compare without their
    // query: "/a?x=1" is found under "/a".
    for (const THttpRequestRecord &request : Requests())
        if (request.Path == Path)
            result << request;
    return result;
}

void THttpTestServer::ClearRequests()
{
    QMutexLocker lock(&FLock);
    FRequests.clear();
}

// Matches the whole path exactly and returns by value, since the table may change once the lock is
// released.
THttpRoute THttpTestServer::RouteFor(const QByteArray &Path) const
{
    QMutexLocker lock(&FLock);
    if (const auto it = FRoutes.constFind(Path); it != FRoutes.constEnd())
        return *it;
    THttpRoute missing;
    missing.Status = 404;
    missing.Body = "not found";
    return missing;
}

// Called from the server's thread while tests may be reading the list.
void THttpTestServer::Record(const THttpRequestRecord &Request)
{
    QMutexLocker lock(&FLock);
    FRequests << Request;
}
