#include "Frame.Settings.h"

#include "QLM.Controls.h"

#include <QApplication>
#include <QWidget>

TApplicationSettings *ApplicationSettings = nullptr;

namespace {
const QString SettingsSection = QStringLiteral("Settings");
}

TApplicationSettings::TApplicationSettings(const QString &FileName) : TIniFile(FileName)
{
    Load();
}

TApplicationSettings::~TApplicationSettings()
{
    try {
        Save();
    } catch (const Exception &) {
        // A settings file that cannot be written at the end of the run loses the window state only.
    }
}

void TApplicationSettings::Load()
{
    FTheme = static_cast<TQLMColorTheme>(
        ReadInteger(SettingsSection, QStringLiteral("Theme"), static_cast<int>(FTheme)));
    FLanguage = static_cast<TLanguage>(ReadInteger(SettingsSection, QStringLiteral("Language"), FLanguage));
    FWindowState =
        static_cast<TWindowState>(ReadInteger(SettingsSection, QStringLiteral("WindowState"), FWindowState));
    FCheckUpdates = ReadBool(SettingsSection, QStringLiteral("CheckUpdates"), FCheckUpdates);
}

void TApplicationSettings::Save()
{
    BeginUpdate();
    try {
        WriteInteger(SettingsSection, QStringLiteral("Theme"), static_cast<int>(FTheme));
        WriteInteger(SettingsSection, QStringLiteral("Language"), FLanguage);
        WriteInteger(SettingsSection, QStringLiteral("WindowState"), FWindowState);
        WriteBool(SettingsSection, QStringLiteral("CheckUpdates"), FCheckUpdates);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void SetApplicationTheme(TQLMColorTheme Theme)
{
    const TQLMColorTheme theme = ApplicationSettings ? ApplicationSettings->Theme() : Theme;
    for (QWidget *window : QApplication::topLevelWidgets())
        ChangeTheme(window, theme);
}

void SetApplicationLanguage(TLanguage Language)
{
    if (Language == GetLanguage())
        return;
    if (ApplicationSettings) {
        ApplicationSettings->SetLanguage(Language);
        ApplicationSettings->Save();
        SetLanguage(ApplicationSettings->Language());
    } else {
        SetLanguage(Language);
    }
}
