#pragma once

#include "FiscalPrinter.DataReader.h"

#include <QDateTime>

// Programs the next inspection date and the service phone with "1^t". The device then shows the date and
// waits for it to be confirmed on its own keypad; the writer waits for that, reporting progress after every
// status round so that a cancel button can stop it. Every device error is raised, error 8 included.
class TFiscalPrinterServiceInspectionDateWriter : public TFiscalPrinterDataReader {
public:
    TFiscalPrinterServiceInspectionDateWriter(TCommunication *ACommunication,
                                              const QDateTime &AServiceInspectionDate,
                                              const QString &AServicePhoneNumber);

    QDateTime ServiceInspectionDate;
    QString ServicePhoneNumber;

    bool Cancelled() const { return FCancelled; }
    void SetCancelled(bool Value) { FCancelled = Value; }

    // How long the device may answer neither ENQ nor DLE before the wait fails (ms); 60 s.
    int SilenceLimit() const { return FSilenceLimit; }
    void SetSilenceLimit(int Value) { FSilenceLimit = Value; }

    TPackets GetRequests() override;
    // Waits until the device confirms; a device still answering DLE keeps the wait going until cancelled. A
    // lost link ends it at once, like a silent device, naming the date packet. A status round lasts at least
    // the link's time-out (Timeout, 250 ms).
    bool CheckContinuously(bool &Aborted, const TOnDataTransferProgress &OnProgress) override;
    // True once the device confirmed, false when cancelled; every other failure raises.
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    bool FCancelled = false;
    int FSilenceLimit = 60000;
    QByteArray FDatePacket; // the framed "1^t" packet, named when the device falls silent
};
