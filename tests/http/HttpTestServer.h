#pragma once

// A loopback HTTPS (or plain HTTP) server for the tests of the online lookups and the self-updater. It
// listens on 127.0.0.1 only, on a port of the system's choice, in a thread of its own, so a client that waits
// on the main thread is still answered. Its certificate is made when the server starts (a fresh EC key, valid
// for 127.0.0.1 and localhost) and is trusted only where a test adds it (TrustInThisProcess).
//
// Answers come from routes by path (the query is not part of the match); every request is recorded with its
// path, query and headers. A route may delay its answer or drop the connection without one.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QThread>
#include <memory>

struct THttpRoute {
    int Status = 200;
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers;
    int DelayMs = 0;   // the answer starts after this wait
    bool Drop = false; // the connection is closed without an answer
};

struct THttpRequestRecord {
    QByteArray Method;
    QByteArray Path;                      // as received, still percent-encoded
    QByteArray Query;                     // the part after "?", still percent-encoded
    QMap<QByteArray, QByteArray> Headers; // names in lower case
    bool HasHeader(const QByteArray &Name) const { return Headers.contains(Name.toLower()); }
    QByteArray Header(const QByteArray &Name) const { return Headers.value(Name.toLower()); }
};

// A self-signed certificate with its key, made with OpenSSL.
struct TTestCertificate {
    QSslCertificate Certificate;
    QSslKey Key;
};
TTestCertificate MakeTestCertificate();

class THttpTestServer {
public:
    explicit THttpTestServer(bool Tls = true);
    ~THttpTestServer();
    THttpTestServer(const THttpTestServer &) = delete;
    THttpTestServer &operator=(const THttpTestServer &) = delete;

    quint16 Port() const { return FPort; }
    // "https://127.0.0.1:<port>" (or "http://...").
    QString BaseUrl() const;
    const QSslCertificate &Certificate() const { return FCertificate.Certificate; }
    // Adds the certificate to the trusted authorities of this process's default TLS configuration; undone
    // when the server is destroyed.
    void TrustInThisProcess();

    // A path that has no route is answered 404.
    void SetRoute(const QByteArray &Path, const THttpRoute &Route);
    void SetJson(const QByteArray &Path, const QByteArray &Json, int Status = 200);
    QList<THttpRequestRecord> Requests() const;
    QList<THttpRequestRecord> RequestsFor(const QByteArray &Path) const;
    void ClearRequests();

    class TWorker;

private:
    friend class TWorker;
    THttpRoute RouteFor(const QByteArray &Path) const;
    void Record(const THttpRequestRecord &Request);

    bool FTls;
    TTestCertificate FCertificate;
    quint16 FPort = 0;
    QThread FThread;
    TWorker *FWorker = nullptr;
    mutable QMutex FLock;
    QMap<QByteArray, THttpRoute> FRoutes;
    QList<THttpRequestRecord> FRequests;
    bool FTrusted = false;
};
