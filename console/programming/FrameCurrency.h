#pragma once

// The device's currencies: the exchange rate of a foreign currency programmed and read back, the change of
// the base currency at a given moment, and how the device prints the conversion of totals.

#include "FrameDescription.h"

extern const console::FrameSpec TExchangeRateFrameSpec;
extern const console::FrameSpec TReadExchangeRateFrameSpec;
extern const console::FrameSpec TCurrencyChangeFrameSpec;
extern const console::FrameSpec TCurrencyExchangeRatePrintModeFrameSpec;

extern QString rstrInvalidExchangeRateValue; // "%s": the rate as typed
extern QString rstrInvalidExchangeRate;

namespace console {

// A rate that is no number stops the send; the rate edit gets the focus.
class EInvalidExchangeRate : public EFrameInputError {
public:
    explicit EInvalidExchangeRate(const QString &Message)
        : EFrameInputError(Message, QStringLiteral("ExchangeRate"))
    {
    }
};

// A rate as typed: digits with at most one decimal separator ("." or ","), finite; false for anything else
// (a sign, an exponent, "nan", "inf", a group separator).
bool ReadExchangeRate(const QByteArray &Text, double &Value);

} // namespace console
