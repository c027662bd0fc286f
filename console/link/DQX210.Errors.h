#pragma once

// The console's device error table: a code the device reports to its Polish description.

#include "FiscalPrinter.ErrorList.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

// The general table: the codes and texts of the link's table, with the console's own text for 1526.
const std::vector<TErrorData> &GeneralErrors();
// Errors of pharmacy printers, in the device documentation's order (41 stands twice).
constexpr int PHARMACY_ERRORS_COUNT = 37;
extern const std::array<TErrorData, PHARMACY_ERRORS_COUNT> PharmacyErrors;

// 0 gives an empty text; else the first row with the code, the general table before the pharmacy one,
// through the caption translation; an unknown code gives rstrUnknownDeviceError with the code.
QString ErrorCodeToText(int Code);
// "Komenda: ...\r\nKod błędu: ...\r\nOpis błędu: ..." in a plain message box.
void ShowDeviceError(const QByteArray &Command, int Code);
// The text ShowDeviceError shows.
QString DeviceErrorMessage(const QByteArray &Command, int Code);

extern QString rstrUnknownDeviceError;
extern QString rstrDeviceErrorMessage;
extern QString rstrConsoleStdError1526;
