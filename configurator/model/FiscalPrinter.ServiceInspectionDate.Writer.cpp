#include "FiscalPrinter.ServiceInspectionDate.Writer.h"

#include "Common.Conversions.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestScope.h"

#include <QElapsedTimer>
#include <QThread>

TFiscalPrinterServiceInspectionDateWriter::TFiscalPrinterServiceInspectionDateWriter(
    TCommunication *ACommunication, const QDateTime &AServiceInspectionDate,
    const QString &AServicePhoneNumber)
    : TFiscalPrinterDataReader(ACommunication), ServiceInspectionDate(AServiceInspectionDate),
      ServicePhoneNumber(AServicePhoneNumber)
{
}

TPackets TFiscalPrinterServiceInspectionDateWriter::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    AddPacket(packets, "1^t" + ServiceInspectionDate.date().toString(QStringLiteral("yy/MM/dd/")).toLatin1() +
                           StrToPrnStr(ServicePhoneNumber) + '\r');
    return packets;
}

bool TFiscalPrinterServiceInspectionDateWriter::CheckContinuously(bool &Aborted,
                                                                  const TOnDataTransferProgress &OnProgress)
{
    Aborted = false;
    if (OnProgress)
        OnProgress(0, 100, -1);
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    bool result = false;
    do {
        bool fiscal = false, lastCommandOK = false, receiptOpen = false, lastReceiptOK = false;
        if (ReadENQStatus(fiscal, lastCommandOK, receiptOpen, lastReceiptOK)) {
            sinceAnswer.restart();
            result = lastCommandOK;
            if (!result && !ReadLastNativeError(false))
                throw ELastCommandError(rstrLastCommandError);
        } else {
            // While the date waits for confirmation on the keypad, the device answers DLE only.
            try {
                bool online = false, paperOut = false, error = false;
                ReadDLEStatus(online, paperOut, error);
                sinceAnswer.restart();
            } catch (const ECanNotReadFromDevice &) {
            } catch (const ENoDLEAnswer &) {
            }
        }
        QThread::msleep(1);
        if (OnProgress)
            OnProgress(0, 100, -1);
        if (FCancelled) {
            Aborted = true;
            return false;
        }
        if (!result && sinceAnswer.elapsed() >= FSilenceLimit)
            throw ECanNotReadFromDevice(
                FormatMessage(rstrCanNotReadFromDevice, {TConverter::StrToPrintable(FDatePacket, false)}));
    } while (!result);
    return true;
}

bool TFiscalPrinterServiceInspectionDateWriter::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, 250);
    FCancelled = false;
    SetErrorModeOne(*this);
    const TPackets packets = GetRequests();
    Send(packets.value(0));
    FDatePacket = FLastRequest;
    bool aborted = false;
    const bool confirmed = CheckContinuously(aborted, OnProgress);
    return confirmed && !aborted;
}
