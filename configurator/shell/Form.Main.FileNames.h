#pragma once

// Default names of parameter files, of the automatic parameter backup and of creator data files. Each is a
// bare file name without folder; every text that comes from the device or from a lookup passes through
// TConverter::ReplaceInvalidPathChars (with a blank), so no name can hold a separator or step out of its
// folder.

#include <QString>
#include <functional>

// What the names are built from. A device field holds three no-break spaces while the device has not
// reported it (as the device information record keeps it); such a field is left out.
struct TFileNameDeviceData {
    QString NumerNIP;
    QString NazwaUrzadzenia;
    QString WersjaProgramu;
    QString NumerUnikatowy;
    // Text of the chosen printout width of the device parameters ("57 mm" or "80 mm").
    QString PrintoutWidthText;
};

// The text a device field holds before the device reported it.
QString UnknownDeviceFieldText();

// The company name for a NIP; an empty text when the lookup fails.
using TCustomerNameLookup = std::function<QString(const QString &NIP)>;

// <company>_<NIP>_<device>_<version>_<unique number>_parametry.cfg, each part only when known.
QString BuildParametersFileName(const TFileNameDeviceData &Device, const TCustomerNameLookup &CustomerName);
// <device>_<unique number>_auto_backup.cfg.
QString BuildParametersBackupFileName(const TFileNameDeviceData &Device);
// <tax payer>_<NIP>_<device>_<version>_<category>_<unique number>_<paper width>_kreator.txt.
QString BuildFiscalizationDataFileName(const QString &TaxPayerName, const QString &NIP,
                                       const TFileNameDeviceData &Device, const QString &CategoryText);
// <tax payer>_<NIP>_<device>_<category>_<paper width>_kreator.txt.
QString BuildOfflineFiscalizationDataFileName(const QString &TaxPayerName, const QString &NIP,
                                              const QString &DeviceName, const QString &CategoryText,
                                              int PaperWidth);
