// Reading the e-receipt settings against the device emulator over 127.0.0.1.
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.EReceipSettings.Reader.h"

#include <gtest/gtest.h>

namespace {

class EReceiptOnDevice : public EmulatorLinkTest {
protected:
    EReceiptOnDevice() : EmulatorLinkTest(QStringLiteral("Windows 1250")) {}

    void answers(const QByteArray &epar, const QByteArray &emf = QByteArray())
    {
        emu.withState([&](EmulatorState &s) {
            s.values["epar"] = epar;
            s.values["emf"] = emf;
        });
    }
    QList<QByteArray> settingsRequests() const
    {
        QList<QByteArray> out;
        for (const QByteArray &key : emu.requestKeys())
            if (key.contains("?E"))
                out.append(key);
        return out;
    }

    TEReceiptSettings settings;
};

} // namespace

TEST_F(EReceiptOnDevice, MakersServerNeedsOneExchange)
{
    answers("ep.example.pl:8443\r1/1/0/KLUCZ-1\r3/1500/2500/0/1/1/0/0/1/5/");
    TFiscalPrinterEReceiptSettingsReader reader(&link, &settings);
    ASSERT_TRUE(reader.Execute());
    EXPECT_EQ(settingsRequests(), (QList<QByteArray>{"3?EPAR"}));
    EXPECT_FALSE(settings.AfterReset());
    EXPECT_EQ(settings.ServerAddress(), QStringLiteral("ep.example.pl:8443"));
    EXPECT_EQ(settings.Encryption(), TEReceiptEncryption::Encrypted);
    EXPECT_EQ(settings.DataFormat(), TEReceiptDataFormat::JWS);
    EXPECT_EQ(settings.Protocol(), TEReceiptProtocol::Quelmar);
    EXPECT_EQ(settings.Key(), QStringLiteral("KLUCZ-1"));
    EXPECT_EQ(settings.Mode(), TEReceiptMode::DeliverAndPrint);
    EXPECT_EQ(settings.ConfirmationTimeout(), 1500);
    EXPECT_EQ(settings.TimeOfDisplayingMessage(), 2500);
    EXPECT_FALSE(settings.InternetChecking());
    EXPECT_EQ(settings.RemoteSettings(),
              (TRemoteSettings{TEReceiptRemoteSettings::CanChangeAddressFromPrinter,
                               TEReceiptRemoteSettings::CanChangeAddressFromComputer,
                               TEReceiptRemoteSettings::CanSendEDocuments}));
    EXPECT_EQ(settings.EDocuments(), (TEDocuments{TEDocument::Receipt, TEDocument::Invoice}));
    EXPECT_EQ(settings.EDocumentsToStr(), QStringLiteral("Paragon\r\n   Faktura"));
    EXPECT_EQ(settings.MaxDataSize(), -1);
}

// For the hub a second answer follows: its address replaces the first, its documents join the first ones.
TEST_F(EReceiptOnDevice, HubDeviceAddsTheHubAnswer)
{
    answers("ep.example.pl\r0/2/1/\r0/2000/2000/1/0/0/0/1/1/3/", "hub.example.gov.pl\r65536/36/");
    TFiscalPrinterEReceiptSettingsReader reader(&link, &settings);
    ASSERT_TRUE(reader.Execute());
    EXPECT_EQ(settingsRequests(), (QList<QByteArray>{"3?EPAR", "?EMF"}));
    EXPECT_EQ(settings.ServerAddress(), QStringLiteral("hub.example.gov.pl"));
    EXPECT_EQ(settings.MaxDataSize(), 65536);
    EXPECT_EQ(settings.DataFormat(), TEReceiptDataFormat::JWSAndPNG);
    EXPECT_EQ(settings.Protocol(), TEReceiptProtocol::HUB_MF);
    EXPECT_TRUE(settings.Key().isEmpty());
    EXPECT_EQ(settings.EDocuments(), (TEDocuments{TEDocument::Receipt, TEDocument::CancelledReceipt,
                                                  TEDocument::Invoice, TEDocument::DepositsPrintout}));
}

TEST_F(EReceiptOnDevice, BrokenAnswersRaiseAndTheRecordIsResetFirst)
{
    settings.SetServerAddress(QStringLiteral("left over"));
    settings.SetAfterReset(false);
    answers("ep.example.pl\r0/2/x/\r");
    TFiscalPrinterEReceiptSettingsReader reader(&link, &settings);
    EXPECT_THROW(reader.Execute(), EInvalidIntegerInResponse);
    EXPECT_TRUE(settings.AfterReset());

    link.ReplaceTimeout(300);
    emu.addFault(EmulatorFault::silence("3?EPAR", 1));
    EXPECT_THROW(TFiscalPrinterEReceiptSettingsReader(&link, &settings).Execute(), ECanNotReadFromDevice);
    EXPECT_TRUE(settings.ServerAddress().isEmpty());
}
