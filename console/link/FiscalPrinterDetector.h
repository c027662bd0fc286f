#pragma once

// The console's search of the serial ports for a device: every port at every speed, once per protocol a
// device may be set to (the native one, the cash-register protocol DRAVEL, XML), one probe after another on
// the one borrowed link. A device found on a foreign protocol can be switched to the native one over the
// same link, and the search then starts again.

#include "FiscalPrinter.DataReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace console {

extern QString rstrSearchingNative;
extern QString rstrSearchingNativeAt;
extern QString rstrSearchingDravelAt;
extern QString rstrSearchingXMLAt;
extern QString rstrDetectedNative;
extern QString rstrDetectedDravel;
extern QString rstrDetectedXML;
extern QString rstrNotDetected1;
extern QString rstrNotDetected2;
extern QString rstrNotDetected3;
extern QString rstrNotDetected4;
extern QString rstrNotDetected5;
extern QString rstrNotDetected6;
extern QString rstrNotDetected7;

// The byte answers a DLE status query: bits 4, 5 and 6 set, bit 7 clear (the others say nothing).
bool IsStatusAnswer(quint8 Byte);
// The four upper-case hexadecimal digits of the DRAVEL check over Text (which ends with the ETX).
QByteArray DravelCheckValue(const QByteArray &Text);
// STX, Text, ETX and the check.
QByteArray DravelFrame(const QByteArray &Text);
// The text of the request of record "A#00": Direction '0' reads it, '1' writes it.
QByteArray DravelRequestText(char Direction);
// The answer frame with the first "01" among the pairs at 11, 13, ..., 19 (from 1 at the STX) made "0A",
// framed again; empty when no pair reads "01" (nothing is to be sent).
QByteArray DravelSwitchedToNative(const QByteArray &Frame);
// The bar position of one probe (indexes from 0).
int ProbePosition(int PortIndex, int SpeedIndex, int SpeedCount);
// "PortName=<port>;...;Speed=<speed>;...": what each probe opens.
QString ProbeConfigString(const QString &PortName, const QString &Speed);
// The lines of the failed search's box, joined by CR LF.
QString NotDetectedMessage();

class TFiscalPrinterDetector : public TFiscalPrinterDataReader {
public:
    explicit TFiscalPrinterDetector(TCommunication *ACommunication);

    QStringList &PortNames() { return FPortNames; }
    QStringList &Speeds() { return FSpeeds; }
    QString DetectedPortName() const { return FDetectedPortName; }
    QString DetectedSpeed() const { return FDetectedSpeed; }

    // True when a device was found (after a switch, found again). Raises EOperationCancelledByUser on a
    // confirmed Esc, and whatever other failure of the link ends the search.
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

    // How long a switch waits before closing the link (ms); tests shorten it.
    int SwitchSettleTime = 500;

private:
    enum TPass { pNative, pDravel, pXML };
    enum TOutcome { oNotFound, oFound, oRestart };

    TOutcome Search();
    // Runs the pass over every port and speed; true when a device answered (the link is closed again).
    bool RunPass(TPass Pass, QByteArray &Answer);
    bool ProbeNative();
    bool ProbeDravel(QByteArray &Answer);
    bool ProbeXML();
    bool ReadByte(quint8 &Byte);
    bool Expect(quint8 Wanted);
    void SwitchDravel(const QByteArray &Answer);
    void SwitchXML();
    void Settle();

    QStringList FPortNames;
    QStringList FSpeeds;
    QString FDetectedPortName;
    QString FDetectedSpeed;
};

} // namespace console
