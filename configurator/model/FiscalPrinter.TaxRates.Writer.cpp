/*
 * Programs the seven tax rates in the device, with a daily report in front when one is needed.
 * GetRequests builds the packets, and Execute leaves the sending and the handling of error codes
 * to WriteWithDailyReport, giving it a handler for the one error that counts as success.
 */
#include "FiscalPrinter.TaxRates.Writer.h"

#include "Dialog.Warning.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestSteps.h"
#include "FiscalPrinter.TaxRates.Reader.h"

namespace {

// "Identyczne stawki PTU są już zaprogramowane".
constexpr int SAME_TAX_RATES_ERROR = 1020;

} // namespace

TFiscalPrinterTaxRatesWriter::TFiscalPrinterTaxRatesWriter(TCommunication *ACommunication,
                                                           const TTaxRates *ATaxRates,
                                                           TWarningDialog *AWarningDialog)
    : TFiscalPrinterDataReader(ACommunication), FTaxRates(ATaxRates), FWarningDialog(AWarningDialog)
{
}

TPackets TFiscalPrinterTaxRatesWriter::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    if (FPerformDailyReport)
        AddPacket(packets, GetDailyReportPacket());
    QByteArray rates = "7;1$p";
    // With rates 2300, 800, 500, 0, free, unused, unused this yields "7;1$p23/8/5/0/100/101/101/".
    // An undefined rate leaves its field empty, but the "/" stays, so the later letters keep their
    // places.
    for (int i = 0; i < TTaxRates::Count; ++i)
        rates += FTaxRates->GetToDeviceString(QChar('A' + i)).toLatin1() + '/';
    AddPacket(packets, rates + DailyReportDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + ';');
    return packets;
}

bool TFiscalPrinterTaxRatesWriter::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    // GetRequests uses the pointer unchecked, so this has to come first.
    if (!FTaxRates)
        throw ETaxRatesObjectNotAssigned(rstrTaxRatesObjectNotAssigned);
    TRequestScope scope(FCommunication, Timeout());
    requeststeps::SetErrorModeOne(*this);
    // The same rates programmed already: shown as a warning, and the write counts as done.
    return WriteWithDailyReport(FPerformDailyReport, [this](int, int ErrorCode) {
        if (ErrorCode != SAME_TAX_RATES_ERROR)
            return false;
        if (FWarningDialog)
            FWarningDialog->ShowWarning(rstrStdError1020);
        return true;
    });
}
