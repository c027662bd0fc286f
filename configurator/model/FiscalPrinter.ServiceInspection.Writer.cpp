#include "FiscalPrinter.ServiceInspection.Writer.h"

#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestSteps.h"

QString rstrCanNotRegisterServiceInspection =
    QStringLiteral("Zarejestrowanie przeglądu serwisowego w urządzeniu nie powiodło się.");
QString rstrServiceInspectionDataSent =
    QStringLiteral("Dane przeglądu serwisowego zostały wysłane do urządzenia.");

TFiscalPrinterServiceInspectionWriter::TFiscalPrinterServiceInspectionWriter(
    TCommunication *ACommunication, TServiceInspection *AServiceInspection, bool AServicemanIDOnly)
    : TFiscalPrinterDataReader(ACommunication), ServiceInspection(AServiceInspection),
      ServicemanIDOnly(AServicemanIDOnly)
{
}

TPackets TFiscalPrinterServiceInspectionWriter::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    const QChar CR(u'\r');
    const TServiceInspection &s = *ServiceInspection;
    // Text fields go in the device's code page like every other text sent to it.
    if (ServicemanIDOnly) {
        AddPacket(packets, StrToPrnStr(QStringLiteral("2$o") + s.ServicemanID() + CR));
    } else {
        AddPacket(packets,
                  StrToPrnStr(QStringLiteral("20$o") + s.ServicemanID() + CR + s.ServicemanForename() + CR +
                              s.ServicemanSurname() + CR + s.ServicemanPhoneNumber() + CR +
                              s.NextInspectionDate().date().toString(QStringLiteral("dd-MM-yyyy")) + CR));
    }
    return packets;
}

bool TFiscalPrinterServiceInspectionWriter::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, Timeout());
    requeststeps::SetErrorModeOne(*this);
    // Every device error is raised, error 8 too; a wait that runs out raises the unknown error, never a code
    // left from before.
    const TWaitRound round = SendAndWait(GetRequests());
    if (!round.Done())
        RaiseDeviceErrorException(round.ErrorCode);
    return true;
}
