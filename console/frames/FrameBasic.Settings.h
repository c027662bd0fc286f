#pragma once

// How frame controls are written to an INI section and read back under keys made of their object names.
// Grid files (one INI file per grid) are TBasicFrame::SaveGridToFile and LoadGridFromFile; where the settings
// file lives is ConsoleFolders.h.

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QTextEdit;
class QWidget;
class TCheckListBox;
class TDateTimeSelector;
class TIniFile;
class TStringGrid;

// ---- the date-and-time form of the settings files ----

// The local short date with a four-digit year, then a blank and "HH:mm:ss" unless the time is midnight.
QString DateTimeToIniText(double Value);
// Reads that form, "yyyy-MM-dd" and "dd.MM.yyyy" (each with an optional time); false for anything else.
bool IniTextToDateTime(const QString &Text, double &Value);

// ---- counts read from a file ----

// How many indexed items of Section to read where the file says Count: no further than the last index below
// Count for which the section holds a key Prefix<index> (for any of Prefixes), and never more than Limit. A
// gap before that index is read as the reader's defaults, as before; a count edited by hand far beyond the
// items costs nothing. Promised is set when Count was larger than what is read.
int PresentIndexedCount(const TIniFile &Ini, const QString &Section, const QStringList &Prefixes,
                        qint64 Count, int Limit, bool *Promised = nullptr);
// The message for a count that promised more items than the file holds.
QString CountPromisedMoreText(const QString &FileName, const QString &Key, qint64 Count, int Read);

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
