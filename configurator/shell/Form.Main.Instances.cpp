#include "Form.Main.Instances.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
const QByteArray RaiseRequest = QByteArrayLiteral("RAISE\n");

// The user's own runtime folder, so instances of other users on the machine neither block nor see ours.
QString InstancesFolder()
{
    static const QString cached = [] {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (folder.isEmpty() || !QDir().mkpath(folder))
            folder = QDir::tempPath();
        return folder;
    }();
    return cached;
}
} // namespace

TAppInstances::TAppInstances(const QString &ProgramFileName, QObject *parent)
    : QObject(parent), FKey(KeyOf(ProgramFileName))
{
}

TAppInstances::~TAppInstances()
{
    if (FServer)
        FServer->close();
    if (FLock)
        FLock->unlock();
}

QString TAppInstances::KeyOf(const QString &ProgramFileName)
{
    const QFileInfo info(ProgramFileName);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = info.absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("halvor2-") + QString::fromLatin1(hash.left(32));
}

QString TAppInstances::ServerName() const
{
    return QDir(InstancesFolder()).filePath(FKey + QStringLiteral(".socket"));
}

QString TAppInstances::LockFileName() const
{
    return QDir(InstancesFolder()).filePath(FKey + QStringLiteral(".lock"));
}

bool TAppInstances::CheckInstance()
{
    if (FLock && FLock->isLocked())
        return true;
    FLock = std::make_unique<QLockFile>(LockFileName());
    // A lock is stale only when its process is gone, never by its age: the program may run for days.
    FLock->setStaleLockTime(0);
    if (!FLock->tryLock(0)) {
        FLock.reset();
        return false;
    }
    Listen();
    return true;
}

void TAppInstances::Listen()
{
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, this is the only instance: a socket left by a crashed one can go.
    QLocalServer::removeServer(ServerName());
    if (!FServer->listen(ServerName()))
        qWarning("Halvor2: cannot listen for further starts: %s", qPrintable(FServer->errorString()));
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = FServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                const QByteArray request = socket->readAll();
                if (request.contains(RaiseRequest.trimmed()) && FOnRaiseRequest)
                    FOnRaiseRequest();
                socket->disconnectFromServer();
            });
        }
    });
}

bool TAppInstances::SwitchTo(int TimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(TimeoutMs))
        return false;
    socket.write(RaiseRequest);
    if (!socket.waitForBytesWritten(TimeoutMs))
        return false;
    // The running instance closes the connection once it has taken the request.
    if (socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(TimeoutMs);
    return true;
}
