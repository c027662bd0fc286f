#pragma once

// Default names of parameter files, of the automatic parameter backup and of creator data files. Each is a
// bare file name without folder; every text that comes from the device or from a lookup passes through
// TConverter::ReplaceInvalidPathChars (with a blank), so no name can hold a separator or step out of its
// folder. A text field of the device record counts only once the device reported it (it differs from the
// record's unknown text).

#include <QString>
#include <functional>

class TDeviceInfo;
class TFiscalPrinterParams;

// The company name for a NIP; an empty text when the lookup fails.
using TCustomerNameLookup = std::function<QString(const QString &NIP)>;

// <company>_<NIP>_<device>_<version>_<unique number>_parametry.cfg, each part only when known.
QString BuildParametersFileName(const TDeviceInfo &Device, const TCustomerNameLookup &CustomerName);
// <device>_<unique number>_auto_backup.cfg.
QString BuildParametersBackupFileName(const TDeviceInfo &Device);
// <tax payer>_<NIP>_<device>_<version>_<category>_<unique number>_<paper width>_kreator.txt. The paper width
// is the chosen printout width of the device's parameter 64.
QString BuildFiscalizationDataFileName(const QString &TaxPayerName, const QString &NIP,
                                       const TDeviceInfo &Device, const TFiscalPrinterParams &Parameters,
                                       const QString &CategoryText);
// <tax payer>_<NIP>_<device>_<category>_<paper width>_kreator.txt.
QString BuildOfflineFiscalizationDataFileName(const QString &TaxPayerName, const QString &NIP,
                                              const QString &DeviceName, const QString &CategoryText,
                                              int PaperWidth);
