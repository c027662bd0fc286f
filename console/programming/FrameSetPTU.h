#pragma once

// Programming the device's tax rates (A to G) with "$p", or with "1$p" and a date when the change needs no
// confirmation on the device's keyboard. The packet's form follows the protocol generation and the command
// variant; a rate that is neither special nor a number from 0 to below 100 stops the send.

#include "Common.Exception.h"
#include "FrameDescription.h"

HALVOR_DECLARE_EXCEPTION(EInvalidTaxRate, Exception);
extern QString rstrInvalidTaxRate;

extern const console::FrameSpec TSetPTUFrameSpec;

// A rate as the packet carries it: exempt and unused as the protocol's special values, any other rate
// trimmed with "," or the local mark sent as ".".
QByteArray SetPTURateField(const QByteArray &Rate, bool Version4);
// Raises EInvalidTaxRate unless the rate is special or a number from 0 to below 100.
void CheckTaxRate(const QByteArray &Rate);
