#pragma once

// The application settings kept in the application INI file, section "Settings": colour theme, language,
// main window state and the update check at start-up.

#include "Common.IniFile.h"
#include "QLM.Consts.h"
#include "Translation.h"

enum TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

class TApplicationSettings : public TIniFile {
public:
    // Opens the INI file, sets the defaults (bright theme, Polish, normal window, update check on) and loads.
    explicit TApplicationSettings(const QString &FileName);
    // Saves, then closes the file.
    ~TApplicationSettings() override;

    // Reads the four keys, each with the current value as default; values are taken as they come.
    void Load();
    // Writes Theme, Language, WindowState and CheckUpdates in this order.
    void Save();

    TQLMColorTheme Theme() const { return FTheme; }
    void SetTheme(TQLMColorTheme Value) { FTheme = Value; }
    TLanguage Language() const { return FLanguage; }
    void SetLanguage(TLanguage Value) { FLanguage = Value; }
    bool CheckUpdates() const { return FCheckUpdates; }
    void SetCheckUpdates(bool Value) { FCheckUpdates = Value; }
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value) { FWindowState = Value; }

private:
    TQLMColorTheme FTheme = QLMBright;
    TLanguage FLanguage = Polish;
    bool FCheckUpdates = true;
    TWindowState FWindowState = wsNormal;
};

// The process-wide settings; the program block creates them before any window and frees them at the end.
extern TApplicationSettings *ApplicationSettings;

// Applies the theme held in the settings to every top-level window, in the order the application lists them.
void SetApplicationTheme(TQLMColorTheme Theme);
// When the language differs from the current one: stores and saves it, then switches the program.
void SetApplicationLanguage(TLanguage Language);
