#pragma once

// The console's query over the built-in table of tax offices: the display entries of the offices that match a
// filter, "name [code]" in Windows-1250. Its matching lower-cases only the letters A to Z (a filter with
// "ł" does not find "Łódź"), unlike the configurator's lookup, which folds the Polish letters too.

#include "TaxOffices.h"

#include <QByteArrayList>

namespace console {

// True when every non-empty field of Filter, trimmed and lower-cased, occurs in the same field of Office,
// lower-cased; a field of blanks trims to an empty text, which no field holds.
bool TaxOfficeMatches(const TTaxOffice &Office, const TTaxOffice &Filter);

// Empties List and appends, in table order, NazwaUrzedu " [" KodUrzedu "]" of every matching office.
void GetTaxOffices(QByteArrayList &List, const TTaxOffice &Filter);

// The code of a display entry: the four characters before its final "]"; the name: the entry without its
// last seven characters.
QByteArray TaxOfficeEntryCode(const QByteArray &Entry);
QByteArray TaxOfficeEntryName(const QByteArray &Entry);

} // namespace console
