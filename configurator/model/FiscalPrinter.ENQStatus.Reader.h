#pragma once

#include <QString>

// Texts of the four flags of the ENQ status byte, rewritten by the translator.
extern QString rstrPrinterIsFiscal;
extern QString rstrLastCommandOK;
extern QString rstrReceiptIsOpen;
extern QString rstrLastReceiptOK;
