// The fiscalization packet and its refusals, without a device.
#include "Common.Conversions.h"
#include "FiscalPrinter.Fiscalization.Writer.h"

#include <gtest/gtest.h>

namespace {

// Baseline for the packet tests; unchanged, it gives a packet starting with 0;5;0;0;1. The blanks
// around the NIP and after the tax office name must stay, because the first test expects both
// texts to arrive trimmed.
TFiscalizationData trainingVending()
{
    TFiscalizationData d;
    d.CreatorMode = TCreatorMode::Training;
    d.DeviceCategory = TDeviceCategory::Vending;
    d.FirstFiscalization = true;
    d.UseType = TFiscalizationUseType::InstalledDevice;
    d.OwnershipType = TFiscalizationOwnershipType::Own;
    d.NumberingType = TFiscalizationNumberingType::DailyNumbering;
    d.FileNumber = QStringLiteral("12/2024");
    d.NIP = QStringLiteral(" 1234563218 ");
    d.SelectedTaxOffice = QStringLiteral("[1435] Urząd Skarbowy Warszawa-Bielany  ");
    d.ServiceName = QStringLiteral("Serwis Łódź");
    d.ServiceNIP = QStringLiteral("5252248481");
    d.ServicemanForename = QStringLiteral("Jan");
    d.ServicemanSurname = QStringLiteral("Żak");
    d.ServicemanIdentifier = QStringLiteral("AŁ12");
    d.DeviceName = QStringLiteral("EIDER II Online");
    return d;
}

// Serves twice: as the converter handed to the packet builder and as the source of the expected
// bytes. The tests therefore show which fields are converted, not whether the code page table
// itself is right.
QByteArray mazovia(const QString &text)
{
    return TConverter::WinToMazovia(text);
}

QList<QByteArray> fieldsOf(const QByteArray &packet)
{
    // The field data begins after the first @f, and +2 steps over that marker. The CR that closes
    // the last field makes split return one more, empty entry: "a", CR, "b", CR gives a, b and an
    // empty one.
    QList<QByteArray> fields = packet.mid(packet.indexOf("@f") + 2).split('\r');
    // takeLast removes the empty entry while it is compared, so callers count and index real
    // fields only.
    EXPECT_EQ(fields.takeLast(), QByteArray()) << "the last field ends with CR too";
    return fields;
}

} // namespace

TEST(FiscalizationPacket, FirstFiscalizationInTraining)
{
    const QByteArray packet = GetFiscalizationPacket(trainingVending(), mazovia);
    EXPECT_TRUE(packet.startsWith("0;5;0;0;1@f")) << packet.constData();
    const QList<QByteArray> fields = fieldsOf(packet);
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(fields.size(), 8);
    EXPECT_EQ(fields[0], "1234563218");
    // The bracketed number and the office name travel as two separate fields, cut from the one
    // selected text.
    EXPECT_EQ(fields[1], "1435");
    EXPECT_EQ(fields[2], mazovia(QStringLiteral("Urząd Skarbowy Warszawa-Bielany")));
    EXPECT_EQ(fields[3], mazovia(QStringLiteral("Serwis Łódź")));
    EXPECT_EQ(fields[4], mazovia(QStringLiteral("Jan Żak")));
    // The literal is split because a hex escape takes in every hex digit that follows it: written
    // as one piece, the 1 and 2 would become part of \x81.
    EXPECT_EQ(fields[5], QByteArray("A\xC5\x81"
                                    "12"));
    // No file number for a first fiscalization: two CRs in a row before the service NIP.
    EXPECT_EQ(fields[6], QByteArray());
    // The first CR ends the identifier, the second ends the empty file number. This also covers
    // the eighth field, which has no comparison of its own above.
    EXPECT_TRUE(packet.endsWith("\r\r5252248481\r"));

    // Two settings change here and each shows in its own place: the mode turns the leading 0 into
    // 1, and FirstFiscalization = false lets the file number 12/2024 into field 6.
    TFiscalizationData repeated = trainingVending();
    repeated.CreatorMode = TCreatorMode::Fiscalization;
    repeated.FirstFiscalization = false;
    EXPECT_TRUE(GetFiscalizationPacket(repeated, mazovia).startsWith("1;5;0;0;1@f"));
    EXPECT_EQ(fieldsOf(GetFiscalizationPacket(repeated, mazovia))[6], "12/2024");
}

// The five numbers before @f stand for mode, device category, use, ownership and numbering, in
// this order. Each case changes one choice of the baseline 0;5;0;0;1, so a failure points at a
// single mapping.
TEST(FiscalizationPacket, Codes)
{
    using D = TFiscalizationData;
    struct Case {
        const char *name;
        std::function<void(D &)> change;
        // Includes the @f so that the last number is compared whole; without it a 10 in the last
        // place would pass for a 1.
        const char *start;
    } cases[] = {
        {"general", [](D &d) { d.DeviceCategory = TDeviceCategory::General; }, "0;0;0;0;1@f"},
        {"taxi", [](D &d) { d.DeviceCategory = TDeviceCategory::Taxi; }, "0;1;0;0;1@f"},
        {"pharmacy", [](D &d) { d.DeviceCategory = TDeviceCategory::Pharmacy; }, "0;2;0;0;1@f"},
        {"ticket", [](D &d) { d.DeviceCategory = TDeviceCategory::Ticket; }, "0;3;0;0;1@f"},
        {"gastro", [](D &d) { d.DeviceCategory = TDeviceCategory::Gastro; }, "0;4;0;0;1@f"},
        {"tax free", [](D &d) { d.DeviceCategory = TDeviceCategory::TaxFree; }, "0;6;0;0;1@f"},
        {"reserve", [](D &d) { d.UseType = TFiscalizationUseType::ReservedDevice; }, "0;5;1;0;1@f"},
        {"mobile", [](D &d) { d.UseType = TFiscalizationUseType::MobileDevice; }, "0;5;2;0;1@f"},
        {"other use is 4, not 3", [](D &d) { d.UseType = TFiscalizationUseType::OtherDevice; },
         "0;5;4;0;1@f"},
        {"leaseholded", [](D &d) { d.OwnershipType = TFiscalizationOwnershipType::Leaseholded; },
         "0;5;0;1;1@f"},
        {"leased", [](D &d) { d.OwnershipType = TFiscalizationOwnershipType::Leased; }, "0;5;0;2;1@f"},
        {"rented", [](D &d) { d.OwnershipType = TFiscalizationOwnershipType::Rented; }, "0;5;0;3;1@f"},
        {"other owner", [](D &d) { d.OwnershipType = TFiscalizationOwnershipType::Other; }, "0;5;0;4;1@f"},
        {"continuous", [](D &d) { d.NumberingType = TFiscalizationNumberingType::ContinuousNumbering; },
         "0;5;0;0;0@f"},
    };
    for (const Case &c : cases) {
        // A fresh baseline for each case, otherwise the changes of earlier cases would add up.
        D d = trainingVending();
        c.change(d);
        EXPECT_TRUE(GetFiscalizationPacket(d, mazovia).startsWith(c.start)) << c.name;
    }
}

TEST(FiscalizationPacket, MissingChoicesAreRefused)
{
    using D = TFiscalizationData;
    // The change is applied at once to a copy of the baseline, while the packet is built when the
    // returned callable is invoked. That callable owns its data, so it doesn't depend on the local
    // d.
    const auto refuses = [](std::function<void(D &)> change) {
        D d = trainingVending();
        change(d);
        return [d] { GetFiscalizationPacket(d, mazovia); };
    };
    EXPECT_THROW(refuses([](D &d) { d.CreatorMode = TCreatorMode::UnknownMode; })(),
                 EInvalidFiscalizationMode);
    // Offline and Edit are real modes, yet refused like the unknown one.
    EXPECT_THROW(refuses([](D &d) { d.CreatorMode = TCreatorMode::Offline; })(), EInvalidFiscalizationMode);
    EXPECT_THROW(refuses([](D &d) { d.CreatorMode = TCreatorMode::Edit; })(), EInvalidFiscalizationMode);
    // Other is refused with the same exception as an unknown category, unlike the Other values of
    // use and ownership, which both have the code 4.
    EXPECT_THROW(refuses([](D &d) { d.DeviceCategory = TDeviceCategory::Other; })(), EInvalidDeviceCategory);
    EXPECT_THROW(refuses([](D &d) { d.DeviceCategory = TDeviceCategory::UnknownCategory; })(),
                 EInvalidDeviceCategory);
    EXPECT_THROW(refuses([](D &d) { d.UseType = TFiscalizationUseType::NoChoice; })(), EUndefinedUseType);
    EXPECT_THROW(refuses([](D &d) { d.OwnershipType = TFiscalizationOwnershipType::NoChoice; })(),
                 EUndefinedOwnershipType);
    EXPECT_THROW(refuses([](D &d) { d.NumberingType = TFiscalizationNumberingType::NoChoice; })(),
                 EUndefinedNumberingType);
    // With everything missing, the mode is named first.
    EXPECT_THROW(GetFiscalizationPacket(TFiscalizationData(), mazovia), EInvalidFiscalizationMode);
}

TEST(FiscalizationPacket, TaxOffice)
{
    // The code is text, so 0202 keeps its leading zero. Where digits break off, as in 12a34, the
    // code is 12, and the name is what follows the bracket. Without a bracket the whole text is
    // the name.
    struct Case {
        const char *text;
        const char *code;
        const char *name;
    } cases[] = {
        {"[1435] Pierwszy Urząd Skarbowy ", "1435", "Pierwszy Urząd Skarbowy"},
        {"  [0202]Urząd", "0202", "Urząd"},
        {"US 12a34] nazwa", "12", "nazwa"},
        {"Urząd bez kodu", "", "Urząd bez kodu"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TaxOfficeCode(QString::fromUtf8(c.text)), QString::fromUtf8(c.code)) << c.text;
        EXPECT_EQ(TaxOfficeName(QString::fromUtf8(c.text)), QString::fromUtf8(c.name)) << c.text;
    }
}

TEST(FiscalizationPacket, ServicemanIdentifierByModel)
{
    // The model decides the encoding of the identifier: the first model sends its first "Ł" as the
    // bytes C5 81, while the other two send the whole text in the device code page.
    struct Case {
        const char *model;
        const char *identifier;
        QByteArray sent;
    } cases[] = {
        // Only the first "Ł" goes as UTF-8; the rest in the device code page.
        {"EIDER II Online", "AŁ12",
         QByteArray("A\xC5\x81"
                    "12")},
        {"EIDER II Online", "ŁŁą", QByteArray("\xC5\x81") + mazovia(QStringLiteral("Łą"))},
        {"EIDER II Online", "ą1", mazovia(QStringLiteral("ą1"))},
        {"DUNLIN", "AŁ12", mazovia(QStringLiteral("AŁ12"))},
        {"Curlew Online", "ŁĄ-7", mazovia(QStringLiteral("ŁĄ-7"))},
    };
    for (const Case &c : cases) {
        TFiscalizationData d = trainingVending();
        d.DeviceName = QString::fromUtf8(c.model);
        d.ServicemanIdentifier = QString::fromUtf8(c.identifier);
        // Field 5 is the identifier, after the NIP, office code, office name, service name and
        // serviceman's name.
        EXPECT_EQ(fieldsOf(GetFiscalizationPacket(d, mazovia))[5], c.sent) << c.model << " " << c.identifier;
    }
    // The repeated fiscalization carries the same identifier.
    TFiscalizationData repeated = trainingVending();
    repeated.FirstFiscalization = false;
    repeated.DeviceName = QStringLiteral("DUNLIN");
    EXPECT_EQ(fieldsOf(GetFiscalizationPacket(repeated, mazovia))[5], mazovia(QStringLiteral("AŁ12")));
}
