/*
 * Queries the printer's extended status with one byte and turns the answer into numbers, flags and
 * a display text. Execute clears the old status, swaps the timeout, sends the byte and hands the
 * answer to ParseResponse, which fills the numbers first and the flags last. One table drives both
 * decoding and display, so they cannot disagree about a flag. After a failed Execute the flags are
 * still false and ToString gives the ready text, so callers must check the result first.
 */
#include "FiscalPrinter.SUBStatus.Reader.h"

#include "Common.Conversions.h"
#include "Communication.h"

QString rstrIsOffline = QString();
QString rstrInDailyReport = QStringLiteral("RAPORT DOBOWY");
QString rstrInVerification = QStringLiteral("WERYFIKACJA");
QString rstrWaitingForUserAction = QString();
QString rstrInMenu = QStringLiteral("WYJDŹ Z MENU");
QString rstrPaperOut = QStringLiteral("SPRAWDŹ PAPIER");
QString rstrPrintingDeviceError = QString();
QString rstrLastCommandCausedError = QStringLiteral("BŁĄD ROZKAZU");
QString rstrFiscalPartOfReceiptIsOpen = QStringLiteral("ZAKOŃCZ PARAGON");
QString rstrNonFiscalPartOfReceiptIsOpen = QStringLiteral("ZAKOŃCZ PARAGON");
QString rstrNonFiscalDocumentIsOpen = QStringLiteral("ZAKOŃCZ WYDRUK NIEFISKALNY");
QString rstrEDocumentIsSending = QStringLiteral("WYSYŁANIE E-DOKUMENTU");
QString rstrPrintingInProgress = QStringLiteral("DRUKOWANIE");
QString rstrLowPaperLevel = QStringLiteral("MAŁO PAPIERU");
QString rstrPaperCoverIsOpen = QStringLiteral("ZAMKNIJ POKRYWĘ");
QString rstrPrinterIsReady = QStringLiteral("DRUKARKA GOTOWA");
QString rstrSUBStatusReaderExecuteFailed = QStringLiteral("Odczytanie statusu SUB drukarki nie powiodło się");

// Row order sets the display order, not the bit order, which is why bit 0 comes last. Rows hold
// the addresses of the texts, so a translated text shows at the next ToString.
const std::array<TSUBStatus::TFlag, 15> TSUBStatus::Flags{{
    {&TSUBStatus::IsOffline, 7, &rstrIsOffline},
    {&TSUBStatus::InDailyReport, 6, &rstrInDailyReport},
    {&TSUBStatus::InVerification, 5, &rstrInVerification},
    {&TSUBStatus::WaitingForUserAction, 4, &rstrWaitingForUserAction},
    {&TSUBStatus::InMenu, 3, &rstrInMenu},
    {&TSUBStatus::PaperOut, 2, &rstrPaperOut},
    {&TSUBStatus::PrintingDeviceError, 1, &rstrPrintingDeviceError},
    {&TSUBStatus::LastCommandCausedError, 15, &rstrLastCommandCausedError},
    {&TSUBStatus::FiscalPartOfReceiptIsOpen, 23, &rstrFiscalPartOfReceiptIsOpen},
    {&TSUBStatus::NonFiscalPartOfReceiptIsOpen, 22, &rstrNonFiscalPartOfReceiptIsOpen},
    {&TSUBStatus::NonFiscalDocumentIsOpen, 20, &rstrNonFiscalDocumentIsOpen},
    {&TSUBStatus::EDocumentIsSending, 19, &rstrEDocumentIsSending},
    {&TSUBStatus::PrintingInProgress, 31, &rstrPrintingInProgress},
    {&TSUBStatus::LowPaperLevel, 30, &rstrLowPaperLevel},
    {&TSUBStatus::PaperCoverIsOpen, 0, &rstrPaperCoverIsOpen},
}};

void TSUBStatus::Reset()
{
    *this = TSUBStatus();
}

void TSUBStatus::SetStatusWord(uint32_t Word)
{
    // Assigns both true and false, so flags from an earlier word do not linger. For example,
    // 0x80000004 has bits 31 and 2 set, giving PrintingInProgress and PaperOut and clearing the
    // rest.
    for (const TFlag &flag : Flags)
        this->*flag.Field = (Word >> flag.Bit) & 1u;
}

QString TSUBStatus::ToString(const QString &Separator) const
{
    QString result;
    for (const TFlag &flag : Flags) {
        if (!(this->*flag.Field))
            continue;
        // Empty texts must not double the separator. With ", " and InVerification,
        // WaitingForUserAction and InMenu set, the empty middle text leaves "WERYFIKACJA, ", and
        // the endsWith branch then appends without another separator.
        if (result.isEmpty())
            result = *flag.Text;
        else if (result.endsWith(Separator))
            result += *flag.Text;
        else
            result += Separator + *flag.Text;
    }
    return result.isEmpty() ? rstrPrinterIsReady : result;
}

TFiscalPrinterSUBStatusReader::TFiscalPrinterSUBStatusReader(TCommunication *ACommunication)
    : TFiscalPrinterDataReader(ACommunication)
{
    FTimeout = 1000;
}

void TFiscalPrinterSUBStatusReader::ParseResponse(const QByteArray &Response)
{
    TFiscalPrinterDataReader::ParseResponse(Response);
    StrToken(&Response, "@s");
    FSUBStatus.LastErrorCode = ExtractInteger(Response, ";");
    FSUBStatus.LastPrintoutNumber = ExtractInteger(Response, ";");
    FSUBStatus.LastReceiptNumber = ExtractInteger(Response, ";");
    const QString word = QString::fromLatin1(ExtractString(";"));
    FSUBStatus.SetStatusWord(static_cast<uint32_t>(TConverter::HexToInt(word)));
}

bool TFiscalPrinterSUBStatusReader::Execute(const TOnDataTransferProgress &OnProgress)
{
    // Runs outside the try block, so anything the base class raises here reaches the caller.
    TFiscalPrinterDataReader::Execute(OnProgress);
    FSUBStatus.Reset();
    // Never raises past this point: every failure of the exchange, a lost link included (its buffer clear
    // raises), gives false.
    bool ok = false;
    // Restoring is due only once ReplaceTimeout has returned; a failure in Clear leaves nothing to
    // restore.
    bool timeoutReplaced = false;
    try {
        FCommunication->Clear();
        FCommunication->ReplaceTimeout(FTimeout);
        timeoutReplaced = true;
        FLastRequest = QByteArray(1, '\x1a');
        QByteArray answer;
        if (FCommunication->Write(FLastRequest) && Read(answer)) {
            ParseResponse(answer);
            ok = true;
        }
    } catch (const std::exception &) {
        ok = false;
    }
    if (timeoutReplaced)
        FCommunication->RestoreTimeout();
    return ok;
}
