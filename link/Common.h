#pragma once

#include "Common.Exception.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <nlohmann/json.hpp>

// Words for yes and no on the pages and in the creator.
extern QString rstrYES;
extern QString rstrNO;
// Body of the e-mail that carries a packed log, and the notice shown when the mail client cannot be driven
// ("%s" is the folder of the attachment).
extern QString rstrCheckAttachement;
extern QString rstrHowToSendFile;

extern QString rstrResourceNotFound;
extern QString rstrFileCreateError;
extern QString rstrFileOpenError;

// A function the connected device kind does not support yet.
HALVOR_DECLARE_EXCEPTION(ENotImplementedYet, Exception);
// An embedded resource that the program lacks.
HALVOR_DECLARE_EXCEPTION(EResNotFound, Exception);
// A file that cannot be created or written.
HALVOR_DECLARE_EXCEPTION(EFCreateError, Exception);
// A file that cannot be opened for reading.
HALVOR_DECLARE_EXCEPTION(EFOpenError, Exception);

// ---- Where the program lives ----
// The roots below come from the platform; a test points them into a temporary folder. An empty text gives the
// platform's answer back.
// The program file (the running executable).
void SetProgramFileName(const QString &fileName);
QString GetProgramFileName();
// The per-user data location, in place of the system's public documents folder.
void SetPublicDocumentsFolder(const QString &folder);
QString GetPublicDocumentsFolder();

// Every folder returned below ends with the platform's separator. Folders that cannot be created are not
// reported: the path comes back all the same and the failure shows when a file is written there.

// True when the user may write the folder: its permission bits grant the running user (as owner, group member
// or other) write access and the file system takes writes. The administrator's power to write anywhere does
// not count, so a read-only install folder stays read-only for root too. A folder that does not exist is not
// writable.
bool FolderIsWritable(const QString &Folder);
// True when the program's folder is writable by the user (a copy the user put somewhere); an installed
// program lives in a folder the user cannot write, in place of the system's "Program Files" folder.
bool IsPortableApplication();
// The public documents folder, "Quelmar" and the program file's name without extension.
QString GetAppHomePath(bool CreateIt);
// The program file's name with ".ini": beside the program when portable, else in the home folder (created).
QString GetAppIniFileName();
// The program's own folder when portable, else the home folder (created).
QString GetStorageFolder(bool ForceIfNotExists);
// The storage folder followed by "Logi", "Parametry", "Fiskalizacje" or "Demo".
QString GetLogsFolder(bool ForceIfNotExists);
QString GetParametersFolder(bool ForceIfNotExists);
QString GetFiscalizationDataFolder(bool ForceIfNotExists);
QString GetTrainingDataFolder(bool ForceIfNotExists);
// The home folder followed by "Downloaded", also when portable.
QString GetDownloadedFolder(bool ForceIfNotExists);

// ---- Version ----
// The program's version followed by its bitness, e.g. "2.0.0.0 (64bit)"; an empty text for any other file,
// which carries no version information of ours. An empty FileName means the program file.
QString GetAppVersion(const QString &FileName = QString());
// The modification time of the file (an empty FileName means the program file) as "YYYY-MM-DD HH:NN" in
// local time; an empty text when it cannot be read.
QString GetAppReleaseDate(const QString &FileName = QString());

// ---- Small helpers ----
// Steps a numeric text of a spin field by one, wrapping inside ValueMin..ValueMax and padding with "0" to the
// width of ValueMax; a text that is not a decimal integer comes back unchanged.
QString IncrementedValue(const QString &ValueText, qint32 ValueMin, qint32 ValueMax);
QString DecrementedValue(const QString &ValueText, qint32 ValueMin, qint32 ValueMax);
// The date "DD.MM.YYYY" spells (a final "." is accepted), else Default.
QDate GetDate(const QString &DateText, const QDate &Default);

// Creates (or replaces) the zip archive CompressedFileName holding the one file, DEFLATE-compressed, under
// its name without folder. Raises EFOpenError or EFCreateError; an old archive stays intact on failure.
void CompressFile(const QString &UncompressedFileName, const QString &CompressedFileName);

// Embedded resources are named by their id under the resource root (":/" unless a test sets another folder).
void SetResourceRoot(const QString &root);
// The file name under which the resource is read.
QString ResourceFileName(const QString &ResourceId);
// When no file FileName exists, writes the resource into it; an existing file stays as it is. Raises
// EResNotFound or EFCreateError.
void ExtractFileFromResourceIfNeeded(const QString &FileName, const QString &ResourceId);
// Writes an embedded program under the bare name FileName into the program folder when that is writable, else
// into the home folder, unless a file there already equals the resource (compared by hash). The result is the
// full name of the checked copy, made executable; only that copy may be started. Raises EResNotFound or
// EFCreateError.
QString ExtractExecutableFromResource(const QString &FileName, const QString &ResourceId);

// CRC-32 of IEEE 802.3 (as in zip and PNG) of the file's bytes; 0 when the file cannot be opened.
quint32 FileCRC32(const QString &FileName);

// ---- Mail ----
// Prepares a message in the desktop mail client through its automation interface. There is no such client
// here, so the answer is always false.
bool OutlookSent(const QStringList &ToList, const QStringList &CCList, const QStringList &BCCList,
                 const QString &Subject, const QString &Body, const QStringList &Attachments);
// Tries the mail client; failing that, opens the folder of the first attachment in the file manager, starts a
// new message through the system's "mailto:" handler (subject and body percent-encoded), tells the user to
// drag the file into it and answers false. MailTo is accepted and not used: the user fills in the recipient.
bool EMailSent(const QString &Subject, const QString &Body, const QString &MailTo,
               const QStringList &Attachments);

// A plain message box of the framework.
class TDialog {
public:
    // Shows Info and returns when the box is closed.
    static void ShowInfo(const QString &Info);
    // Replaces the message box (tests record the text instead); an empty hook restores the box.
    static void SetShowInfoHook(std::function<void(const QString &)> hook);
};

// ---- JSON lookup ----
// The first object-valued member named Path, searched depth first through nested objects (not arrays); null
// when absent. Names are compared exactly.
template <class Json> const Json *GetJSONObject(const Json &JSONObject, const std::string &Path)
{
    if (!JSONObject.is_object())
        return nullptr;
    for (auto it = JSONObject.begin(); it != JSONObject.end(); ++it) {
        if (!it.value().is_object())
            continue;
        if (it.key() == Path)
            return &it.value();
        if (const Json *found = GetJSONObject(it.value(), Path))
            return found;
    }
    return nullptr;
}

// The first array-valued member named Path, searched depth first through nested objects and arrays, in
// document order; null when absent. JSONValue may be an object or an array.
template <class Json> const Json *GetJSONArray(const Json &JSONValue, const std::string &Path)
{
    if (JSONValue.is_object()) {
        for (auto it = JSONValue.begin(); it != JSONValue.end(); ++it) {
            if (it.value().is_array() && it.key() == Path)
                return &it.value();
            if (it.value().is_array() || it.value().is_object())
                if (const Json *found = GetJSONArray(it.value(), Path))
                    return found;
        }
    } else if (JSONValue.is_array()) {
        for (const Json &element : JSONValue)
            if (element.is_array() || element.is_object())
                if (const Json *found = GetJSONArray(element, Path))
                    return found;
    }
    return nullptr;
}
