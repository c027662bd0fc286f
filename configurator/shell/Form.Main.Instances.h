#pragma once

// One running instance per program file. The key is a hash of the program file's canonical path, so a copy
// of the program in another folder is another program and starts normally. The running instance holds a
// lock file and listens on a local socket of that key; a second start finds the lock taken and asks the
// running instance, through the socket, to bring its window to the front. A lock or socket left by a crashed
// instance never blocks the next start: the lock of a dead process is stale and taken over, and the socket
// is removed before the new instance listens.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

class TAppInstances : public QObject {
    Q_OBJECT
public:
    // ProgramFileName: the program file the instances are counted for.
    explicit TAppInstances(const QString &ProgramFileName, QObject *parent = nullptr);
    ~TAppInstances() override;

    // The key of the program file: the same for every path that names the same file.
    static QString KeyOf(const QString &ProgramFileName);
    QString Key() const { return FKey; }

    // Takes the instance: true when no other instance of this program file runs. The first instance then
    // listens for raise requests.
    bool CheckInstance();
    // Asks the running instance to bring its window to the front; true when the request was delivered.
    bool SwitchTo(int TimeoutMs = 5000);

    // Where the lock file and the local socket of the key lie.
    QString LockFileName() const;
    QString ServerName() const;

    // Runs in the first instance whenever a later start asks for the window.
    void SetOnRaiseRequest(std::function<void()> Handler) { FOnRaiseRequest = std::move(Handler); }

private:
    void Listen();

    QString FKey;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer *FServer = nullptr;
    std::function<void()> FOnRaiseRequest;
};
