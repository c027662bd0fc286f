/*
 * Builds the default names of parameter, backup and fiscalization data files from device fields,
 * taxpayer data and paper width. Each builder gathers its parts in a fixed order, joins them with
 * underscores and hands the result to Finish, which adds the ending. Device fields that still hold
 * the default placeholder are left out. The builders share no state, so their order of calls is
 * free.
 */
#include "Form.Main.FileNames.h"

#include "Common.Conversions.h"
#include "Common.Exception.h"
#include "Device.Info.h"
#include "FiscalPrinter.Parameters.h"

namespace {

bool Known(const QString &field)
{
    return field != DEVICE_INFO_DEFAULT_STRING;
}

// name + "_" + part, or the part alone while the name is empty.
void Join(QString &name, const QString &part)
{
    // An empty part still adds the separator: "A" with "" becomes "A_".
    name = name.isEmpty() ? part : name + QLatin1Char('_') + part;
}

QString Finish(QString name, const QString &ending)
{
    // A name already ending in an underscore gets no second one, so "A_" gives "A_kreator.txt"; an
    // empty name yields the ending alone.
    if (!name.isEmpty() && !name.endsWith(QLatin1Char('_')))
        name += QLatin1Char('_');
    name += ending;
    // Replacement runs last, so it covers the taxpayer, device and category texts alike.
    return TConverter::ReplaceInvalidPathChars(name, QStringLiteral(" "));
}

// The text of the chosen printout width ("57 mm" or "80 mm"); empty while the parameter holds no choice.
QString PrintoutWidthText(const TFiscalPrinterParams &Parameters)
{
    const TFiscalPrinterParam *width = Parameters.GetByIndex(64);
    return width ? width->GetSelectedText() : QString();
}

} // namespace

QString BuildParametersFileName(const TDeviceInfo &Device, const TCustomerNameLookup &CustomerName)
{
    QString name;
    const QString nip = Device.NumerNIP();
    if (Known(nip) && !nip.isEmpty()) {
        QString company;
        // Without a lookup the company stays empty, as after a failed one.
        if (CustomerName) {
            try {
                company = CustomerName(nip);
            } catch (const Exception &) {
                // Offline the name still reads "_<NIP>_...", so the file can be saved and loaded.
                company.clear();
            }
        }
        // Join would drop the leading underscore for an empty company, so the two are concatenated
        // directly.
        name = company + QLatin1Char('_') + nip;
    }
    for (const QString &part : {Device.NazwaUrzadzenia(), Device.WersjaProgramu(), Device.NumerUnikatowy()})
        if (Known(part))
            Join(name, part);
    return Finish(name, QStringLiteral("parametry.cfg"));
}

QString BuildParametersBackupFileName(const TDeviceInfo &Device)
{
    QString name;
    for (const QString &part : {Device.NazwaUrzadzenia(), Device.NumerUnikatowy()})
        if (Known(part))
            Join(name, part);
    return Finish(name, QStringLiteral("auto_backup.cfg"));
}

QString BuildFiscalizationDataFileName(const QString &TaxPayerName, const QString &NIP,
                                       const TDeviceInfo &Device, const TFiscalPrinterParams &Parameters,
                                       const QString &CategoryText)
{
    QString name = TaxPayerName;
    if (!NIP.isEmpty())
        Join(name, NIP);
    const QString deviceName = Device.NazwaUrzadzenia();
    if (Known(deviceName))
        Join(name, deviceName);
    if (Known(Device.WersjaProgramu()))
        Join(name, Device.WersjaProgramu());
    if (!CategoryText.isEmpty())
        Join(name, CategoryText);
    if (Known(Device.NumerUnikatowy()))
        Join(name, Device.NumerUnikatowy());
    // Upper case makes the model match independent of letter case; a matching model gets 57
    // without reading the parameters.
    const QString model = deviceName.toUpper();
    if (model.contains(QStringLiteral("VIREO")) || model.contains(QStringLiteral("SKUA")))
        Join(name, QStringLiteral("57"));
    else
        Join(name, PrintoutWidthText(Parameters).remove(QStringLiteral(" mm")));
    return Finish(name, QStringLiteral("kreator.txt"));
}

QString BuildOfflineFiscalizationDataFileName(const QString &TaxPayerName, const QString &NIP,
                                              const QString &DeviceName, const QString &CategoryText,
                                              int PaperWidth)
{
    QString name = TaxPayerName;
    if (!NIP.isEmpty())
        Join(name, NIP);
    if (!DeviceName.isEmpty())
        Join(name, DeviceName);
    if (!CategoryText.isEmpty())
        Join(name, CategoryText);
    // The width is added unconditionally: "Sklep" with 80 and the other texts empty gives
    // "Sklep_80_kreator.txt".
    Join(name, QString::number(PaperWidth));
    return Finish(name, QStringLiteral("kreator.txt"));
}
