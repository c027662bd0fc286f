#pragma once

// The receipt document file (".par"): INI text in Windows-1250 through the console's INI class, with the
// document's bytes as they are (an editor laid out for the Macedonian version keeps Windows-1251 bytes).

#include "ReceiptDocument.h"

#include <QString>

class TIniFile;

// The key of a grid cell in a document file: the row number followed directly by the column number.
QString DocumentCellKey(int Row, int Col);
// A grid cell as the file holds it; empty where the key is missing or holds just the mark "\u00A8" that
// tells a missing key.
QByteArray ReadDocumentCell(const TIniFile &Ini, const QString &Section, int Row, int Col);

// Writes the document in the file's key order; PrinterVersion is the link's device version.
void SaveReceiptDocument(const QString &FileName, const TReceiptDocument &Doc, const TReceiptContext &Ctx);

struct TLoadedReceipt {
    int PrinterVersion = 0; // the version the file names (or the current one), for the link to switch to
    QByteArray TotalText;   // what "Podlicz" showed while loading
};
// Reads the file over Doc, whose current values are the defaults of the metadata keys; Ctx holds the current
// device version, the default of the file's (and what a version other than 0 or 1 reads as). An edit's value
// that typing could not have left in the edit (too long, the copy count not up to 3 digits) reads as the
// edit's default.
TLoadedReceipt LoadReceiptDocument(const QString &FileName, TReceiptDocument &Doc, TReceiptContext Ctx);
