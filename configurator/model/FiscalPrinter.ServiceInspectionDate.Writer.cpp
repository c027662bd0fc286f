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
        // While the date waits for confirmation on the keypad, the device answers DLE only.
        bool fiscal = false;
        if (ReadWaitStatus(*this, fiscal, result))
            sinceAnswer.restart();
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
