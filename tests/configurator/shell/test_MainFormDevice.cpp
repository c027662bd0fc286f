// The main window's side of the device model: its device records, the link it lends to the parameter
// reader, and the dialog panel as the writers' warning display, against the device emulator over 127.0.0.1.
#include "test_MainFormFixture.h"

#include "Communication.Config.Utils.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.TaxRates.Reader.h"
#include "FiscalPrinter.TaxRates.Writer.h"

class MainFormDevice : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        MakeForm();
        UseDeviceOverTCP(Emulator.tcpPort());
    }

    QString ConfigString() const { return Form->GetConfigString(); }

    DeviceEmulator Emulator;
};

TEST_F(MainFormDevice, FileNamesAreBuiltFromTheWindowsRecords)
{
    TDeviceInfo *device = Form->GetDeviceInfo();
    EXPECT_EQ(device->ConfigString(), ConfigString());
    EXPECT_EQ(Form->GetParametersBackupFileName(), "auto_backup.cfg");

    device->SetNazwaUrzadzenia("EIDER II Online");
    device->SetWersjaProgramu("1.02");
    device->SetNumerUnikatowy("ABC1234567");
    Form->GetParameters()->GetByIndex(64)->SetValue("0"); // 57 mm
    EXPECT_EQ(Form->GetParametersBackupFileName(), "EIDER II Online_ABC1234567_auto_backup.cfg");
    EXPECT_EQ(Form->GetParametersFileName(), "EIDER II Online_1.02_ABC1234567_parametry.cfg");
    EXPECT_EQ(Form->GetFiscalizationDataFileName("1234563218"),
              "1234563218_EIDER II Online_1.02_ABC1234567_57_kreator.txt");

    // The records stay the same objects for the life of the window; a new connection keeps them.
    Form->SetConfigString(QString());
    EXPECT_EQ(Form->GetDeviceInfo(), device);
    EXPECT_EQ(device->ConfigString(), QString());
    EXPECT_EQ(device->NazwaUrzadzenia(), "EIDER II Online");
}

TEST_F(MainFormDevice, LineLengthIsReadOverTheWindowsLinkAndForgottenOnANewConnection)
{
    EXPECT_EQ(GetLinkProvider(), static_cast<TLinkProvider *>(Form.get()));
    Emulator.withState([](EmulatorState &s) { s.parameters = {{64, "1"}, {65, "0"}}; });
    EXPECT_EQ(GetLineLength(), 64);
    // The font changes behind the program's back: the known length stays until the next connection.
    Emulator.withState([](EmulatorState &s) { s.parameters[65] = "1"; });
    EXPECT_EQ(GetLineLength(), 64);
    Form->SetConfigString(ConfigString());
    EXPECT_EQ(GetLineLength(), 44);

    QStringList values;
    ASSERT_TRUE(ReadParameters({66, 65}, values));
    EXPECT_EQ(values, (QStringList{"", "1"})); // 66 is not reported by this device
    // The link was given back each time: the window takes it again at once.
    TCommunication *link = nullptr;
    Form->EnterCommunication(link);
    EXPECT_TRUE(link->IsOpen());
    Form->LeaveCommunication();

    Form.reset();
    EXPECT_EQ(GetLinkProvider(), nullptr);
}

TEST_F(MainFormDevice, SameTaxRatesAgainShowTheDevicesWarningInThePanel)
{
    TCommunication *link = nullptr;
    Form->EnterCommunication(link);
    TTaxRates rates;
    ASSERT_TRUE(TFiscalPrinterTaxRatesReader(link, &rates).Execute());
    // The device holds these rates already and answers 1020; the writer goes on and succeeds.
    EXPECT_TRUE(TFiscalPrinterTaxRatesWriter(link, &rates, &Dialog()).Execute());
    Form->LeaveCommunication();

    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogCaption->Text(), "UWAGA!");
    EXPECT_EQ(Dialog().QLMLabelDialogText->Text(), "Identyczne stawki PTU są już zaprogramowane");
    EXPECT_EQ(Dialog().QLMLabelDialogDetails->Text(), QString());
    EXPECT_TRUE(Dialog().QLMButtonDialogOK->isVisible());
}
