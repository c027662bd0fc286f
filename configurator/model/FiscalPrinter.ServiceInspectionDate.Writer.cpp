/*
 * Sends the inspection date and phone to the device, then polls its status until the user has
 * confirmed the date on the keypad. Execute sends the packet, keeps a copy of it for error
 * messages and enters CheckContinuously. That loop ends on a confirmation, a cancel or an error, a
 * silence that lasts too long being one of them.
 */
#include "FiscalPrinter.ServiceInspectionDate.Writer.h"

#include "Common.Conversions.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestSteps.h"

#include <QElapsedTimer>

TFiscalPrinterServiceInspectionDateWriter::TFiscalPrinterServiceInspectionDateWriter(
    TCommunication *ACommunication, const QDateTime &AServiceInspectionDate,
    const QString &AServicePhoneNumber)
    : TFiscalPrinterDataReader(ACommunication), ServiceInspectionDate(AServiceInspectionDate),
      ServicePhoneNumber(AServicePhoneNumber)
{
    FTimeout = 250;
}

TPackets TFiscalPrinterServiceInspectionDateWriter::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    // 14 March 2025 becomes "1^t25/03/14/", followed by the phone and CR. The date must be valid:
    // Qt formats an invalid one as empty text, and its three fields would drop out.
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
    // A device gone silent, or a link lost, after the date went out names the date packet.
    const QString silentMessage =
        FormatMessage(rstrCanNotReadFromDevice, {TConverter::StrToPrintable(FDatePacket, false)});
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    bool result = false;
    do {
        QElapsedTimer round;
        round.start();
        // While the date waits for confirmation on the keypad, the device answers DLE only.
        bool fiscal = false;
        if (requeststeps::ReadWaitStatus(*this, fiscal, result, silentMessage))
            sinceAnswer.restart();
        requeststeps::FinishStatusRound(round, FCommunication->Timeout());
        if (OnProgress)
            OnProgress(0, 100, -1);
        // Tested after the callback, so a cancel set there takes effect in the same round, even if
        // the device has just confirmed.
        if (FCancelled) {
            Aborted = true;
            return false;
        }
        // Counts from the last answer, not from the start, so a slow user does not run into the
        // limit.
        if (!result && sinceAnswer.elapsed() >= FSilenceLimit)
            throw ECanNotReadFromDevice(silentMessage);
    } while (!result);
    return true;
}

bool TFiscalPrinterServiceInspectionDateWriter::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, Timeout());
    // Clears a cancel left from an earlier run; only one set during the wait counts.
    FCancelled = false;
    requeststeps::SetErrorModeOne(*this);
    const TPackets packets = GetRequests();
    Send(packets.value(0));
    // Must be set before CheckContinuously, which builds its silence message from it on entry.
    FDatePacket = FLastRequest;
    bool aborted = false;
    const bool confirmed = CheckContinuously(aborted, OnProgress);
    return confirmed && !aborted;
}
