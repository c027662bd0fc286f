/*
 * Holds the Polish default texts of four printer status flags in non-const globals, so they can be
 * replaced at run time.
 */
#include "FiscalPrinter.ENQStatus.Reader.h"

QString rstrPrinterIsFiscal = QStringLiteral("DRUKARKA JEST FISKALNA");
QString rstrLastCommandOK = QStringLiteral("OSTATNI ROZKAZ WYKONANY OK");
QString rstrReceiptIsOpen = QStringLiteral("TRANSAKCJA JEST OTWARTA");
QString rstrLastReceiptOK = QStringLiteral("OSTATNIA TRANSAKCJA WYKONANA OK");
