#pragma once

// The creator's save and load dialogs, through a chooser that tests replace.

#include <QString>
#include <functional>

extern QString rstrSaveCreatorDataTitle;
extern QString rstrLoadCreatorDataTitle;
extern QString rstrCreatorDataFilter;

struct TCreatorFileDialog {
    bool Save = false;
    QString Title;
    // In the "caption|patterns|caption|patterns" form; QtFileDialogFilter turns it into Qt's.
    QString Filter;
    QString DefaultSuffix;
    QString InitialFolder;
    QString FileName;
};

// Returns the chosen file, or an empty text when the dialog was cancelled.
using TCreatorFileChooser = std::function<QString(const TCreatorFileDialog &Dialog)>;
// Replaces the platform's dialogs (tests); an empty chooser brings them back.
void SetCreatorFileChooser(TCreatorFileChooser Chooser);

// "A|a|B|b" becomes "A (a);;B (b)"; a caption that already ends in its patterns stays as written; patterns
// separated by ";" are separated by blanks, as Qt splits them at blanks.
QString QtFileDialogFilter(const QString &Filter);

// Any dialog, through the chooser when one is set.
QString ChooseCreatorFile(const TCreatorFileDialog &Dialog);
// The save dialog (asks before overwriting; the folder must exist) and the load dialog (the file must exist).
QString ChooseCreatorSaveFile(const QString &InitialFolder, const QString &ProposedName);
QString ChooseCreatorLoadFile(const QString &InitialFolder);
