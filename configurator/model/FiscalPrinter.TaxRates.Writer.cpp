#include "FiscalPrinter.TaxRates.Writer.h"

#include "Dialog.Warning.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestScope.h"
#include "FiscalPrinter.TaxRates.Reader.h"

TFiscalPrinterTaxRatesWriter::TFiscalPrinterTaxRatesWriter(TCommunication *ACommunication,
                                                           const TTaxRates *ATaxRates,
                                                           TWarningDialog *AWarningDialog)
    : TFiscalPrinterDataReader(ACommunication), FTaxRates(ATaxRates), FWarningDialog(AWarningDialog)
{
}

TPackets TFiscalPrinterTaxRatesWriter::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    const QDate today = Today();
    if (FPerformDailyReport)
        AddPacket(packets, "1;" + today.toString(QStringLiteral("yy;MM;dd")).toLatin1() + "#r");
    QByteArray rates = "7;1$p";
    for (int i = 0; i < TTaxRates::Count; ++i)
        rates += FTaxRates->GetToDeviceString(QChar('A' + i)).toLatin1() + '/';
    AddPacket(packets, rates + today.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + ';');
    return packets;
}

bool TFiscalPrinterTaxRatesWriter::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    if (!FTaxRates)
        throw ETaxRatesObjectNotAssigned(rstrTaxRatesObjectNotAssigned);
    TRequestScope scope(FCommunication, 10000);
    SetErrorModeOne(*this);
    FPerformDailyReport = false;
    for (bool again = true; again;) {
        again = false;
        for (const QByteArray &packet : GetRequests()) {
            Send(packet);
            bool deviceError = false;
            bool done = false;
            try {
                bool aborted = false;
                done = CheckContinuously(aborted, TOnDataTransferProgress());
            } catch (const EFiscalPrinterError &) {
                deviceError = true;
            }
            if (done)
                continue;
            // A device that stays busy is no answer of its own: its last code is raised, never taken as
            // success.
            if (!deviceError)
                RaiseDeviceErrorException(ErrorCode());
            if (ErrorCode() == 8 && !FPerformDailyReport) {
                FPerformDailyReport = true;
                again = true;
                break;
            }
            if (ErrorCode() == 1020) {
                if (FWarningDialog)
                    FWarningDialog->ShowWarning(rstrStdError1020);
                continue;
            }
            RaiseDeviceErrorException(ErrorCode());
        }
    }
    return true;
}
