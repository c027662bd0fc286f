/*
 * Tests texts against an edit's length and digit limits and puts the same limits on the edit
 * itself.
 */
#include "DocumentLimits.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace {

// Empty text passes, even for digits. Under DigitsLimit(3) "120" passes, "1200" is too long and
// "-12" fails on its sign.
template <class TText> bool AdmitsText(const TEditLimit &Limit, const TText &Text)
{
    if (Text.size() > Limit.MaxLength)
        return false;
    return !Limit.Digits ||
           std::all_of(Text.begin(), Text.end(), [](auto C) { return C >= '0' && C <= '9'; });
}

} // namespace

bool TEditLimit::Admits(const QString &Text) const
{
    return AdmitsText(*this, Text);
}

bool TEditLimit::Admits(const QByteArray &Text) const
{
    return AdmitsText(*this, Text);
}

QString Limited(const QString &Text, const TEditLimit &Limit, const QString &Default)
{
    return Limit.Admits(Text) ? Text : Default;
}

QByteArray Limited(const QByteArray &Text, const TEditLimit &Limit, const QByteArray &Default)
{
    return Limit.Admits(Text) ? Text : Default;
}

void ApplyEditLimit(QLineEdit *Edit, const TEditLimit &Limit)
{
    Edit->setMaxLength(Limit.MaxLength);
    // The pattern also accepts an empty edit. The edit is the validator's parent and deletes it.
    if (Limit.Digits)
        Edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,%1}").arg(Limit.MaxLength)), Edit));
}
