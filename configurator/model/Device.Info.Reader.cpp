/*
 * Sends short probes over a link to learn which protocol the device speaks, then runs the read
 * that suits it. Execute is the entry: it calls GetDeviceType, branches on the answer and, if no
 * exception left the read, puts the protocol into the record. Both steps use the same link, with a
 * detection time-out in force during the probe only.
 */
#include "Device.Info.Reader.h"

#include "Common.h"
#include "Communication.Config.Utils.h"
#include "Communication.h"
#include "FiscalPrinter.DeviceInfo.Reader.h"

QString rstrDeviceinfoReaderExecuteFailed = QStringLiteral("Odczyt informacji z drukarki nie powiódł się.");
QString rstrCashRegisterNotImplementedYet =
    QStringLiteral("Ta funkcjonalność dla kas fiskalnych nie została jeszcze zaimplementowana");
QString rstrTaxiCashRegisterNotImplementedYet =
    QStringLiteral("Ta funkcjonalność dla kas do taksówek nie została jeszcze zaimplementowana");

namespace {

constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
const QByteArray XmlProbe = QByteArrayLiteral("<pakiet><dle_pl/></pakiet>");
const QByteArray XmlProbeEnd = QByteArrayLiteral("</pakiet>");

// Replaces the link's time-out for a scope.
class TTimeoutScope {
public:
    TTimeoutScope(TCommunication &Communication, int Timeout) : FCommunication(Communication)
    {
        FCommunication.ReplaceTimeout(Timeout);
    }
    // The destructor puts the time-out back on each return path of the probe and also when a Write
    // or Read throws.
    ~TTimeoutScope() { FCommunication.RestoreTimeout(); }
    TTimeoutScope(const TTimeoutScope &) = delete;
    TTimeoutScope &operator=(const TTimeoutScope &) = delete;

private:
    TCommunication &FCommunication;
};

} // namespace

TDeviceInfoReader::TDeviceInfoReader(TCommunication *ACommunication, TDeviceInfo *ADeviceInfo)
    : Communication(ACommunication), DeviceInfo(ADeviceInfo)
{
}

TRodzajProtokolu TDeviceInfoReader::GetDeviceType()
{
    if (!Communication)
        return TRodzajProtokolu::ProtokolNieznany;

    // Must precede ENQ: the kind is judged by the first byte read, so a leftover byte would pass
    // for the answer.
    Communication->Clear();
    const QString config = Communication->ConfigString();
    int timeout = 500;
    if (Communication->Kind() == ckCOMPort)
        timeout = ExtractedCOMPortDetectionTimeout(config);
    else if (Communication->Kind() == ckTCPIP)
        timeout = ExtractedTCPIPDetectionTimeout(config);
    TTimeoutScope scope(*Communication, timeout);

    QByteArray answer;
    // An answer of 0x06 gives ProtokolECR, 0x15 or another byte ProtokolQLM. A failed write or no
    // byte falls through to the XML probe.
    if (Communication->Write(QByteArray(1, ENQ)) && Communication->Read(answer, 1) && !answer.isEmpty())
        return answer.at(0) == ACK ? TRodzajProtokolu::ProtokolECR : TRodzajProtokolu::ProtokolQLM;

    answer.clear();
    if (Communication->Write(XmlProbe) && Communication->Read(answer, QList<QByteArray>{XmlProbeEnd}))
        return TRodzajProtokolu::ProtokolXML;
    return TRodzajProtokolu::ProtokolNieznany;
}

bool TDeviceInfoReader::Execute()
{
    const TRodzajProtokolu kind = GetDeviceType();
    bool result = false;
    // The protocol is set after the read because, for ProtokolQLM, SetRodzajProtokolu may judge
    // the device by its name.
    switch (kind) {
    case TRodzajProtokolu::ProtokolQLM:
        result = ReadFiscalPrinterInfo();
        break;
    case TRodzajProtokolu::ProtokolECR:
        result = ReadCashRegisterInfo();
        break;
    case TRodzajProtokolu::ProtokolTAXI:
        result = ReadTaxiCashRegisterInfo();
        break;
    default:
        break;
    }
    // Stored only when the read ended without an exception.
    if (DeviceInfo)
        DeviceInfo->SetRodzajProtokolu(kind);
    return result;
}

bool TDeviceInfoReader::ReadFiscalPrinterInfo()
{
    TFiscalPrinterInfoReader reader(Communication, DeviceInfo);
    return reader.Execute(nullptr);
}

bool TDeviceInfoReader::ReadCashRegisterInfo()
{
    throw ENotImplementedYet(rstrCashRegisterNotImplementedYet);
}

bool TDeviceInfoReader::ReadTaxiCashRegisterInfo()
{
    throw ENotImplementedYet(rstrTaxiCashRegisterNotImplementedYet);
}
