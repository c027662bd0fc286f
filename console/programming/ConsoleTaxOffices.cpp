/*
 * Selects tax offices by substring and turns each hit into one display entry, from which the code
 * and the name are later cut by position alone. Building and cutting rely on the same entry
 * layout, so they have to change together.
 */
#include "ConsoleTaxOffices.h"

#include "Common.Conversions.h"

#include <array>

namespace console {

namespace {

QString LowerAToZ(const QString &Text)
{
    QString out = Text;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

std::array<const QString *, 7> Fields(const TTaxOffice &Office)
{
    // Filter and office are listed in the same order, so index i means the same field in both.
    return {&Office.NazwaUrzedu, &Office.KodUrzedu, &Office.Wojewodztwo, &Office.Miasto,
            &Office.Ulica,       &Office.Numer,     &Office.Kod};
}

} // namespace

bool TaxOfficeMatches(const TTaxOffice &Office, const TTaxOffice &Filter)
{
    const auto office = Fields(Office);
    const auto filter = Fields(Filter);
    for (size_t i = 0; i < filter.size(); ++i) {
        if (filter[i]->isEmpty())
            continue;
        const QString wanted = LowerAToZ(filter[i]->trimmed());
        // Every string contains the empty text, so the isEmpty test is what rejects a filter of
        // blanks.
        if (wanted.isEmpty() || !LowerAToZ(*office[i]).contains(wanted))
            return false;
    }
    return true;
}

void GetTaxOffices(QByteArrayList &List, const TTaxOffice &Filter)
{
    List.clear();
    for (const TTaxOffice &office : TaxOfficesArray())
        if (TaxOfficeMatches(office, Filter))
            List.append(TConverter::StrToAnsi(office.NazwaUrzedu + QStringLiteral(" [") + office.KodUrzedu +
                                              QStringLiteral("]")));
}

QByteArray TaxOfficeEntryCode(const QByteArray &Entry)
{
    const qsizetype end = Entry.lastIndexOf(']');
    return end >= 4 ? Entry.mid(end - 4, 4) : QByteArray();
}

QByteArray TaxOfficeEntryName(const QByteArray &Entry)
{
    // Seven is " [", a four-character code and "]": "AB [0202]" gives "AB".
    return Entry.size() > 7 ? Entry.left(Entry.size() - 7) : QByteArray();
}

} // namespace console
