#pragma once

// The console's device error table: a code the device reports to its Polish description.

#include "FiscalPrinter.ErrorList.h"
#include "FrameBasic.h"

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

// The page listing both tables, code and description: the general table in rows 1 to 254, a caption in
// row 256 and the pharmacy table below it. It sends nothing.
class TErrorListFrame : public TBasicFrame {
    Q_OBJECT
public:
    explicit TErrorListFrame(QWidget *Parent = nullptr);

    TStringGrid *ErrorList;

    // The header in the grid's fixed (button) colour, odd rows in the alternate base colour, even ones in
    // the base colour.
    QColor CellBackground(int Row) const;
    // The code column 50 pixels wide, the text column the rest of the client width.
    void FrameResize();

protected:
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

extern QString rstrErrorListTitle;
extern QString rstrErrorListCode;
extern QString rstrErrorListText;
extern QString rstrPharmacyErrorsCaption;
extern QString rstrUnknownDeviceError;
extern QString rstrDeviceErrorMessage;
extern QString rstrConsoleStdError1526;
