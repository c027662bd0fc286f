/*
 * Builds the header packet from the header model and programs it in the device, or prints the
 * lines as a test without programming them. HeaderPacket produces the layout that the header
 * reader parses, and GetRequests puts the daily report before it when asked. Execute sends these
 * through WriteWithDailyReport. The test printout has its own packets and its own sending loop,
 * because an opened printout has to be closed again even after a failure.
 */
#include "FiscalPrinter.TextHeader.Writer.h"

#include "Communication.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestSteps.h"

QString rstrCanNotWriteHeaderToDevice =
    QStringLiteral("Programowanie nagłówka tekstowego w urządzeniu nie powiodło się.");

namespace {

constexpr char CR = 0x0D;
constexpr int WRITER_TIMEOUT = 5000;

const QByteArray PRINTOUT_CLOSE("1;200$w");
const QByteArray PRINTOUT_OPEN("0;200;1;12$w");

// The switch has no default, so compilers can warn when an alignment is added without a code; the
// return behind it covers values outside the enumeration.
int AlignmentCode(TTextAlign Alignment)
{
    switch (Alignment) {
    case TTextAlign::Leading:
        return 0;
    case TTextAlign::Center:
        return 1;
    case TTextAlign::Trailing:
        return 2;
    }
    return 1;
}

} // namespace

TFiscalPrinterHeaderWriter::TFiscalPrinterHeaderWriter(TCommunication *ACommunication,
                                                       THeaderLines *AHeaderLines)
    : TFiscalPrinterDataReader(ACommunication), FHeaderLines(AHeaderLines)
{
    FTimeout = WRITER_TIMEOUT;
}

QByteArray TFiscalPrinterHeaderWriter::HeaderPacket()
{
    if (!FHeaderLines)
        throw EHeaderLinesObjectNotAssigned(rstrHeaderLinesObjectNotAssigned);
    // Lines after the last one with words are not sent.
    int n = 0;
    // Empty lines in between still count, so the others keep their position: words on the first
    // and third line give n = 3.
    for (int i = 0; i < FHeaderLines->Count(); ++i)
        if (FHeaderLines->Items(i)->Words().Count() > 0)
            n = i + 1;

    // Counts and blocks are collected apart because all counts precede the command while all
    // blocks follow it.
    QList<QByteArray> counts;
    QByteArray blocks;
    for (int i = 0; i < n; ++i) {
        const THeaderLine *line = FHeaderLines->Items(i);
        const std::vector<THeaderLineField> fields = line->GetFields();
        counts << QByteArray::number(static_cast<int>(fields.size()));
        blocks += QByteArray::number(AlignmentCode(line->GetAlignment())) + '/' +
                  QByteArray::number(line->GetAttributes()) + '/';
        // Kinds first, then texts, as the reader expects; joining the two loops would break the
        // format.
        for (const THeaderLineField &f : fields)
            blocks += QByteArray::number(static_cast<int>(f.InformationType)) + '/';
        for (const THeaderLineField &f : fields)
            blocks += StrToPrnStr(f.Text) + CR;
    }
    // Two lines with one and two fields start with "2;1;2#a"; eight lines still use "#a", nine use
    // "!a". A model without words gives "0;#a", which the reader takes as no header programmed.
    return QByteArray::number(n) + ';' + counts.join(';') + (n < 9 ? "#a" : "!a") + blocks;
}

TPackets TFiscalPrinterHeaderWriter::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    if (PerformDailyReport)
        AddPacket(packets, GetDailyReportPacket());
    AddPacket(packets, HeaderPacket());
    return packets;
}

QByteArray TFiscalPrinterHeaderWriter::GetRequest()
{
    return GetPacket(GetRequests().first(), AddCRC | AddFrame);
}

bool TFiscalPrinterHeaderWriter::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    // HeaderPacket checks this too, but here it raises before the error mode is set on the device.
    if (!FHeaderLines)
        throw EHeaderLinesObjectNotAssigned(rstrHeaderLinesObjectNotAssigned);

    TRequestScope scope(FCommunication, Timeout());
    requeststeps::SetErrorModeOne(*this);
    return WriteWithDailyReport(PerformDailyReport);
}

TPackets TFiscalPrinterHeaderWriter::GetTestPrintoutRequests()
{
    if (!FHeaderLines)
        throw EHeaderLinesObjectNotAssigned(rstrHeaderLinesObjectNotAssigned);
    TPackets packets;
    AddPacket(packets, PRINTOUT_CLOSE);
    AddPacket(packets, PRINTOUT_OPEN);

    // Goes by the text, whereas HeaderPacket goes by the words; empty lines before the last one
    // are printed to keep the spacing.
    int last = -1;
    for (int i = 0; i < FHeaderLines->Count(); ++i)
        if (!FHeaderLines->Items(i)->GetText().isEmpty())
            last = i;
    for (int i = 0; i <= last; ++i) {
        const THeaderLine *line = FHeaderLines->Items(i);
        // P1 0, P2 inverse, P3 0, P4 centred, P5 the attributes; trailing zeros are left out.
        QList<int> values = {0, line->GetInverse() ? 1 : 0, 0,
                             line->GetAlignment() == TTextAlign::Center ? 1 : 0, line->GetAttributes()};
        // A centred line without attributes gives ";0;0;0;1", and a plain leading line gives no
        // parameters at all, leaving "200;1$w".
        while (!values.isEmpty() && values.last() == 0)
            values.removeLast();
        QByteArray params;
        for (int v : values)
            params += ';' + QByteArray::number(v);

        QString text = line->GetText();
        // The parameters only know centred or not, so trailing alignment is made with blanks. With
        // a line length of 40, a plain text of 10 characters gets 28 blanks, and in double width
        // 8.
        if (line->GetAlignment() == TTextAlign::Trailing) {
            const int width = line->GetBold() || line->GetDoubleWidth() ? FHeaderLines->LineLength() / 2
                                                                        : FHeaderLines->LineLength();
            // Also keeps the number of blanks positive; a longer text goes out unpadded.
            if (text.size() + 2 < width)
                text = QString(width - 2 - text.size(), QLatin1Char(' ')) + text;
        }
        AddPacket(packets, "200;1" + params + "$w" + StrToPrnStr(text) + CR);
    }
    AddPacket(packets, PRINTOUT_CLOSE);
    return packets;
}

bool TFiscalPrinterHeaderWriter::ExecuteTestPrintout(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    // Built before the try block, so a missing model raises without any closing packet being sent.
    const TPackets packets = GetTestPrintoutRequests();

    TRequestScope scope(FCommunication, Timeout());
    // A printout left open would block the device: the closing packet goes out once more in every case.
    try {
        requeststeps::SetErrorModeOne(*this);
        for (const QByteArray &packet : packets) {
            Send(packet);
            Check(true); // a refused line (or the first close with no printout open) does not stop it
        }
    } catch (...) {
        try {
            Send(PRINTOUT_CLOSE);
        } catch (const Exception &) {
            // The first failure is the one to report.
        }
        // Rethrows the first failure, since one caught from the closing send is finished when its
        // handler ends.
        throw;
    }
    Send(PRINTOUT_CLOSE);
    return true;
}
