#pragma once

// What the document editors' limited edits take, in one place: the edits get their limits from here, and the
// document files hold their values to the same limits when they are read, so a loaded value is always one
// that typing could have left in the edit. A value outside its edit's limit reads as the field's
// unconvertible value, its default, and the edit shows that default.

#include <QByteArray>
#include <QString>

class QLineEdit;

struct TEditLimit {
    // A line edit's own limit unless a smaller one is set.
    int MaxLength = 32767;
    // The digits 0 to 9 only: no sign, no blank, no separator.
    bool Digits = false;

    bool Admits(const QString &Text) const;
    // A document's 8-bit text: one character per byte.
    bool Admits(const QByteArray &Text) const;
};

// An edit without a limit of its own.
inline constexpr TEditLimit PlainEditLimit{};
// An edit of up to Count digits.
constexpr TEditLimit DigitsLimit(int Count)
{
    return {Count, true};
}

// Text where the edit admits it, else Default.
QString Limited(const QString &Text, const TEditLimit &Limit, const QString &Default);
QByteArray Limited(const QByteArray &Text, const TEditLimit &Limit, const QByteArray &Default);

// Gives an edit the limit: its maximum length, and for digits the validator that lets only digits through.
void ApplyEditLimit(QLineEdit *Edit, const TEditLimit &Limit);

// ---- the limited edits of the editors ----

// The receipt's and the invoice's "Ilość kopii": up to 3 digits.
inline constexpr TEditLimit ReceiptCopiesLimit = DigitsLimit(3);
// The pharmacy receipt's "Ilość kopii": at most 2 characters.
inline constexpr TEditLimit PharmCopiesLimit{2, false};

// The random receipt generator's edits.
inline constexpr TEditLimit GeneratorRangeBeginLimit = DigitsLimit(5);  // SecBegEd
inline constexpr TEditLimit GeneratorRangeEndLimit = DigitsLimit(4);    // SecEndEd
inline constexpr TEditLimit GeneratorItemsLimit = DigitsLimit(4);       // ItemsEd
inline constexpr TEditLimit GeneratorLinesLimit = DigitsLimit(3);       // LinesEd
inline constexpr TEditLimit GeneratorQuantityLimit = DigitsLimit(3);    // QuantityEd
inline constexpr TEditLimit GeneratorReceiptsLimit{5, false};           // ReceiptsEd
inline constexpr TEditLimit GeneratorFrequencyLimit = DigitsLimit(4);   // FrequencyEd, seconds
inline constexpr TEditLimit GeneratorReportCountLimit = DigitsLimit(4); // ReceiptCountEd
inline constexpr TEditLimit GeneratorNameLengthLimit = DigitsLimit(4);  // RandomNameMin/MaxLengthEd
