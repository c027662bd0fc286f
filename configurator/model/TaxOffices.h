#pragma once

// The built-in list of the Polish tax offices and the lookup the creator's tax office step filters it with.

#include <QList>
#include <QString>
#include <QStringList>

struct TTaxOffice {
    QString NazwaUrzedu; // name of the office
    QString KodUrzedu;   // four-digit office code
    QString Wojewodztwo; // voivodeship, lower case
    QString Miasto;
    QString Ulica;
    QString Numer;
    QString Kod; // postal code NN-NNN
};

// The 400 offices in ascending code order, as compiled into the program.
const QList<TTaxOffice> &TaxOfficesArray();

// A filter that matches every office.
extern const TTaxOffice EmptyTaxOfficeFilter;

// Empties Codes and Names and appends the code and the name of every office that matches Filter, in table
// order. An office matches when each non-empty field of the filter, trimmed and lower-cased, occurs in the
// same field of the office, lower-cased; a field of blanks only matches no office.
void GetTaxOffices(QStringList &Codes, QStringList &Names, const TTaxOffice &Filter);
