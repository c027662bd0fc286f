#pragma once

// The program's language. Halvor2 is written in Polish; switching to English rewrites, in place, every
// registered message variable and the texts of the main window's controls from a dictionary of Polish/English
// pairs, the file "DICT.TXT" (written out of the program's resource "DICT_TXT" where it is missing).
//
// The dictionary file: groups of three lines, CR LF, Windows-1250 unless a byte-order mark says UTF-8 or
// UTF-16; line 3k is `PLK: "<Polish>"`, line 3k+1 `ENU: "<English>"`, line 3k+2 empty. "<CRLF>" in a text
// stands for a line break, "<NBSP>" for a no-break space.

#include "Common.Exception.h"
#include "Common.Messages.h"

#include <QStringList>
#include <functional>

class QObject;
class QWidget;

enum TLanguage { Polish = 0, English = 1 };

// A malformed dictionary line; the message names the file and the zero-based index of the line.
HALVOR_DECLARE_EXCEPTION(EInvalidDictionaryLine, Exception);

class TTranslator {
public:
    TTranslator() = default;

    // The language the program's texts are in now; the setter only records it.
    TLanguage Language() const { return FLanguage; }
    void SetLanguage(TLanguage Value) { FLanguage = Value; }

    // The dictionary file name as last loaded (not expanded); empty while none is loaded.
    QString Dictionary() const { return FDictionary; }
    // When the name differs from the current one: writes the program's dictionary to that file unless it
    // exists, then loads it. A name equal to the current one does nothing. A malformed file raises
    // EInvalidDictionaryLine and leaves no pairs and no name, so the next call reads the file again.
    void SetDictionary(const QString &FileName);

    // The pairs in file order: entry i of PLK is the Polish and entry i of ENU the English text of pair i.
    const QStringList &PLK() const { return FPLK; }
    const QStringList &ENU() const { return FENU; }

    // The text in the current language: in Polish the English list is searched, in English the Polish one,
    // exactly and from the first entry; the text of the first hit's pair, or the text itself without one.
    QString Translated(const QString &Text) const;
    // Translates the program texts of a widget and of all widgets inside it, depth first. Texts that hold
    // the user's data are never touched: the contents of edits and memos, and the values of rows marked
    // with SetHoldsUserData.
    void TranslateObject(QObject *Object) const;
    // Rewrites every registered message variable with its translation.
    void TranslateGlobalUnitStrings() const;

private:
    void LoadDictionary(const QString &FileName);

    QStringList FPLK;
    QStringList FENU;
    TLanguage FLanguage = Polish;
    QString FDictionary;
};

// Every text that TranslateObject would pass through the dictionary, in walk order (for checks of the
// dictionary against the program's forms).
QStringList ControlTexts(QObject *Object);

// The one translator of the process.
TTranslator &Translator();

// The language the program's texts are in now.
TLanguage GetLanguage();
// Switches the program to the language; nothing when it is the current one. The dictionary is the storage
// folder's "DICT.TXT" (GetDictionaryFileName); a malformed one raises EInvalidDictionaryLine before the
// language changes, so the program stays in the language it had.
void SetLanguage(TLanguage Language);
// Rewrites the message variables, then the texts of every control inside the main form.
void TranslateApplication(QWidget *MainForm);

// Where the dictionary is written and read: the storage folder (writable in both modes) + "DICT.TXT".
QString GetDictionaryFileName();
// The start-up load of the dictionary (written out where missing). A failure is kept, not raised, and handed
// out once by TakeStartupDictionaryError, for the dialog panel; the program goes on in Polish.
void LoadStartupDictionary();
QString TakeStartupDictionaryError();

// Marks a control whose value text holds the user's data (the service company's rows), so the translator
// leaves it as it is.
void SetHoldsUserData(QWidget *Control, bool Value = true);
bool HoldsUserData(const QWidget *Control);

// The registry of message variables: every registered variable of the program, built on first use from the
// link, model and shell libraries' registration functions, then from those added with
// AddMessageRegistration (libraries above the shell register theirs at start-up).
using TMessageRegistration = void (*)(TMessageVariables &Messages);
const TMessageVariables &RegisteredMessages();
void AddMessageRegistration(TMessageRegistration Registration);

// Maps a Polish parameter text to its English form through the dictionary (empty without a pair); given to
// the parameter table so that parameter files saved in either language load.
QString ParameterTextInOtherLanguage(const QString &Polish);
