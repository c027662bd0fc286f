#pragma once

#include "Common.Exception.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.Fiscalization.Data.h"

#include <QByteArray>
#include <QString>

#include <functional>

extern QString rstrInvalidFiscalizationMode;
extern QString rstrInvalidDeviceCategory;
extern QString rstrUndefinedUseType;
extern QString rstrUndefinedOwnershipType;
extern QString rstrUndefinedNumberingType;
extern QString rstrFiscalizationCommandAlreadySent;

// Raised while the packet is built, before anything is sent.
HALVOR_DECLARE_EXCEPTION(EInvalidFiscalizationMode, Exception);
HALVOR_DECLARE_EXCEPTION(EInvalidDeviceCategory, Exception);
HALVOR_DECLARE_EXCEPTION(EUndefinedUseType, Exception);
HALVOR_DECLARE_EXCEPTION(EUndefinedOwnershipType, Exception);
HALVOR_DECLARE_EXCEPTION(EUndefinedNumberingType, Exception);

// Program text to bytes in the device code page.
using TDeviceTextEncoder = std::function<QByteArray(const QString &)>;

// The fiscalization packet: mode;category;use;ownership;numbering "@f", then the taxpayer NIP, the tax office
// code and name, the service name, the serviceman's name and identifier, the file number (empty for a first
// fiscalization) and the service NIP, each followed by CR. Texts go through ToDevice except the NIP and the
// office code; the identifier sends its first "Ł" as UTF-8 unless the model is a DUNLIN or a CURLEW.
QByteArray GetFiscalizationPacket(const TFiscalizationData &Data, const TDeviceTextEncoder &ToDevice);

// The digits of the selected tax office text from its first digit up to the first non-digit after it.
QString TaxOfficeCode(const QString &SelectedTaxOffice);
// The selected tax office text after its first "]" (all of it without one), trimmed.
QString TaxOfficeName(const QString &SelectedTaxOffice);

// Sends the fiscalization command (in training mode it starts the device's training mode) and waits until the
// device reports that it is done: in fiscalization mode by its fiscal flag, in training mode by confirming
// the command. The wait is cancellable; a device that answers no status query for SilenceLimit milliseconds,
// and a lost link at once, end it with ECanNotReadFromDevice, whose message says that the command has already
// been sent. A status round lasts at least the link's time-out (Timeout, 250 ms).
class TFiscalPrinterFiscalizationWriter : public TFiscalPrinterDataReader {
public:
    static constexpr int DEFAULT_SILENCE_LIMIT = 60000;

    TFiscalPrinterFiscalizationWriter(TCommunication *ACommunication, const TFiscalizationData &AData);

    const TFiscalizationData &Data() const { return FData; }
    bool Cancelled() const { return FCancelled; }
    // The wait ends at the end of the current status round.
    void SetCancelled(bool Value) { FCancelled = Value; }
    int SilenceLimit() const { return FSilenceLimit; }
    void SetSilenceLimit(int Value) { FSilenceLimit = Value; }

    // The base requests and the fiscalization packet; the packet's refusals are raised here.
    TPackets GetRequests() override;
    // True when the device confirmed, false when cancelled. OnProgress gets (0, 100, -1) at the start of the
    // wait and after every status round; cancel from there with SetCancelled(true).
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;
    bool CheckContinuously(bool &Aborted, const TOnDataTransferProgress &OnProgress) override;

private:
    TFiscalizationData FData;
    bool FCancelled = false;
    int FSilenceLimit = DEFAULT_SILENCE_LIMIT;
};
