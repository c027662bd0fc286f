#pragma once

#include <QString>

// Where a request shows a warning that does not stop it (the dialog panel of the main window implements it).
class TWarningDialog {
public:
    virtual ~TWarningDialog() = default;
    virtual void ShowWarning(const QString &Message) = 0;
};
