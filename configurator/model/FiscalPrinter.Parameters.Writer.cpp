#include "FiscalPrinter.Parameters.Writer.h"

#include "Common.Conversions.h"
#include "Communication.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Parameters.Reader.h"

#include <algorithm>

QString rstrNothingToSend = QStringLiteral("Nie znaleziono żadnych parametrów do wysłania.");
QString rstrParameterValueNotSendable =
    QStringLiteral("Wartości parametru %s nie można wysłać do urządzenia: zawiera znak sterujący albo znak, "
                   "którego urządzenie nie przyjmuje.");

namespace {

constexpr int WriterTimeout = 10000;
constexpr char CR = '\r';

void Progress(const TOnDataTransferProgress &OnProgress, int Position)
{
    if (OnProgress)
        OnProgress(0, 3, Position);
}

// The value's bytes as they go into the packet: a WLAN name escaped (ASCII only), any other value as the
// Windows-1250 bytes the reader made its characters of.
QByteArray OutgoingBytes(const TFiscalPrinterParam &param)
{
    if (ValueIsWLANName(param))
        return EscapeWLANName(param.Value()).toLatin1();
    return TConverter::StrToAnsi(param.Value());
}

// A character Windows-1250 lacks would go out as "?", and a byte below 0x20 (CR ends the value, ESC ends the
// frame) would break the packet.
bool Sendable(const TFiscalPrinterParam &param)
{
    const QByteArray bytes = OutgoingBytes(param);
    if (!ValueIsWLANName(param) && TConverter::AnsiToStr(bytes) != param.Value())
        return false;
    return std::none_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x20; });
}

} // namespace

bool IsSecretParameter(int Index)
{
    // HTTP server, menu and WLAN passwords, Bluetooth and SIM PINs, PPP password, further WLAN passwords.
    static const QList<int> secrets{75,  135, 137, 152, 159, 164, 165, 236,
                                    237, 238, 239, 240, 241, 242, 243, 244};
    return secrets.contains(Index);
}

QString EscapeWLANName(const QString &Value)
{
    const QByteArray bytes = Value.toUtf8();
    QString escaped;
    escaped.reserve(bytes.size() * 4);
    const auto hex = [&escaped](quint8 b) {
        escaped += QStringLiteral("\\x") + QString::number(b, 16).toUpper().rightJustified(2, u'0');
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = static_cast<quint8>(bytes[i]);
        if (b < 128) {
            escaped += QChar(b);
            continue;
        }
        hex(b);
        if (i + 1 < bytes.size())
            hex(static_cast<quint8>(bytes[++i]));
    }
    return escaped;
}

// ---- TFiscalPrinterParamsWriter ----

TFiscalPrinterParamsWriter::TFiscalPrinterParamsWriter(TCommunication *ACommunication,
                                                       TFiscalPrinterParams *AParameters)
    : TFiscalPrinterDataReader(ACommunication), FParameters(AParameters)
{
}

QByteArray TFiscalPrinterParamsWriter::BuildPacket(QList<TSecretField> *Secrets) const
{
    const int count = FParameters->GetVisibleCount();
    if (count == 0)
        throw ENothingToSend(rstrNothingToSend);
    // In the framed packet the data start after ESC "P".
    constexpr qsizetype FrameStart = 2;
    QByteArray packet = QByteArray::number(count) + "^c";
    for (const auto &param : *FParameters) {
        if (!param->Visible())
            continue;
        packet += QByteArray::number(param->Index()) + CR;
        const QByteArray value = OutgoingBytes(*param);
        if (Secrets && IsSecretParameter(param->Index()) && !value.isEmpty())
            Secrets->append(TSecretField{FrameStart + packet.size(), value.size()});
        packet += value + CR;
    }
    return packet;
}

TPackets TFiscalPrinterParamsWriter::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    AddPacket(packets, BuildPacket(nullptr));
    return packets;
}

void TFiscalPrinterParamsWriter::CheckValues() const
{
    for (const auto &param : *FParameters) {
        if (param->Visible() && !Sendable(*param)) {
            QString message = rstrParameterValueNotSendable;
            const QString name =
                QString::number(param->Index()) + QStringLiteral(" \"") + param->Option().Label() + u'"';
            throw EParameterValueNotSendable(message.replace(QStringLiteral("%s"), name));
        }
    }
}

bool TFiscalPrinterParamsWriter::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    if (!FParameters)
        throw EParametersObjectNotAssigned(rstrParametersObjectNotAssigned);
    // Refused before anything goes out.
    CheckValues();

    TRequestScope scope(FCommunication, WriterTimeout);
    Progress(OnProgress, 0);
    ClearLastNativeError();
    Progress(OnProgress, 1);
    if (!Send(GetCommandSetErrorMode(1)) || !Check(false))
        throw ESetErrorModeFailed(rstrSetErrorModeFailed);
    Progress(OnProgress, 2);

    // Sent as Send does, but with the passwords masked in the log and in messages.
    QList<TSecretField> secrets;
    const QByteArray packet = GetPacket(BuildPacket(&secrets), AddCRC | AddFrame);
    FLastRequest = MaskSecretFields(packet, secrets);
    if (!FCommunication->Write(packet, secrets))
        throw ECanNotWriteToDevice(
            FormatMessage(rstrCanNotWriteToDevice, {TConverter::StrToPrintable(FLastRequest)}));
    Progress(OnProgress, 3);

    // A new paper width or font: the line length is worked out again.
    for (int index : {64, 65}) {
        const TFiscalPrinterParam *param = FParameters->GetByIndex(index);
        if (param && param->Visible())
            ResetLineLength();
    }

    // The device's verdict on the values. New link settings can cut the link at once (the parameters page
    // warns of that): a device that does not answer the status query any more has taken the packet.
    bool fiscal = false, lastCommandOK = true, receiptOpen = false, lastReceiptOK = false;
    bool answered = false;
    try {
        answered = ReadENQStatus(fiscal, lastCommandOK, receiptOpen, lastReceiptOK);
    } catch (const ENoENQAnswer &) {
        answered = false; // bytes of a link that now runs at other settings
    } catch (const ECanNotWriteToDevice &) {
        answered = false;
    }
    if (answered && !lastCommandOK && !ReadLastNativeError(false))
        throw ELastCommandError(rstrLastCommandError);
    return true;
}
