#pragma once

// Where the console keeps its settings file and its per-user data, and how frame controls are written to an
// INI section and read back under keys made of their object names. Grid files (one INI file per grid) are
// TBasicFrame::SaveGridToFile and LoadGridFromFile.

#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QTextEdit;
class QWidget;
class TCheckListBox;
class TDateTimeSelector;
class TIniFile;
class TStringGrid;

// ---- folders ----

// The machine's shared documents folder without a trailing separator; empty when the platform gives none.
QString GetCommonDocumentsFolder();
// Tests replace the platform's answer (an empty text stands for a failure); nullptr restores it.
void SetCommonDocumentsFolderSource(std::function<QString()> Source);
// The shared documents folder followed by "/Quelmar/Halvor/"; with Create every missing folder is made.
QString GetSettingsFolder(bool Create);
// The settings folder (created) followed by "QX210Dg.Ini".
QString GetSettingsFileName();
// The per-user data folder of the program: the documents root, "Quelmar/" and the program's base name.
QString GetAppDataFolder(bool Create);

// ---- the date-and-time form of the settings files ----

// The local short date with a four-digit year, then a blank and "HH:mm:ss" unless the time is midnight.
QString DateTimeToIniText(double Value);
// Reads that form, "yyyy-MM-dd" and "dd.MM.yyyy" (each with an optional time); false for anything else.
bool IniTextToDateTime(const QString &Text, double &Value);

// ---- control persistence ----
// Each writer saves the file once; none erases anything. A reader keeps the control's value where the file
// has no key, and an edit keeps its value where the file holds one that typing could not leave in it (too
// long, or refused by the edit's validator).

void WriteTextToIni(TIniFile &Ini, const QString &Section, const QWidget *Control);
void ReadTextFromIni(const TIniFile &Ini, const QString &Section, QWidget *Control);
void WriteMemoToIni(TIniFile &Ini, const QString &Section, const QPlainTextEdit *Memo);
void ReadMemoFromIni(const TIniFile &Ini, const QString &Section, QPlainTextEdit *Memo);
void WriteRichEditToIni(TIniFile &Ini, const QString &Section, const QTextEdit *Edit);
void ReadRichEditFromIni(const TIniFile &Ini, const QString &Section, QTextEdit *Edit);
void WriteCheckListToIni(TIniFile &Ini, const QString &Section, const TCheckListBox *List);
void ReadCheckListFromIni(const TIniFile &Ini, const QString &Section, TCheckListBox *List);
void WriteCheckBoxToIni(TIniFile &Ini, const QString &Section, const QCheckBox *Box);
void ReadCheckBoxFromIni(const TIniFile &Ini, const QString &Section, QCheckBox *Box);
void WriteComboToIni(TIniFile &Ini, const QString &Section, const QComboBox *Combo);
void ReadComboFromIni(const TIniFile &Ini, const QString &Section, QComboBox *Combo);
void WriteDateTimeToIni(TIniFile &Ini, const QString &Section, const TDateTimeSelector *Selector);
void ReadDateTimeFromIni(const TIniFile &Ini, const QString &Section, TDateTimeSelector *Selector);
void WriteGridToIni(TIniFile &Ini, const QString &Section, const TStringGrid *Grid);
void ReadGridFromIni(const TIniFile &Ini, const QString &Section, TStringGrid *Grid);
