// Default names of parameter and creator data files.
#include "Common.Exception.h"
#include "Device.Info.h"
#include "FiscalPrinter.Parameters.h"
#include "Form.Main.FileNames.h"

#include <gtest/gtest.h>

namespace {

const QString U = DEVICE_INFO_DEFAULT_STRING;

// One row of the tables: what the device reported (U where it reported nothing) and the printout width
// chosen in parameter 64 ("57 mm", "80 mm" or empty for none).
struct TDeviceRow {
    QString NumerNIP;
    QString NazwaUrzadzenia;
    QString WersjaProgramu;
    QString NumerUnikatowy;
    QString PrintoutWidthText;
};

TDeviceInfo Device(const TDeviceRow &row)
{
    TDeviceInfo device(QStringLiteral("unused"));
    device.SetNumerNIP(row.NumerNIP);
    device.SetNazwaUrzadzenia(row.NazwaUrzadzenia);
    device.SetWersjaProgramu(row.WersjaProgramu);
    device.SetNumerUnikatowy(row.NumerUnikatowy);
    return device;
}

TFiscalPrinterParams Parameters(const TDeviceRow &row)
{
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
    params.GetByIndex(64)->SetSelectedText(row.PrintoutWidthText);
    return params;
}

HALVOR_DECLARE_EXCEPTION(ELookupFailed, Exception);

enum class TLookup { Found, Empty, Fails };

QString Lookup(TLookup kind, const QString &)
{
    switch (kind) {
    case TLookup::Found:
        return QStringLiteral("ORBA S.A.");
    case TLookup::Empty:
        return QString();
    case TLookup::Fails:
        break;
    }
    throw ELookupFailed(QStringLiteral("Serwer niedostępny"));
}

} // namespace

TEST(MainFormFileNames, ParametersFileNames)
{
    const struct {
        TDeviceRow Device;
        TLookup Company;
        const char *Expected;
    } cases[] = {
        {{"1234563218", "EIDER II Online", "1.02", "ABC1234567", ""},
         TLookup::Found,
         "ORBA S.A._1234563218_EIDER II Online_1.02_ABC1234567_parametry.cfg"},
        // A failed or empty lookup keeps the "_" before the NIP.
        {{"1234563218", "EIDER II Online", "1.02", "ABC1234567", ""},
         TLookup::Fails,
         "_1234563218_EIDER II Online_1.02_ABC1234567_parametry.cfg"},
        {{"1234563218", U, U, U, ""}, TLookup::Empty, "_1234563218_parametry.cfg"},
        {{U, "DUNLIN", "2.0", "XYZ", ""}, TLookup::Found, "DUNLIN_2.0_XYZ_parametry.cfg"},
        {{"", "DUNLIN", U, "XYZ", ""}, TLookup::Found, "DUNLIN_XYZ_parametry.cfg"},
        {{U, U, U, U, ""}, TLookup::Found, "parametry.cfg"},
        // Device texts cannot name another folder: separators and control characters become blanks.
        {{U, "../../etc/x", "1\\2:3", "A\tB", ""}, TLookup::Found, ".. .. etc x_1 2 3_A B_parametry.cfg"},
    };
    for (const auto &c : cases) {
        const TLookup kind = c.Company;
        EXPECT_EQ(BuildParametersFileName(Device(c.Device),
                                          [kind](const QString &nip) { return Lookup(kind, nip); }),
                  QString::fromUtf8(c.Expected))
            << c.Expected;
    }
    // The company name from the lookup is made path-safe too.
    EXPECT_EQ(BuildParametersFileName(Device({"1", U, U, U, ""}),
                                      [](const QString &) { return QStringLiteral("A/B"); }),
              "A B_1_parametry.cfg");
}

TEST(MainFormFileNames, BackupAndCreatorFileNames)
{
    EXPECT_EQ(BuildParametersBackupFileName(Device({U, "EIDER Online", "1", "UNQ1", ""})),
              "EIDER Online_UNQ1_auto_backup.cfg");
    EXPECT_EQ(BuildParametersBackupFileName(Device({U, U, U, U, ""})), "auto_backup.cfg");

    const struct {
        const char *TaxPayer;
        const char *NIP;
        TDeviceRow Device;
        const char *Category;
        const char *Expected;
    } online[] = {
        {"ORBA SPÓŁKA AKCYJNA",
         "1234563218",
         {U, "EIDER II Online", "1.02", "UNQ", "80 mm"},
         "Ogólna",
         "ORBA SPÓŁKA AKCYJNA_1234563218_EIDER II Online_1.02_Ogólna_UNQ_80_kreator.txt"},
        // VIREO and SKUA print on 57 mm whatever the parameter holds.
        {"Firma", "", {U, "Vireo Online", U, U, "80 mm"}, "", "Firma_Vireo Online_57_kreator.txt"},
        {"", "", {U, "SKUA Online", U, "U1", "80 mm"}, "", "SKUA Online_U1_57_kreator.txt"},
        {"", "", {U, U, U, U, "57 mm"}, "", "57_kreator.txt"},
        // A tax payer name with a slash would otherwise name a subfolder.
        {"A/S \"Kowalski\"", "1", {U, U, U, U, "57 mm"}, "", "A S  Kowalski _1_57_kreator.txt"},
    };
    for (const auto &c : online)
        EXPECT_EQ(BuildFiscalizationDataFileName(QString::fromUtf8(c.TaxPayer), c.NIP, Device(c.Device),
                                                 Parameters(c.Device), QString::fromUtf8(c.Category)),
                  QString::fromUtf8(c.Expected))
            << c.Expected;

    EXPECT_EQ(
        BuildOfflineFiscalizationDataFileName("ORBA", "1234563218", "EIDER II Online", "Taksówkowa", 57),
        QString::fromUtf8("ORBA_1234563218_EIDER II Online_Taksówkowa_57_kreator.txt"));
    EXPECT_EQ(BuildOfflineFiscalizationDataFileName("", "", "", "", 80), "80_kreator.txt");
}
