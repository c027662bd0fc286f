#pragma once

#include "Common.Exception.h"
#include "FiscalPrinter.DataReader.h"

#include <QString>
#include <array>
#include <cstdint>

// Texts of the extended status flags, rewritten by the translator. Empty texts belong to flags that show
// nothing of their own in the status line.
extern QString rstrIsOffline;
extern QString rstrInDailyReport;
extern QString rstrInVerification;
extern QString rstrWaitingForUserAction;
extern QString rstrInMenu;
extern QString rstrPaperOut;
extern QString rstrPrintingDeviceError;
extern QString rstrLastCommandCausedError;
extern QString rstrFiscalPartOfReceiptIsOpen;
extern QString rstrNonFiscalPartOfReceiptIsOpen;
extern QString rstrNonFiscalDocumentIsOpen;
extern QString rstrEDocumentIsSending;
extern QString rstrPrintingInProgress;
extern QString rstrLowPaperLevel;
extern QString rstrPaperCoverIsOpen;
extern QString rstrPrinterIsReady;
extern QString rstrSUBStatusReaderExecuteFailed;

// The extended status query could not be read (raised by the caller when Execute gives false).
HALVOR_DECLARE_EXCEPTION(ESUBStatusReaderExecuteFailed, Exception);

// The device's extended status as the single byte SUB reports it.
struct TSUBStatus {
    int32_t LastErrorCode = -1;
    int32_t LastPrintoutNumber = -1;
    int32_t LastReceiptNumber = -1;

    bool IsOffline = false;
    bool InDailyReport = false;
    bool InVerification = false;
    bool WaitingForUserAction = false;
    bool InMenu = false;
    bool PaperOut = false;
    bool PrintingDeviceError = false;
    bool LastCommandCausedError = false;
    bool FiscalPartOfReceiptIsOpen = false;
    bool NonFiscalPartOfReceiptIsOpen = false;
    bool NonFiscalDocumentIsOpen = false;
    bool EDocumentIsSending = false;
    bool PrintingInProgress = false;
    bool LowPaperLevel = false;
    bool PaperCoverIsOpen = false;

    // One flag: its member, the bit of the status word it comes from and its text.
    struct TFlag {
        bool TSUBStatus::*Field;
        int Bit;
        const QString *Text;
    };
    // The flags in the order their texts appear in ToString.
    static const std::array<TFlag, 15> Flags;

    void Reset();
    // Sets every flag from its bit of the status word; bits not in the table are ignored.
    void SetStatusWord(uint32_t Word);
    // The texts of the set flags joined by Separator, or "DRUKARKA GOTOWA" when that gives nothing.
    QString ToString(const QString &Separator) const;
};

// Asks for the extended status with the single byte SUB. Never raises for a failed exchange or a broken
// answer: Execute gives false and the status stays as far as it was read.
class TFiscalPrinterSUBStatusReader : public TFiscalPrinterDataReader {
public:
    explicit TFiscalPrinterSUBStatusReader(TCommunication *ACommunication);

    const TSUBStatus &SUBStatus() const { return FSUBStatus; }

    // "@s" last error ";" last printout ";" last receipt ";" status word in hexadecimal ";".
    void ParseResponse(const QByteArray &Response) override;
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    TSUBStatus FSUBStatus;
};
