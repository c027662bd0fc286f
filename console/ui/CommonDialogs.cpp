/*
 * Shows the console's standard boxes by filling a request for the shared MessageBoxes interface.
 * The captions are stored in Polish and translated at each call, so a box follows the language in
 * force when it opens.
 */
#include "CommonDialogs.h"

#include "MessageBoxes.h"
#include "Translation.h"

namespace console {

QString rstrDialogInformation = QStringLiteral("Informacja");
QString rstrDialogError = QStringLiteral("Błąd");
QString rstrDialogConfirm = QStringLiteral("Potwierdź");

void TDialog::ShowInfo(const QString &Text)
{
    MessageBoxes().Show(
        {TMessageKind::Information, TranslateText(rstrDialogInformation), Text, {TMessageButton::OK}});
}

void TDialog::ShowError(const QString &Text)
{
    MessageBoxes().Show({TMessageKind::Warning, TranslateText(rstrDialogError), Text, {TMessageButton::OK}});
}

bool TDialog::Confirm(const QString &Text, bool DefaultYes)
{
    const TMessageButton chosen =
        MessageBoxes().Show({TMessageKind::Question,
                             TranslateText(rstrDialogConfirm),
                             Text,
                             {TMessageButton::Yes, TMessageButton::No},
                             DefaultYes ? TMessageButton::Yes : TMessageButton::No});
    // Any answer other than Yes counts as a refusal, whatever button was the default.
    return chosen == TMessageButton::Yes;
}

} // namespace console
