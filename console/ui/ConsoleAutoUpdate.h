#pragma once

// The console's self-update. A check reads the newest version from the update server named in the settings
// file, asks the technician, downloads the installer stream with its detached signature, and starts it only
// when the signature verifies against the settings' public key: through the updater program, which puts the
// new version in place once the console has ended and starts it again. Without a server address there is no
// check at all.
//
// Starting the updater: an installed console runs, through pkexec, only the updater installed beside it (a
// root-owned file in a folder the user cannot write, equal to the embedded copy); a console in a folder the
// user can write runs, unelevated, the embedded copy written out by hash. Nothing in a user-writable folder
// is ever elevated.

#include <QString>
#include <QStringList>
#include <functional>

namespace console {

extern QString rstrNewConsoleVersion;
extern QString rstrConsoleVersionCurrent;
extern QString rstrUpdateNotVerified;

// Four numbers joined by "."; each part as an unsigned 16-bit number, 0 when it is none; false unless there
// are exactly four parts.
bool ParseVersion(const QString &Text, quint16 &Major, quint16 &Minor, quint16 &Release, quint16 &Build);

// The update folder (the console's data folder, created) and its "Downloaded/" sub-folder.
QString GetUpdateFolder();
QString GetDownloadFolder();

// Downloads URL into the download folder under the URL's last path segment (made path-safe), replacing an
// existing file. A name ending in ".zip" (any case) is an installer stream: its signature at URL + ".sig" is
// downloaded beside it and must verify against PublicKeyHex; the stream is then unpacked into the name
// without
// ".zip", which FileName receives. Any failure gives false; NotVerified tells a signature failure apart.
bool DownloadFile(const QString &URL, QString &FileName, const QString &PublicKeyHex = QString(),
                  bool *NotVerified = nullptr);

// The whole check; ShowIfCurrent also reports an up-to-date console.
void CheckForUpdate(bool ShowIfCurrent);

// ---- what tests replace ----
// Starts a program with its arguments without waiting; true when it started.
using TUpdaterStarter = std::function<bool(const QString &Program, const QStringList &Arguments)>;
void SetUpdaterStarter(TUpdaterStarter Starter);
// Ends the console once the updater is on its way (by default a queued quit of the application).
void SetUpdateTerminate(std::function<void()> Terminate);
// The console's own version ("a.b.c.d"); by default the build's version.
void SetOwnVersionSource(std::function<QString()> Source);
// The owner an installed updater and its folder must have (root unless a test says otherwise).
void SetTrustedUpdaterOwner(uint Owner);
// The settings file the check reads (by default the console's "QX210Dg.Ini").
void SetUpdateSettingsFile(const QString &FileName);

} // namespace console
