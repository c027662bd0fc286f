#include "Form.Main.FileNames.h"

#include "Common.Conversions.h"
#include "Common.Exception.h"

namespace {

bool Known(const QString &field)
{
    return field != UnknownDeviceFieldText();
}

// name + "_" + part, or the part alone while the name is empty.
void Join(QString &name, const QString &part)
{
    name = name.isEmpty() ? part : name + QLatin1Char('_') + part;
}

QString Finish(QString name, const QString &ending)
{
    if (!name.isEmpty() && !name.endsWith(QLatin1Char('_')))
        name += QLatin1Char('_');
    name += ending;
    return TConverter::ReplaceInvalidPathChars(name, QStringLiteral(" "));
}

} // namespace

QString UnknownDeviceFieldText()
{
    return QString(3, QChar(0x00A0));
}

QString BuildParametersFileName(const TFileNameDeviceData &Device, const TCustomerNameLookup &CustomerName)
{
    QString name;
    if (Known(Device.NumerNIP) && !Device.NumerNIP.isEmpty()) {
        QString company;
        if (CustomerName) {
            try {
                company = CustomerName(Device.NumerNIP);
            } catch (const Exception &) {
                // Offline the name still reads "_<NIP>_...", so the file can be saved and loaded.
                company.clear();
            }
        }
        name = company + QLatin1Char('_') + Device.NumerNIP;
    }
    for (const QString *part : {&Device.NazwaUrzadzenia, &Device.WersjaProgramu, &Device.NumerUnikatowy})
        if (Known(*part))
            Join(name, *part);
    return Finish(name, QStringLiteral("parametry.cfg"));
}

QString BuildParametersBackupFileName(const TFileNameDeviceData &Device)
{
    QString name;
    for (const QString *part : {&Device.NazwaUrzadzenia, &Device.NumerUnikatowy})
        if (Known(*part))
            Join(name, *part);
    return Finish(name, QStringLiteral("auto_backup.cfg"));
}

QString BuildFiscalizationDataFileName(const QString &TaxPayerName, const QString &NIP,
                                       const TFileNameDeviceData &Device, const QString &CategoryText)
{
    QString name = TaxPayerName;
    if (!NIP.isEmpty())
        Join(name, NIP);
    if (Known(Device.NazwaUrzadzenia))
        Join(name, Device.NazwaUrzadzenia);
    if (Known(Device.WersjaProgramu))
        Join(name, Device.WersjaProgramu);
    if (!CategoryText.isEmpty())
        Join(name, CategoryText);
    if (Known(Device.NumerUnikatowy))
        Join(name, Device.NumerUnikatowy);
    const QString model = Device.NazwaUrzadzenia.toUpper();
    if (model.contains(QStringLiteral("VIREO")) || model.contains(QStringLiteral("SKUA")))
        Join(name, QStringLiteral("57"));
    else
        Join(name, QString(Device.PrintoutWidthText).remove(QStringLiteral(" mm")));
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
    Join(name, QString::number(PaperWidth));
    return Finish(name, QStringLiteral("kreator.txt"));
}
