/*
 * Looks for a newer program version on the update server, downloads the archive the user chooses
 * and hands the unpacked file to a separate updater process. The flow runs through callbacks:
 * Execute empties the download folder and fetches the version file, OnVersionFileDownload compares
 * versions and asks, the answer starts a second download, and that download's end handler starts
 * the updater and ends the program. For an archive, TFileDownloader goes through its request code
 * twice, archive first and signature second, then verifies and unpacks. Finished downloaders stay
 * in the list until the next Reset discards them.
 */
#include "AutoUpdate.h"

#include "Common.IniFile.h"
#include "Common.h"
#include "Communication.Logger.h"
#include "Data.Utils.h"
#include "FiscalPrinter.ErrorList.h"
#include "Form.Main.h"
#include "Updater.Package.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <tuple>

// The first four placeholders take the running version and the last four the server's, the order
// in which OnVersionFileDownload collects the numbers. A rewording has to keep that order.
QString rstrWouldYouLikeToReinstallApplication = QStringLiteral(
    "Dostępna jest nowa wersja aplikacji Halvor2.\r\nAktualna wersja: %d.%d.%d.%d, nowa wersja: "
    "%d.%d.%d.%d.\r\n\r\nCzy uruchomić proces jej instalacji?");
QString rstrNewApplicationVersionFound = QStringLiteral("Dostępna jest nowa wersja aplikacji");
QString rstrWouldYouLikeToUpdatePortableApplication = QStringLiteral(
    "Dostępna jest nowa wersja aplikacji Halvor2.\r\nAktualna wersja: %d.%d.%d.%d, nowa wersja: "
    "%d.%d.%d.%d.\r\n\r\nCo chcesz w związku z tym zrobić?");
// This text and the next two are offered as a list in this order, and PerformUpdateAction acts on
// the position: 0 continues, 1 replaces, 2 reinstalls.
QString rstrContinueWithoutUpdate = QStringLiteral("Kontynuuj pracę bez aktualizowania programu");
QString rstrReplaceApplication = QStringLiteral("Wymień program na nowy i następnie go uruchom");
QString rstrReinstallApplication = QStringLiteral("Uruchom proces instalacji programu w systemie");
QString rstrNoUpdateAvailable = QStringLiteral("Wersja %d.%d.%d.%d aplikacji Halvor2 jest aktualna.");
QString rstrDownloadingSetupFiles = QStringLiteral("Pobieranie plików instalacyjnych...");
QString rstrUpdateNotVerified =
    QStringLiteral("Nie można zweryfikować pobranej aktualizacji. Nie zostanie ona uruchomiona.");
QString rstrUpdaterFailed = QStringLiteral("Aktualizacja programu nie powiodła się.");

TApplicationUpdater *ApplicationUpdater = nullptr;

namespace {

const QString VersionFileName = QStringLiteral("Halvor2Version.txt");
// The archive has to contain a file named like itself without the extension, here "Halvor2Setup";
// VerifyAndUnpack refuses an archive that lacks it.
const QString SetupFileName = QStringLiteral("Halvor2Setup.zip");
const QString AppZipFileName = QStringLiteral("Halvor2.zip");
// Names both the updater beside an installed program and the copy that a portable program writes
// out.
const QString UpdaterFileName = QStringLiteral("Updater");
const QString UpdaterResourceId = QStringLiteral("UPDATER_EXE");
const QString UpdaterLogFileName = QStringLiteral("Updater.log");

// Trailing slashes are cut so that exactly one separates base and name: a base ending in "/upd//"
// gives "/upd/Halvor2.zip". The settings are read on each call, so a changed base address applies
// from the next check.
QString ServerFile(const QString &Name)
{
    QString base = OnlineSettings().UpdateServerURL;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u'/' + Name;
}

// cleanPath drops a final separator, so "/opt/a/" becomes "/opt/a". Reset depends on this when it
// deletes a folder that may be a link.
QString WithoutSeparator(const QString &Folder)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(Folder));
}

using UpdatePackage::FileHash;
using UpdatePackage::ProtectedEntry;

// Appends to Into without clearing it. OnVersionFileDownload relies on that: two calls leave the
// current version at 0 to 3 and the server's at 4 to 7.
void Version(quint16 Major, quint16 Minor, quint16 Release, quint16 Build, QStringList &Into)
{
    for (quint16 part : {Major, Minor, Release, Build})
        Into << QString::number(part);
}

// Forwards to the global dialog functions. The leading "::" is required, because inside the class
// the plain name finds the method itself, and HideInfo would then call itself without end.
class TPanelDialogs : public TUpdaterDialogs {
public:
    void ShowInfo(const QString &Info, bool HideButtons) override
    {
        ::ShowInfo(Info, QString(), HideButtons);
    }
    void HideInfo() override { ::HideInfo(); }
    void ShowError(const QString &Error, const QString &Details) override { ::ShowError(Error, Details); }
    void ShowQuestion(const QString &Question, TDialogMethod OnYes, TDialogMethod OnNo) override
    {
        ::ShowQuestion(Question, QString(), std::move(OnYes), std::move(OnNo));
    }
    void SelectIndex(const QString &Caption, const QString &Prompt, const QStringList &Items,
                     int DefaultIndex, int VisibleItemsCount, TOnDialogGetInt OnSelect) override
    {
        ::SelectIndex(Caption, Prompt, Items, DefaultIndex, VisibleItemsCount, std::move(OnSelect));
    }
};

} // namespace

QString HTTP_VERSION_FILE()
{
    return ServerFile(VersionFileName);
}

QString HTTP_SETUP_FILE()
{
    return ServerFile(SetupFileName);
}

QString HTTP_APP_ZIP_FILE()
{
    return ServerFile(AppZipFileName);
}

QString GetFileNameFromURL(const QString &URL)
{
    // Without a "/" lastIndexOf gives -1, so the cut starts at 0 and the whole text is returned.
    return URL.mid(URL.lastIndexOf(u'/') + 1);
}

// ---------------------------------------------------------------------------------------------------------
// TFileDownloader

TFileDownloader::TFileDownloader(QObject *Parent) : QObject(Parent) {}

// abort emits finished at once, so RequestFinished can run from inside this destructor. The flag
// is set first so that it returns there without calling a handler.
TFileDownloader::~TFileDownloader()
{
    FCancelled = true;
    if (FAsyncResult)
        FAsyncResult->abort();
}

// Clears what an earlier run left, so one object can be started again. FFileName starts as the
// download target and may later be changed to the unpacked file, while FArchiveFileName keeps the
// archive's name for the signature and the unpacking.
void TFileDownloader::StartDownload(const QString &AURL, const QString &AFileName, bool AUnzipIfNeeded)
{
    FURL = AURL;
    FFileName = AFileName;
    FUnzipIfNeeded = AUnzipIfNeeded;
    FStatusCode = -1;
    FStatusText.clear();
    FFailure = NoFailure;
    FFailureText.clear();
    FFetchingSignature = false;
    FCancelled = false;
    FArchiveFileName = AFileName;
    Begin(AURL, AFileName);
    // Runs after the request was issued. A target file that could not be opened has not been
    // reported yet at this point, because Begin queues that failure.
    if (FOnStartDownload)
        FOnStartDownload(this);
}

// Serves the archive and its signature alike. The target file is opened before the request is
// made, so a folder that cannot be written costs no network traffic.
void TFileDownloader::Begin(const QString &URL, const QString &FileName)
{
    // The manager is created once and kept, so the signature request reuses the one that fetched
    // the archive.
    if (!FClient)
        FClient = std::make_unique<QNetworkAccessManager>();
    FDownloadStream = std::make_unique<TSafeFile>(FileName);
    FStreamFileName = FileName;
    if (!FDownloadStream->Open()) {
        // Without a stream GetIsProcessing returns false, so a download that could not open its
        // file does not count as running.
        FDownloadStream.reset();
        // Reported once the caller has installed its handlers.
        QMetaObject::invokeMethod(
            this, [this, FileName] { Fail(TransferFailed, FormatMessage(rstrFileCreateError, {FileName})); },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request{QUrl(URL)};
    // The limit applies to a transfer that makes no progress, not to its whole duration; when it
    // expires the reply finishes with an error and lands in RequestFinished.
    request.setTransferTimeout(OnlineSettings().TransferTimeout);
    QNetworkReply *reply = FClient->get(request);
    FAsyncResult = reply;
    // Data goes to the file as it arrives, so a large archive is not collected in memory first.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (FDownloadStream)
            FDownloadStream->Write(reply->readAll());
        if (FOnReceiveData)
            FOnReceiveData(this);
    });
    connect(reply, &QNetworkReply::finished, this, &TFileDownloader::RequestFinished);
}

// Does nothing unless a request is running. The flag has to be set before abort, because abort
// leads straight into RequestFinished, which would otherwise report the cancellation as a failed
// transfer.
void TFileDownloader::CancelDownload()
{
    if (!GetIsProcessing())
        return;
    FCancelled = true;
    if (FAsyncResult)
        FAsyncResult->abort();
}

// The failure fields are filled before the handler runs, since NewVersionDownloadFailed decides by
// FFailure. With no handler installed, as for the version file, the log entry is the only trace.
void TFileDownloader::Fail(TFailure Failure, const QString &Text)
{
    FFailure = Failure;
    FFailureText = Text;
    Log(QStringLiteral("<- ") + FURL + QStringLiteral(": ") + Text);
    if (FOnDownloadFailed)
        FOnDownloadFailed(this);
}

// Ends either stage of a download: it checks the answer, commits the file, then requests the
// signature, verifies the archive or reports the end.
void TFileDownloader::RequestFinished()
{
    QNetworkReply *reply = FAsyncResult;
    if (!reply)
        return;
    // The reply is emitting the signal that led here, so it must not be deleted directly. The
    // member is cleared because Begin may store the signature's reply in it before this method
    // returns.
    reply->deleteLater();
    FAsyncResult = nullptr;
    // A cancelled or failed download leaves no file (and an older one of the name as it was).
    const std::unique_ptr<TSafeFile> stream = std::move(FDownloadStream);
    // The stream has been moved into a local by now, so GetIsProcessing is already false when
    // handlers run, and returning here discards the uncommitted data.
    if (FCancelled)
        return;

    // The attribute is missing when no HTTP answer arrived, which makes status 0. The failure text
    // is then the network error, whereas an answer such as 404 is reported by its number.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    // A missing signature makes the archive unverifiable, not the download failed.
    const TFailure failure = FFetchingSignature ? NotVerified : TransferFailed;
    if (!ok) {
        Fail(failure, status ? QString::number(status) : reply->errorString());
        return;
    }
    // Data not yet announced by readyRead is written before the commit, and Commit is reached only
    // if that write succeeded. A reply that is already closed has nothing left to read.
    if (stream && !((!reply->isOpen() || stream->Write(reply->readAll())) && stream->Commit())) {
        Fail(failure, FormatMessage(rstrFileCreateError, {FStreamFileName}));
        return;
    }
    // The status fields keep describing the archive; the signature's answer does not overwrite
    // them.
    if (!FFetchingSignature) {
        FStatusCode = status;
        FStatusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    }

    const bool archive =
        FUnzipIfNeeded && FArchiveFileName.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
    if (archive && !FFetchingSignature) {
        // Must be set before Begin: it makes the next RequestFinished go on to the verification
        // instead of asking for a signature again, and turns a failed transfer into NotVerified.
        FFetchingSignature = true;
        Begin(FURL + QStringLiteral(".sig"), FArchiveFileName + QStringLiteral(".sig"));
        return;
    }
    if (archive)
        VerifyAndUnpack();
    else if (FOnEndDownload)
        FOnEndDownload(this);
}

// The signature is checked before anything is unpacked, so an archive that fails the check leaves
// no extracted files. Each failing step reports NotVerified and leaves FFileName naming the
// archive.
void TFileDownloader::VerifyAndUnpack()
{
    QString error;
    const QByteArray key = UpdatePackage::PublicKeyFromHex(OnlineSettings().UpdatePublicKey);
    if (!UpdatePackage::ArchiveIsSigned(FArchiveFileName, FArchiveFileName + QStringLiteral(".sig"), key,
                                        error)) {
        Fail(NotVerified, error);
        return;
    }
    const QFileInfo archive(FArchiveFileName);
    if (!UpdatePackage::UnpackArchive(FArchiveFileName, archive.absolutePath(), error)) {
        Fail(NotVerified, error);
        return;
    }
    // For "/tmp/d/Halvor2Setup.zip" this is "/tmp/d/Halvor2Setup". Unpacking can succeed without
    // producing that file, hence the separate test below.
    const QString unpacked =
        QDir(archive.absolutePath()).filePath(UpdatePackage::UnpackedName(FArchiveFileName));
    if (!QFileInfo(unpacked).isFile()) {
        Fail(NotVerified, QStringLiteral("no file %1 in the archive").arg(QFileInfo(unpacked).fileName()));
        return;
    }
    // From here on the end handlers see the unpacked file, which is what they pass to
    // StartUpdater.
    FFileName = unpacked;
    if (FOnEndDownload)
        FOnEndDownload(this);
}

// ---------------------------------------------------------------------------------------------------------
// TFileDownloaders

TFileDownloaders::~TFileDownloaders()
{
    Clear();
}

// The downloader gets no parent; this list owns it until Clear. The returned pointer must not be
// kept beyond that.
TFileDownloader *TFileDownloaders::Add()
{
    FItems.push_back(new TFileDownloader);
    return FItems.back();
}

void TFileDownloaders::CancelUnfinishedDownloads()
{
    for (TFileDownloader *item : FItems)
        if (item->GetIsProcessing())
            item->CancelDownload();
}

void TFileDownloaders::Clear()
{
    CancelUnfinishedDownloads();
    for (TFileDownloader *item : FItems) {
        // The object lives until the event loop deletes it, and a failure queued by Begin can
        // still reach it before that. With the handlers emptied, such a failure ends in the log.
        item->FOnStartDownload = nullptr;
        item->FOnReceiveData = nullptr;
        item->FOnEndDownload = nullptr;
        item->FOnDownloadFailed = nullptr;
        // A handler of this downloader may be what runs now.
        item->deleteLater();
    }
    FItems.clear();
}

// ---------------------------------------------------------------------------------------------------------
// TApplicationUpdater

TApplicationUpdater::TApplicationUpdater(QObject *Parent) : QObject(Parent) {}

// Clears the global pointer only if it refers to this instance, so destroying a separately made
// updater leaves the shared one in place. After the shared one is gone, GetApplicationUpdater
// would create another.
TApplicationUpdater::~TApplicationUpdater()
{
    if (ApplicationUpdater == this)
        ApplicationUpdater = nullptr;
}

// Dialogs set from outside take precedence and are not owned, so they must outlive their use here.
// The panel version is created on first need and kept.
TUpdaterDialogs &TApplicationUpdater::Dialogs()
{
    if (FDialogs)
        return *FDialogs;
    if (!FPanelDialogs)
        FPanelDialogs = std::make_unique<TPanelDialogs>();
    return *FPanelDialogs;
}

// Downloads are cancelled before the folder is deleted, so no transfer is still writing into it.
void TApplicationUpdater::Reset()
{
    Downloaders.Clear();
    const QString folder = WithoutSeparator(GetDownloadedFolder(false));
    // remove_all removes a link without following it; the folder name carries no final separator, which
    // would make a link to a folder count as that folder.
    std::error_code error;
    // The overload with an error code does not throw, and a folder that does not exist is no error
    // for it.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder).constData()), error);
    // File names are appended to Directory by plain concatenation, so its value has to end with a
    // separator.
    Directory = GetDownloadedFolder(true);
}

void TApplicationUpdater::Execute(bool AShowInfoIfNoUpdates)
{
    Reset();
    // Kept in a member because the comparison happens later, in the download's end handler.
    ShowInfoIfNoUpdates = AShowInfoIfNoUpdates;
    TFileDownloader *downloader = Downloaders.Add();
    // No failure handler is set, so an unreachable update server is logged and no dialog appears.
    downloader->FOnEndDownload = [this](TFileDownloader *Sender) { OnVersionFileDownload(Sender); };
    downloader->StartDownload(HTTP_VERSION_FILE(), Directory + VersionFileName, false);
}

bool TApplicationUpdater::ParseVersionString(const QString &VersionString, quint16 &Major, quint16 &Minor,
                                             quint16 &Release, quint16 &Build)
{
    return UpdatePackage::ParseVersion(VersionString, Major, Minor, Release, Build);
}

// Returns false for a missing file or an exception from the ini reader. A missing key gives an
// empty text, which ParseVersionString refuses because it does not have four parts.
bool TApplicationUpdater::GetVersionFromFile(const QString &IniFileName, quint16 &Major, quint16 &Minor,
                                             quint16 &Release, quint16 &Build)
{
    if (!QFileInfo(IniFileName).isFile())
        return false;
    try {
        const TIniFile ini(IniFileName);
        return ParseVersionString(
            ini.ReadString(QStringLiteral("Halvor2"), QStringLiteral("Version"), QString()), Major, Minor,
            Release, Build);
    } catch (const Exception &) {
        return false;
    }
}

bool TApplicationUpdater::GetCurrentVersion(quint16 &Major, quint16 &Minor, quint16 &Release,
                                            quint16 &Build) const
{
    const QString text = FVersionText ? FVersionText() : GetAppVersion();
    return ParseVersionString(text.section(u' ', 0, 0), Major, Minor, Release, Build);
}

bool TApplicationUpdater::UpdateIsAvailable(quint16 SrvMajor, quint16 SrvMinor, quint16 SrvRelease,
                                            quint16 SrvBuild, quint16 VerMajor, quint16 VerMinor,
                                            quint16 VerRelease, quint16 VerBuild)
{
    return std::tie(SrvMajor, SrvMinor, SrvRelease, SrvBuild) >
           std::tie(VerMajor, VerMinor, VerRelease, VerBuild);
}

// Ends the check silently when either version cannot be read, so a damaged version file leads to
// no offer.
void TApplicationUpdater::OnVersionFileDownload(TFileDownloader *Sender)
{
    quint16 srv[4] = {}, cur[4] = {};
    if (!GetVersionFromFile(Sender->FFileName, srv[0], srv[1], srv[2], srv[3]))
        return;
    if (!GetCurrentVersion(cur[0], cur[1], cur[2], cur[3]))
        return;
    QStringList numbers;
    Version(cur[0], cur[1], cur[2], cur[3], numbers);
    if (!UpdateIsAvailable(srv[0], srv[1], srv[2], srv[3], cur[0], cur[1], cur[2], cur[3])) {
        if (ShowInfoIfNoUpdates)
            Dialogs().ShowInfo(
                FormatMessage(rstrNoUpdateAvailable, {numbers[0], numbers[1], numbers[2], numbers[3]}),
                false);
        return;
    }
    Version(srv[0], srv[1], srv[2], srv[3], numbers);
    // Captures numbers by reference, which works because it is used up before this method returns.
    // The answer callbacks below run later and therefore capture only this.
    const auto offer = [&numbers](const QString &Text) {
        return FormatMessage(Text, {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5],
                                    numbers[6], numbers[7]});
    };
    if (IsPortableApplication()) {
        // Position 0, continuing without the update, is preselected.
        Dialogs().SelectIndex(rstrNewApplicationVersionFound,
                              offer(rstrWouldYouLikeToUpdatePortableApplication),
                              {rstrContinueWithoutUpdate, rstrReplaceApplication, rstrReinstallApplication},
                              0, 3, [this](int Value) { PerformUpdateAction(Value); });
    } else {
        Dialogs().ShowQuestion(
            offer(rstrWouldYouLikeToReinstallApplication), [this] { ReinstallApplication(); }, nullptr);
    }
}

void TApplicationUpdater::PerformUpdateAction(int Value)
{
    if (Value == 1)
        ReplaceApplication();
    else if (Value == 2)
        ReinstallApplication();
}

// The notice goes up with its buttons hidden, so the user cannot dismiss it. Both an end and a
// failure handler are therefore installed, and each one takes the notice down.
void TApplicationUpdater::StartNewVersionDownload(const QString &URL,
                                                  void (TApplicationUpdater::*Handler)(TFileDownloader *))
{
    Dialogs().ShowInfo(rstrDownloadingSetupFiles, true);
    TFileDownloader *downloader = Downloaders.Add();
    downloader->FOnEndDownload = [this, Handler](TFileDownloader *Sender) { (this->*Handler)(Sender); };
    downloader->FOnDownloadFailed = [this](TFileDownloader *Sender) { NewVersionDownloadFailed(Sender); };
    // The local name comes from the address and keeps its ".zip" ending, which RequestFinished
    // requires before it verifies and unpacks.
    downloader->StartDownload(URL, Directory + GetFileNameFromURL(URL), true);
}

void TApplicationUpdater::ReinstallApplication()
{
    StartNewVersionDownload(HTTP_SETUP_FILE(), &TApplicationUpdater::OnSetupFileDownload);
}

void TApplicationUpdater::ReplaceApplication()
{
    StartNewVersionDownload(HTTP_APP_ZIP_FILE(), &TApplicationUpdater::OnAppZipFileDownload);
}

void TApplicationUpdater::NewVersionDownloadFailed(TFileDownloader *Sender)
{
    // The download notice would otherwise stay up with its buttons hidden.
    Dialogs().HideInfo();
    // A failed transfer just closes the notice, its cause being in the log already; a rejected
    // archive is also shown to the user.
    if (Sender->FFailure == TFileDownloader::NotVerified)
        Dialogs().ShowError(rstrUpdateNotVerified, QString());
}

void TApplicationUpdater::OnSetupFileDownload(TFileDownloader *Sender)
{
    Dialogs().HideInfo();
    // The program stays open when StartUpdater gave up before trying to start anything. Otherwise
    // it ends, since the updater waits for this process.
    if (StartUpdater(Sender->FFileName, false) != NotStarted && FTerminate)
        FTerminate();
}

void TApplicationUpdater::OnAppZipFileDownload(TFileDownloader *Sender)
{
    Dialogs().HideInfo();
    if (StartUpdater(Sender->FFileName, true) != NotStarted && FTerminate)
        FTerminate();
}

// True only for Started, so a refused start and a failed one look the same to the caller.
bool TApplicationUpdater::SetupStarted(const QString &FileName, bool PortableInstallation)
{
    return StartUpdater(FileName, PortableInstallation) == Started;
}

// Returns an empty text as a refusal, with the reason in the log. The folder is checked as well as
// the file, because whoever can write to the folder can exchange the file in it.
QString TApplicationUpdater::InstalledUpdater() const
{
    const QFileInfo program(GetProgramFileName());
    const QFileInfo folder(program.absolutePath());
    const QFileInfo updater(QDir(program.absolutePath()).filePath(UpdaterFileName));
    if (!ProtectedEntry(updater, FTrustedOwner) || !updater.isFile() ||
        !ProtectedEntry(folder, FTrustedOwner)) {
        Log(QStringLiteral("The updater %1 is missing or not protected; the update is not started.")
                .arg(updater.filePath()));
        return QString();
    }
    const QByteArray embedded = FileHash(ResourceFileName(UpdaterResourceId));
    // An empty hash is refused explicitly, since two empty hashes would compare as equal.
    if (embedded.isEmpty() || FileHash(updater.filePath()) != embedded) {
        Log(QStringLiteral("The updater %1 differs from the embedded copy; the update is not started.")
                .arg(updater.filePath()));
        return QString();
    }
    return updater.absoluteFilePath();
}

// Builds the command line and starts it. Process 1234 gives "--wait-pid=1234" and the file, then
// the program folder for a portable installation; an installed copy puts the updater's path in
// front and runs all of it through pkexec.
TApplicationUpdater::TStart TApplicationUpdater::StartUpdater(const QString &FileName,
                                                              bool PortableInstallation)
{
    QStringList arguments{QStringLiteral("--wait-pid=%1").arg(QCoreApplication::applicationPid()), FileName};
    if (PortableInstallation)
        arguments << WithoutSeparator(QFileInfo(GetProgramFileName()).absolutePath());

    QString program;
    if (IsPortableApplication()) {
        try {
            program = ExtractExecutableFromResource(UpdaterFileName, UpdaterResourceId);
        } catch (const Exception &e) {
            Log(e.Message());
            // NotStarted tells the caller that nothing was launched, so this program keeps
            // running.
            return NotStarted;
        }
    } else {
        const QString updater = InstalledUpdater();
        if (updater.isEmpty())
            return NotStarted;
        QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        if (pkexec.isEmpty())
            pkexec = QStringLiteral("/usr/bin/pkexec");
        // pkexec takes the program to run as its first argument, so the updater's path goes before
        // the updater's own arguments.
        arguments.prepend(updater);
        program = pkexec;
    }
    // The process is detached because it has to outlive this program, whose end it waits for.
    const bool started =
        FStarter ? FStarter(program, arguments) : QProcess::startDetached(program, arguments);
    return started ? Started : StartFailed;
}

// The application object becomes the parent and deletes the updater. Quitting is queued so that
// the download handler asking for it can return first.
TApplicationUpdater &GetApplicationUpdater()
{
    if (!ApplicationUpdater) {
        ApplicationUpdater = new TApplicationUpdater(QCoreApplication::instance());
        ApplicationUpdater->SetTerminate([] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        });
    }
    return *ApplicationUpdater;
}

// A new check goes through Reset, so it cancels downloads still running from an earlier one.
void CheckUpdates(bool ShowInfoIfNoUpdates)
{
    GetApplicationUpdater().Execute(ShowInfoIfNoUpdates);
}

// The log is read and removed before the dialog opens, so the same failures do not come up again
// at the next start. An empty log is removed without a message.
void ShowUpdaterFailures()
{
    QFile log(GetLogsFolder(false) + UpdaterLogFileName);
    if (!log.exists() || !log.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(log.readAll()).trimmed();
    log.close();
    log.remove();
    if (!text.isEmpty())
        GetApplicationUpdater().Dialogs().ShowError(rstrUpdaterFailed, text);
}
