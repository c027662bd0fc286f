#include "EditAdmits.h"

#include <QLineEdit>
#include <QValidator>

bool EditAdmits(const QLineEdit *Edit, const QString &Text)
{
    if (Text.size() > Edit->maxLength())
        return false;
    const QValidator *validator = Edit->validator();
    if (!validator)
        return true;
    // Typing keeps an intermediate text too (an empty edit, a number begun); only a refused one cannot stand.
    QString text = Text;
    int position = int(text.size());
    return validator->validate(text, position) != QValidator::Invalid;
}

bool SetAdmittedText(QLineEdit *Edit, const QString &Text)
{
    if (!EditAdmits(Edit, Text))
        return false;
    Edit->setText(Text);
    return true;
}
