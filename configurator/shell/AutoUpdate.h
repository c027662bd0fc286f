#pragma once

// The self-updater of Halvor2. A check downloads the version file from the update server into a fresh
// download folder; when a newer version is on offer, the user may download the installer archive (any copy)
// or the new program (a portable copy). A downloaded archive is used only when its detached Ed25519
// signature, fetched beside it, verifies against the public key of the settings; it is then unpacked and
// handed to the updater program, which puts it in place once this program has ended.
//
// Starting the updater: an installed copy runs, through pkexec, only the updater installed with it (a
// root-owned file in a folder the user cannot write whose bytes equal the copy embedded in this program); a
// portable copy runs, unelevated, the embedded copy written out beside it. Nothing in a folder the user can
// write is ever elevated.

#include "Common.SaveFile.h"
#include "Form.Main.Dialog.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

extern QString rstrWouldYouLikeToReinstallApplication;
extern QString rstrNewApplicationVersionFound;
extern QString rstrWouldYouLikeToUpdatePortableApplication;
extern QString rstrContinueWithoutUpdate;
extern QString rstrReplaceApplication;
extern QString rstrReinstallApplication;
extern QString rstrNoUpdateAvailable;
extern QString rstrDownloadingSetupFiles;
// A downloaded update whose signature is missing or wrong, or that does not unpack.
extern QString rstrUpdateNotVerified;
// The updater program failed after the last run; its log follows as the details.
extern QString rstrUpdaterFailed;

// The file names on the update server and the full addresses made from its base address.
QString HTTP_VERSION_FILE();
QString HTTP_SETUP_FILE();
QString HTTP_APP_ZIP_FILE();
// The text after the last "/" of URL (all of it when it has none).
QString GetFileNameFromURL(const QString &URL);

// One download into a file. Handlers run on the main thread. With unpacking asked and a ".zip" file, the
// signature at the address followed by ".sig" is fetched next to it, the archive is checked against the
// settings' public key and unpacked into its own folder; FFileName then names the unpacked file, the
// archive's name without extension. The archive and its signature stay where they are.
class TFileDownloader : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<void(TFileDownloader *Sender)>;
    // Why a download ended without its end handler.
    enum TFailure {
        NoFailure,
        TransferFailed, // no connection, a time-out or an answer that is not 2xx
        NotVerified     // the signature is missing or wrong, or the archive does not unpack
    };

    explicit TFileDownloader(QObject *Parent = nullptr);
    ~TFileDownloader() override;

    void StartDownload(const QString &AURL, const QString &AFileName, bool AUnzipIfNeeded);
    // Cancels the running request; a cancelled download calls no handler.
    void CancelDownload();
    bool GetIsProcessing() const { return FDownloadStream != nullptr; }

    QString FURL;
    QString FFileName;
    bool FUnzipIfNeeded = false;
    int FStatusCode = -1;
    QString FStatusText;
    TFailure FFailure = NoFailure;
    QString FFailureText;

    THandler FOnStartDownload;
    THandler FOnReceiveData;
    THandler FOnEndDownload;
    // Called instead of FOnEndDownload when a download fails (not when it is cancelled).
    THandler FOnDownloadFailed;

private:
    void Begin(const QString &URL, const QString &FileName);
    void RequestFinished();
    void Fail(TFailure Failure, const QString &Text);
    void VerifyAndUnpack();

    std::unique_ptr<QNetworkAccessManager> FClient;
    // The file being downloaded: it replaces an older one of its name only when the whole answer arrived.
    std::unique_ptr<TSafeFile> FDownloadStream;
    QString FStreamFileName;
    QPointer<QNetworkReply> FAsyncResult;
    QString FArchiveFileName;
    bool FFetchingSignature = false;
    bool FCancelled = false;
};

// The owning list of downloaders.
class TFileDownloaders {
public:
    ~TFileDownloaders();
    TFileDownloader *Add();
    void CancelUnfinishedDownloads();
    // Cancels and discards every downloader.
    void Clear();
    int Count() const { return int(FItems.size()); }
    TFileDownloader *Item(int Index) const { return FItems[size_t(Index)]; }

private:
    std::vector<TFileDownloader *> FItems;
};

// The dialogs the updater talks through; the program's dialog panel unless a test sets its own.
class TUpdaterDialogs {
public:
    virtual ~TUpdaterDialogs() = default;
    virtual void ShowInfo(const QString &Info, bool HideButtons) = 0;
    virtual void HideInfo() = 0;
    virtual void ShowError(const QString &Error, const QString &Details) = 0;
    virtual void ShowQuestion(const QString &Question, TDialogMethod OnYes, TDialogMethod OnNo) = 0;
    virtual void SelectIndex(const QString &Caption, const QString &Prompt, const QStringList &Items,
                             int DefaultIndex, int VisibleItemsCount, TOnDialogGetInt OnSelect) = 0;
};

// Starts a program with an argument list and does not wait for it; true when it started.
using TProcessStarter = std::function<bool(const QString &Program, const QStringList &Arguments)>;

class TApplicationUpdater : public QObject {
    Q_OBJECT
public:
    explicit TApplicationUpdater(QObject *Parent = nullptr);
    ~TApplicationUpdater() override;

    // Cancels and discards every download, deletes the download folder (a link in it or the folder itself
    // being a link is removed, never followed) and creates it anew.
    void Reset();
    // Starts a check: Reset, then the download of the version file.
    void Execute(bool AShowInfoIfNoUpdates);

    // Four decimal numbers joined by "."; a part that is not a 16-bit number counts as 0; false unless there
    // are exactly four parts.
    static bool ParseVersionString(const QString &VersionString, quint16 &Major, quint16 &Minor,
                                   quint16 &Release, quint16 &Build);
    // Key "Version" of section "Halvor2".
    static bool GetVersionFromFile(const QString &IniFileName, quint16 &Major, quint16 &Minor,
                                   quint16 &Release, quint16 &Build);
    // The running program's version (GetAppVersion without its bitness).
    bool GetCurrentVersion(quint16 &Major, quint16 &Minor, quint16 &Release, quint16 &Build) const;
    // True when the server's version is greater than the current one.
    static bool UpdateIsAvailable(quint16 SrvMajor, quint16 SrvMinor, quint16 SrvRelease, quint16 SrvBuild,
                                  quint16 VerMajor, quint16 VerMinor, quint16 VerRelease, quint16 VerBuild);
    // The portable offer's choice: 1 replaces the program, 2 reinstalls it, anything else does nothing.
    void PerformUpdateAction(int Value);
    void ReinstallApplication();
    void ReplaceApplication();
    // Hands the unpacked file to the updater: the installer alone, or (PortableInstallation) the new program
    // and the program folder. True when the updater was started.
    bool SetupStarted(const QString &FileName, bool PortableInstallation);

    void OnVersionFileDownload(TFileDownloader *Sender);
    void OnSetupFileDownload(TFileDownloader *Sender);
    void OnAppZipFileDownload(TFileDownloader *Sender);

    QString Directory;
    TFileDownloaders Downloaders;
    bool ShowInfoIfNoUpdates = false;

    // ---- What tests replace ----
    void SetDialogs(TUpdaterDialogs *Dialogs) { FDialogs = Dialogs; }
    void SetStarter(TProcessStarter Starter) { FStarter = std::move(Starter); }
    // Ends the program once the updater was handed the update.
    void SetTerminate(std::function<void()> Terminate) { FTerminate = std::move(Terminate); }
    // The version text of the running program (GetAppVersion by default).
    void SetVersionText(std::function<QString()> VersionText) { FVersionText = std::move(VersionText); }
    // The owner an installed updater and its folder must have (root unless a test says otherwise).
    void SetTrustedOwner(uint Owner) { FTrustedOwner = Owner; }
    // The dialogs in use.
    TUpdaterDialogs &Dialogs();

private:
    enum TStart { NotStarted, Started, StartFailed };
    TStart StartUpdater(const QString &FileName, bool PortableInstallation);
    QString InstalledUpdater() const;
    void StartNewVersionDownload(const QString &URL, void (TApplicationUpdater::*Handler)(TFileDownloader *));
    void NewVersionDownloadFailed(TFileDownloader *Sender);

    TUpdaterDialogs *FDialogs = nullptr;
    std::unique_ptr<TUpdaterDialogs> FPanelDialogs;
    TProcessStarter FStarter;
    std::function<void()> FTerminate;
    std::function<QString()> FVersionText;
    uint FTrustedOwner = 0;
};

// The process-wide updater, made at first use and freed with the application object.
extern TApplicationUpdater *ApplicationUpdater;
TApplicationUpdater &GetApplicationUpdater();

// Runs a check; the start-up timer passes false (nothing said when there is no update), the settings page
// true.
void CheckUpdates(bool ShowInfoIfNoUpdates);

// Shows, once, the failures the updater program wrote into the log folder after the last run.
void ShowUpdaterFailures();
