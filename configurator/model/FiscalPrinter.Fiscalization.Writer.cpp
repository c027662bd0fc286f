/*
 * Turns the collected fiscalization choices into a command packet, sends it and polls the device
 * until the outcome is known. Execute builds the packets before the first Send, because the code
 * functions below throw for a choice that has no wire code. CheckContinuously then runs status
 * rounds that end by the fiscal flag, a confirmed training command, a cancel or an exception for
 * lasting silence. FCancelled is how the progress callback reaches into that loop.
 */
#include "FiscalPrinter.Fiscalization.Writer.h"

#include "Common.Conversions.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestSteps.h"

#include <QElapsedTimer>

QString rstrInvalidFiscalizationMode =
    QStringLiteral("Nieprawidłowy tryb kreatora (musi być szkoleniowy lub fiskalizacja).");
QString rstrInvalidDeviceCategory = QStringLiteral("Nieprawidłowa kategoria kasy.");
QString rstrUndefinedUseType = QStringLiteral("Niezdefiniowany sposób użytkowania kasy.");
QString rstrUndefinedOwnershipType = QStringLiteral("Niezdefiniowany typ własności kasy.");
QString rstrUndefinedNumberingType = QStringLiteral("Niezdefiniowany rodzaj numeracji paragonów.");
QString rstrFiscalizationCommandAlreadySent =
    QStringLiteral("Polecenie fiskalizacji zostało już wysłane do urządzenia. Sprawdź stan urządzenia przed "
                   "ponowieniem fiskalizacji.");

namespace {

// Only these two modes can be sent; Edit, Offline and UnknownMode raise.
char modeCode(TCreatorMode mode)
{
    switch (mode) {
    case TCreatorMode::Training:
        return '0';
    case TCreatorMode::Fiscalization:
        return '1';
    default:
        throw EInvalidFiscalizationMode(rstrInvalidFiscalizationMode);
    }
}

// The numbering in which the device reports the purpose of a fiscalized device.
char categoryCode(TDeviceCategory category)
{
    // The codes do not follow the enum's order, so a cast cannot replace the switch: Vending has
    // ordinal 2 but code 5. UnknownCategory and Other have no code and raise.
    switch (category) {
    case TDeviceCategory::General:
        return '0';
    case TDeviceCategory::Taxi:
        return '1';
    case TDeviceCategory::Pharmacy:
        return '2';
    case TDeviceCategory::Ticket:
        return '3';
    case TDeviceCategory::Gastro:
        return '4';
    case TDeviceCategory::Vending:
        return '5';
    case TDeviceCategory::TaxFree:
        return '6';
    default:
        throw EInvalidDeviceCategory(rstrInvalidDeviceCategory);
    }
}

char useTypeCode(TFiscalizationUseType type)
{
    switch (type) {
    case TFiscalizationUseType::InstalledDevice:
        return '0';
    case TFiscalizationUseType::ReservedDevice:
        return '1';
    case TFiscalizationUseType::MobileDevice:
        return '2';
    case TFiscalizationUseType::OtherDevice:
        return '4'; // the device has no use type 3
    default:
        throw EUndefinedUseType(rstrUndefinedUseType);
    }
}

char ownershipTypeCode(TFiscalizationOwnershipType type)
{
    // Here each code is the ordinal less one, from Own (1, sent as 0) to Other (5, sent as 4).
    // NoChoice raises instead of being sent as some valid type.
    switch (type) {
    case TFiscalizationOwnershipType::Own:
        return '0';
    case TFiscalizationOwnershipType::Leaseholded:
        return '1';
    case TFiscalizationOwnershipType::Leased:
        return '2';
    case TFiscalizationOwnershipType::Rented:
        return '3';
    case TFiscalizationOwnershipType::Other:
        return '4';
    default:
        throw EUndefinedOwnershipType(rstrUndefinedOwnershipType);
    }
}

char numberingTypeCode(TFiscalizationNumberingType type)
{
    switch (type) {
    case TFiscalizationNumberingType::ContinuousNumbering:
        return '0';
    case TFiscalizationNumberingType::DailyNumbering:
        return '1';
    default:
        throw EUndefinedNumberingType(rstrUndefinedNumberingType);
    }
}

// These models take the identifier in the device code page; the others read its "Ł" as UTF-8.
bool identifierInCodePage(const QString &deviceName)
{
    // Upper-casing makes the comparison independent of case, and the model word may stand anywhere
    // in the device name.
    const QString model = deviceName.toUpper();
    return model.contains(QLatin1String("DUNLIN")) || model.contains(QLatin1String("CURLEW"));
}

QByteArray encodeIdentifier(const QString &identifier, const QString &deviceName,
                            const TDeviceTextEncoder &toDevice)
{
    // Only the first "Ł" is located; a later one goes through toDevice with the rest of the text.
    const qsizetype l = identifier.indexOf(QChar(0x0141));
    if (identifierInCodePage(deviceName) || l < 0)
        return toDevice(identifier);
    // The two bytes are "Ł" in UTF-8 and must bypass toDevice, which would encode them as text.
    // "AŁ12" is sent as the encoded "A", then C5 81, then the encoded "12".
    return toDevice(identifier.left(l)) + QByteArray("\xC5\x81") + toDevice(identifier.mid(l + 1));
}

} // namespace

QString TaxOfficeCode(const QString &SelectedTaxOffice)
{
    // Compares with "0" to "9" directly, so digits of other scripts do not count. For "[1234]
    // Office 5" start is 1 and end is 5, giving "1234"; the later 5 is not reached. A text without
    // digits gives an empty code.
    qsizetype start = 0;
    while (start < SelectedTaxOffice.size() &&
           !(SelectedTaxOffice[start] >= QLatin1Char('0') && SelectedTaxOffice[start] <= QLatin1Char('9')))
        ++start;
    qsizetype end = start;
    while (end < SelectedTaxOffice.size() && SelectedTaxOffice[end] >= QLatin1Char('0') &&
           SelectedTaxOffice[end] <= QLatin1Char('9'))
        ++end;
    return SelectedTaxOffice.mid(start, end - start);
}

QString TaxOfficeName(const QString &SelectedTaxOffice)
{
    // Without a bracket indexOf gives -1, so the +1 below starts at 0 and keeps the whole text.
    const qsizetype bracket = SelectedTaxOffice.indexOf(QLatin1Char(']'));
    return SelectedTaxOffice.mid(bracket + 1).trimmed();
}

QByteArray GetFiscalizationPacket(const TFiscalizationData &Data, const TDeviceTextEncoder &ToDevice)
{
    QByteArray packet;
    // The codes are produced in packet order, so with several choices missing the exception names
    // the first of them: an invalid mode is reported before an invalid category.
    packet += modeCode(Data.CreatorMode);
    packet += ';';
    packet += categoryCode(Data.DeviceCategory);
    packet += ';';
    packet += useTypeCode(Data.UseType);
    packet += ';';
    packet += ownershipTypeCode(Data.OwnershipType);
    packet += ';';
    packet += numberingTypeCode(Data.NumberingType);
    packet += "@f";
    // Each field ends with CR even when it is empty, since the fields are told apart by position
    // alone. A first fiscalization therefore still sends the CR of the file number, and the
    // service NIP stays the eighth field.
    const auto field = [&packet](const QByteArray &value) {
        packet += value;
        packet += '\r';
    };
    field(TConverter::CharsToBytes(Data.NIP.trimmed()));
    field(TConverter::CharsToBytes(TaxOfficeCode(Data.SelectedTaxOffice)));
    field(ToDevice(TaxOfficeName(Data.SelectedTaxOffice)));
    field(ToDevice(Data.ServiceName));
    field(ToDevice(Data.ServicemanForename + QLatin1Char(' ') + Data.ServicemanSurname));
    field(encodeIdentifier(Data.ServicemanIdentifier, Data.DeviceName, ToDevice));
    field(Data.FirstFiscalization ? QByteArray() : ToDevice(Data.FileNumber));
    field(ToDevice(Data.ServiceNIP));
    return packet;
}

TFiscalPrinterFiscalizationWriter::TFiscalPrinterFiscalizationWriter(TCommunication *ACommunication,
                                                                     const TFiscalizationData &AData)
    : TFiscalPrinterDataReader(ACommunication), FData(AData)
{
    FTimeout = 250;
}

TPackets TFiscalPrinterFiscalizationWriter::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    // The encoder is passed in as a function, so the packet builder needs no reader object or link
    // of its own.
    AddPacket(packets,
              GetFiscalizationPacket(FData, [this](const QString &text) { return StrToPrnStr(text); }));
    return packets;
}

bool TFiscalPrinterFiscalizationWriter::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    // Forgets a cancel left from an earlier run. A cancel set before Execute is lost as well; it
    // has to come during the wait.
    FCancelled = false;
    // Lives until Execute returns, so it covers the wait as well as the sending.
    TRequestScope scope(FCommunication, Timeout());
    // Built before anything is sent, so a missing choice leaves the device untouched.
    const TPackets packets = GetRequests();
    for (const QByteArray &packet : packets)
        Send(packet);
    bool aborted = false;
    const bool done = CheckContinuously(aborted, OnProgress);
    return done && !aborted;
}

bool TFiscalPrinterFiscalizationWriter::CheckContinuously(bool &Aborted,
                                                          const TOnDataTransferProgress &OnProgress)
{
    Aborted = false;
    bool result = false;
    bool fiscal = false;
    if (OnProgress)
        OnProgress(0, 100, -1);
    // A device gone silent, or a link lost, after the command went out: the technician must check the device
    // before fiscalizing again.
    const QString silentMessage =
        FormatMessage(rstrCanNotReadFromDevice, {TConverter::StrToPrintable(QByteArray(1, '\x05'))}) +
        QStringLiteral("\r\n\r\n") + rstrFiscalizationCommandAlreadySent;
    // Started after the command went out and restarted by each answered round, so it measures
    // unbroken silence, not the whole wait. With the default limit of 60000, a device last heard
    // at 50 s leads to the exception at the end of the first unanswered round from 110 s on.
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    for (;;) {
        QElapsedTimer round;
        round.start();
        // A busy device may leave ENQ unanswered; the DLE query tells whether it is still there.
        const bool answered = requeststeps::ReadWaitStatus(*this, fiscal, result, silentMessage);
        if (answered)
            sinceAnswer.restart();
        // Gets the round's own timer so that a round answered quickly is still stretched to the
        // link's time-out; the loop would otherwise query the device without pause.
        requeststeps::FinishStatusRound(round, FCommunication->Timeout());
        // Called before the tests below, so a cancel set inside the callback takes effect in this
        // same round.
        if (OnProgress)
            OnProgress(0, 100, -1);
        // What the device reported in this round wins over a cancel pressed meanwhile: a device that turned
        // fiscal is fiscal, whatever the technician asked for.
        if (fiscal)
            return result;
        // Training does not wait for the fiscal flag. In fiscalization mode a confirmed command
        // alone does not end the loop.
        if (FData.CreatorMode == TCreatorMode::Training && result)
            return true;
        // Tested before the silence limit, so a cancel in the round that reaches the limit returns
        // false instead of raising.
        if (FCancelled) {
            Aborted = true;
            return false;
        }
        if (!answered && sinceAnswer.elapsed() >= FSilenceLimit)
            throw ECanNotReadFromDevice(silentMessage);
    }
}
