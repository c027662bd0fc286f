/*
 * Turns a header packet into the header model: lines with alignment, attributes, text and words,
 * plus the texts gathered by kind of information. The packet comes either from the device through
 * Execute or from the caller through the second constructor, and both paths end in ParseResponse.
 * That method first validates the frame, then reads the line count, the field counts, and one
 * block per line. The header lines are borrowed and must outlive the reader.
 */
#include "FiscalPrinter.TextHeader.Reader.h"

#include "Communication.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestSteps.h"

QString rstrCanNotReadHeaderLinesFromDevice =
    QStringLiteral("Odczyt nagłówka tekstowego z urządzenia nie powiódł się.");
QString rstrTooManyHeaderLines =
    QStringLiteral("Nagłówek zapisany w odpowiedzi ma %d linii, a obsługiwanych jest najwyżej %d.");

namespace {

constexpr char CR = 0x0D;

void AppendWithBlank(QString &Text, const QString &Part)
{
    if (!Text.isEmpty())
        Text += QLatin1Char(' ');
    Text += Part;
}

} // namespace

TFiscalPrinterHeaderReader::TFiscalPrinterHeaderReader(TCommunication *ACommunication,
                                                       THeaderLines *AHeaderLines)
    : TFiscalPrinterDataReader(ACommunication), FHeaderLines(AHeaderLines)
{
}

TFiscalPrinterHeaderReader::TFiscalPrinterHeaderReader(TCommunication *ACommunication,
                                                       THeaderLines *AHeaderLines,
                                                       const QByteArray &AResponse)
    : TFiscalPrinterDataReader(ACommunication), FHeaderLines(AHeaderLines), FIgnoreInvalidPacketCRC(true)
{
    // Offline texts (the header command file, the undo history) are always in Mazovia.
    SetInputCodePage(0);
    SetOutputCodePage(0);
    if (!FHeaderLines)
        throw EHeaderLinesObjectNotAssigned(rstrHeaderLinesObjectNotAssigned);
    // Needs the code pages and the pointer check above. During construction this virtual call runs
    // this class's version, so an override in a derived class would not be used.
    ParseResponse(AResponse);
}

TPackets TFiscalPrinterHeaderReader::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    AddPacket(packets, "^h");
    return packets;
}

void TFiscalPrinterHeaderReader::ParseResponse(const QByteArray &Response)
{
    try {
        TFiscalPrinterDataReader::ParseResponse(Response);
    } catch (const EInvalidPacketCRC &) {
        if (!FIgnoreInvalidPacketCRC)
            throw;
    }

    // Comes after the frame check, so a broken packet given to the second constructor leaves the
    // caller's lines as they were.
    FHeaderLines->Reset();
    for (QString &f : FHeaderFields)
        f.clear();
    FHeaderIsProgrammed = false;

    // The fields lie inside the frame (checked above): a last text without its CR must not take the frame end
    // in, or the header would go back to the device with a frame end inside its packet.
    QByteArray data = Response;
    DeleteFrame(data);
    // Data without any ";" holds no line count and is taken as a device without a header: the
    // model stays reset and the flag false.
    if (!data.contains(';')) {
        FHeaderLines->Update();
        return;
    }

    // The tokenizer takes its text with the first token; a leading ";" makes that token empty.
    const QByteArray tokenized = ';' + data;
    StrToken(&tokenized, ";");

    const int n = ExtractInteger(Response, ";");
    FHeaderIsProgrammed = n > 0;
    // The field counts end at the command; the counts hold only digits and ";", so its first occurrence is
    // the command, whatever the texts behind it hold.
    const qsizetype hash = data.indexOf("#a");
    const qsizetype bang = data.indexOf("!a");
    // The earlier marker wins, so a "#a" inside a text behind "!a" is not mistaken for the
    // command.
    const QByteArray command = hash >= 0 && (bang < 0 || hash < bang) ? QByteArray("#a") : QByteArray("!a");
    QList<int> fieldCounts;
    // In "2;1;3#a" the first count, 1, ends at ";" and the last, 3, at the command. With n = 0
    // neither loop runs.
    for (int i = 1; i <= n; ++i)
        fieldCounts << ExtractInteger(Response, i < n ? QByteArray(";") : command);

    for (int i = 0; i < n; ++i) {
        // Raised only on reaching the first line that does not fit, so the lines before it are
        // already filled.
        if (i >= FHeaderLines->Count())
            throw ETooManyHeaderLines(FormatMessage(
                rstrTooManyHeaderLines, {QString::number(n), QString::number(FHeaderLines->Count())}));
        THeaderLine *line = FHeaderLines->Items(i);
        line->Reset();
        const int alignment = ExtractInteger(Response, "/");
        // The same codes as AlignmentCode in the writer; an unknown code falls back to leading.
        line->SetAlignment(alignment == 1   ? TTextAlign::Center
                           : alignment == 2 ? TTextAlign::Trailing
                                            : TTextAlign::Leading);
        // A bit mask: 5, for example, is 1 + 4 and means bold and double width.
        const int attributes = ExtractInteger(Response, "/");
        line->SetBold(attributes & 1);
        line->SetDoubleHeight(attributes & 2);
        line->SetDoubleWidth(attributes & 4);
        line->SetInverse(attributes & 8);

        // A block lists all its kinds before its first text, so two loops are needed and the
        // entries are matched by index.
        QList<TInformationType> kinds;
        for (int f = 0; f < fieldCounts[i]; ++f)
            kinds << InformationTypeOf(ExtractInteger(Response, "/"));
        QStringList texts;
        for (int f = 0; f < fieldCounts[i]; ++f)
            texts << PrnStrToStr(ExtractString(QByteArray(1, CR)));

        QString lineText;
        for (int f = 0; f < fieldCounts[i]; ++f) {
            // A blank field adds neither text nor words, so it leaves no double blank in the line.
            if (texts[f].trimmed().isEmpty())
                continue;
            AppendWithBlank(lineText, texts[f]);
            // Not cleared between lines, so a kind spread over several lines ends up as one text,
            // joined by blanks.
            AppendWithBlank(FHeaderFields[static_cast<int>(kinds[f])], texts[f]);
            for (const QString &word : THeaderLine::GetWords(texts[f]))
                line->Words().Add(word, kinds[f]);
        }
        line->SetText(lineText);
    }
    FHeaderLines->Update();
}

bool TFiscalPrinterHeaderReader::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    if (!FHeaderLines)
        throw EHeaderLinesObjectNotAssigned(rstrHeaderLinesObjectNotAssigned);

    TRequestScope scope(FCommunication, 1000);
    // An exchange that fails after this point leaves an empty header, not the previous one.
    FHeaderLines->Reset();
    requeststeps::SetErrorModeOne(*this);

    for (const QByteArray &packet : GetRequests()) {
        Send(packet);
        QByteArray answer;
        Read(answer);
        ParseResponse(answer);
    }
    return true;
}
