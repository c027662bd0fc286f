#pragma once

#include "Common.Exception.h"
#include "FiscalPrinter.Fiscalization.Data.h"

#include <QByteArray>
#include <QString>

#include <functional>

extern QString rstrInvalidFiscalizationMode;
extern QString rstrInvalidDeviceCategory;
extern QString rstrUndefinedUseType;
extern QString rstrUndefinedOwnershipType;
extern QString rstrUndefinedNumberingType;

// Raised while the packet is built, before anything is sent.
HALVOR_DECLARE_EXCEPTION(EInvalidFiscalizationMode, Exception);
HALVOR_DECLARE_EXCEPTION(EInvalidDeviceCategory, Exception);
HALVOR_DECLARE_EXCEPTION(EUndefinedUseType, Exception);
HALVOR_DECLARE_EXCEPTION(EUndefinedOwnershipType, Exception);
HALVOR_DECLARE_EXCEPTION(EUndefinedNumberingType, Exception);

// Program text to bytes in the device code page.
using TDeviceTextEncoder = std::function<QByteArray(const QString &)>;

// The fiscalization packet: mode;category;use;ownership;numbering "@f", then the taxpayer NIP, the tax office
// code and name, the service name, the serviceman's name and identifier, the file number (empty for a first
// fiscalization) and the service NIP, each followed by CR. Texts go through ToDevice except the NIP and the
// office code; the identifier sends its first "Ł" as UTF-8 unless the model is a DUNLIN or a CURLEW.
QByteArray GetFiscalizationPacket(const TFiscalizationData &Data, const TDeviceTextEncoder &ToDevice);

// The digits of the selected tax office text from its first digit up to the first non-digit after it.
QString TaxOfficeCode(const QString &SelectedTaxOffice);
// The selected tax office text after its first "]" (all of it without one), trimmed.
QString TaxOfficeName(const QString &SelectedTaxOffice);
