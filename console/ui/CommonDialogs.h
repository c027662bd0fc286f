#pragma once

// The console's three message boxes with fixed captions, through the console's message-box interface.

#include <QString>

namespace console {

extern QString rstrDialogInformation;
extern QString rstrDialogError;
extern QString rstrDialogConfirm;

class TDialog {
public:
    // "Informacja", information icon, OK.
    static void ShowInfo(const QString &Text);
    // "Błąd", warning icon, OK.
    static void ShowError(const QString &Text);
    // "Potwierdź", question icon, Yes and No with Yes or No as the default; true when Yes was chosen.
    static bool Confirm(const QString &Text, bool DefaultYes);
};

} // namespace console
