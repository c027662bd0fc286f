// Reading the e-receipt settings against the device emulator over 127.0.0.1.
#include "Communication.Logger.h"
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.EReceipSettings.Reader.h"
#include "TestSupport.h"

#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Joins an emulated device, a link to it and an empty settings record. The text encoding is chosen
// in the constructor, and gtest builds a new fixture for each test, so neither answers nor
// settings carry over.
class EReceiptOnDevice : public EmulatorLinkTest {
protected:
    EReceiptOnDevice() : EmulatorLinkTest(QStringLiteral("Windows 1250")) {}

    // Replaces both stored answers at once. Leaving out the second argument therefore clears the
    // hub answer, which suits devices that are not expected to be asked for it.
    void answers(const QByteArray &epar, const QByteArray &emf = QByteArray())
    {
        emu.withState([&](EmulatorState &s) {
            s.values["epar"] = epar;
            s.values["emf"] = emf;
        });
    }
    // Keeps the order of the requests but drops those without ?E, so that other traffic on the
    // link does not affect the comparison.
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
    // After the address come encryption 1, format 1, protocol 0 and the key. The last line holds
    // mode 3, the two times, the connection check 0, five permission flags 1/1/0/0/1 and the
    // document mask 5, which is bits 0 and 2: receipt and invoice.
    answers("ep.example.pl:8443\r1/1/0/KLUCZ-1\r3/1500/2500/0/1/1/0/0/1/5/");
    TFiscalPrinterEReceiptSettingsReader reader(&link, &settings);
    ASSERT_TRUE(reader.Execute());
    // Protocol 0 means the maker's own server, so the reader must stop after the first request.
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
    // The size limit arrives only in the hub answer, so here it stays at its default.
    EXPECT_EQ(settings.MaxDataSize(), -1);
}

// For the hub a second answer follows: its address replaces the first, its documents join the first ones.
TEST_F(EReceiptOnDevice, HubDeviceAddsTheHubAnswer)
{
    // Protocol 1 is what triggers the second request. The document masks are joined: 3 is bits 0
    // and 1, 36 is bits 2 and 5, which gives the four documents checked at the end. The key field
    // is present but empty.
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

// Logger is a global, so results are copied into locals and the logger is deleted and set to null
// before the first ASSERT. An ASSERT that returned earlier would leave later tests writing through
// it into a removed folder.
TEST_F(EReceiptOnDevice, TheKeyIsMaskedInTheLinkLogAndInFailureMessages)
{
    QTemporaryDir dir;
    Logger = new TLogger(dir.filePath("link.log"));
    // The log file is UTF-16LE and must be decoded before searching, since a plain byte search
    // would miss the text. It reads the path from Logger, so it can be called only while the
    // logger exists.
    const auto logText = [] {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return QString(decoder(testsupport::readFile(Logger->GetFileName())));
    };
    answers("ep.example.pl:8443\r1/1/0/TAJNY-KLUCZ-1\r3/1500/2500/0/1/1/0/0/1/5/");
    TFiscalPrinterEReceiptSettingsReader reader(&link, &settings);
    const bool ok = reader.Execute();
    const QString key = settings.Key();
    const QString log = logText();
    // An answer whose check characters are wrong is shown in the message: masked too.
    answers("ep.example.pl:8443\r1/1/0/TAJNY-KLUCZ-2\r3/1500/2500/0/1/1/0/0/1/5/");
    emu.addFault(EmulatorFault::badCheck("3?EPAR", 1));
    QString message;
    try {
        TFiscalPrinterEReceiptSettingsReader(&link, &settings).Execute();
    } catch (const EInvalidPacketCRC &e) {
        // If nothing is thrown the message stays empty, and the isEmpty check below reports that,
        // so the search for the key cannot pass on an empty text.
        message = e.Message();
    }
    const QString logAfter = logText();
    delete Logger;
    Logger = nullptr;

    ASSERT_TRUE(ok);
    EXPECT_EQ(key, QStringLiteral("TAJNY-KLUCZ-1")); // the caller gets the key
    EXPECT_FALSE(log.contains(QStringLiteral("TAJNY"))) << log.toStdString();
    // Shows that the exchange really was logged, without which the previous check would prove
    // nothing. The mask is eight asterisks for a 13-character key, so it does not reveal the
    // length.
    EXPECT_TRUE(log.contains(QStringLiteral("3?EPARep.example.pl:8443<CR>1/1/0/********<CR>3/1500/")));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(message.contains(QStringLiteral("TAJNY"))) << message.toStdString();
    EXPECT_FALSE(logAfter.contains(QStringLiteral("TAJNY")));
}

// The key is what follows the third slash on the line after the address, up to the next CR or the
// end of the data. With fewer slashes its place is unknown, so the whole line is masked. An empty
// key, an answer without an address end and other answers stay unchanged.
TEST(EReceiptKeyMasking, TheKeyFieldAndAnswersThatCannotBeFollowed)
{
    const struct {
        const char *what;
        QByteArray answer;
        QByteArray shown;
    } cases[] = {
        {"framed answer", "\x1bP3?EPARsrv\r1/1/0/KEY\r3/15/", "\x1bP3?EPARsrv\r1/1/0/********\r3/15/"},
        {"empty key", "2?EPARsrv\r0/2/1/\r0/", "2?EPARsrv\r0/2/1/\r0/"},
        {"no line end after the key", "3?EPARsrv\r1/1/0/KEY", "3?EPARsrv\r1/1/0/********"},
        {"too few fields before the key", "3?EPARsrv\r1/KEY\r3/15/", "3?EPARsrv\r********"},
        {"no address end", "3?EPARsrv", "3?EPARsrv"},
        {"another answer", "1#R name/1.0", "1#R name/1.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaskEReceiptKey(c.answer), c.shown) << c.what;
}

TEST_F(EReceiptOnDevice, BrokenAnswersRaiseAndTheRecordIsResetFirst)
{
    // Leftovers are planted first, so that a true AfterReset later can come only from the reader's
    // own reset.
    settings.SetServerAddress(QStringLiteral("left over"));
    settings.SetAfterReset(false);
    // The third field is not a number, so parsing breaks off after the address.
    answers("ep.example.pl\r0/2/x/\r");
    TFiscalPrinterEReceiptSettingsReader reader(&link, &settings);
    EXPECT_THROW(reader.Execute(), EInvalidIntegerInResponse);
    EXPECT_TRUE(settings.AfterReset());

    // The device stays silent next, so the read can end only by running into this timeout.
    link.ReplaceTimeout(300);
    emu.addFault(EmulatorFault::silence("3?EPAR", 1));
    EXPECT_THROW(TFiscalPrinterEReceiptSettingsReader(&link, &settings).Execute(), ECanNotReadFromDevice);
    // Even the address from the previous broken answer must be gone, so the reset has to happen
    // before the exchange and not after a successful one.
    EXPECT_TRUE(settings.ServerAddress().isEmpty());
}

// Formats 1 and 2 are the known ones. At the integer limits, arithmetic on the number could wrap
// around to a valid format; the odd number must also not stop the key after it from being read.
TEST(EReceiptAnswer, DataFormatNumbersAtTheIntegerLimitsAreNeitherFormat)
{
    for (const char *number : {"-2147483648", "2147483647", "0"}) {
        TEReceiptSettings settings;
        // No link is needed, because ParseResponse works on the packet it is given; GetPacket adds
        // the check characters and the frame that a device answer would have.
        TFiscalPrinterEReceiptSettingsReader reader(nullptr, &settings);
        reader.ParseResponse(TFiscalPrinterDataReader::GetPacket(
            "3?EPARsrv\r0/" + QByteArray(number) + "/0/KEY\r0/1/1/0/0/0/0/0/0/1/", AddCRC | AddFrame));
        EXPECT_NE(settings.DataFormat(), TEReceiptDataFormat::JWS) << number;
        EXPECT_NE(settings.DataFormat(), TEReceiptDataFormat::JWSAndPNG) << number;
        EXPECT_EQ(settings.Key(), QStringLiteral("KEY"));
    }
}
