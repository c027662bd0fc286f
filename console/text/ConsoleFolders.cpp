/*
 * Builds the console's folder and file paths; those for settings rest on a shared documents folder
 * that is asked for anew on each call, so a replaced source takes effect at once.
 */
#include "ConsoleFolders.h"

#include "Common.h"

#include <QDir>

namespace {

std::function<QString()> &DocumentsSource()
{
    static std::function<QString()> source;
    return source;
}

} // namespace

QString GetCommonDocumentsFolder()
{
    QString folder = DocumentsSource() ? DocumentsSource()() : GetPublicDocumentsFolder();
    // The size test keeps a lone "/" from being cut to an empty text.
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    return folder;
}

void SetCommonDocumentsFolderSource(std::function<QString()> Source)
{
    DocumentsSource() = std::move(Source);
}

QString GetSettingsFolder(bool Create)
{
    const QString folder = GetCommonDocumentsFolder() + QStringLiteral("/Quelmar/Halvor/");
    if (Create)
        QDir().mkpath(folder);
    return folder;
}

QString GetSettingsFileName()
{
    return GetSettingsFolder(true) + QStringLiteral("QX210Dg.Ini");
}

QString GetAppDataFolder(bool Create)
{
    return GetAppHomePath(Create);
}
