// Invariant: any "^h" answer or header command-file text gives a header or the reader's own error (frame,
// check characters, integer, too many lines), never another exception; a header read is written as a
// well-formed header command and, where its texts fit the code page, reads back the same through the frame
// and through the printable command-file text; any text file imports as at most ten centred lines.
#include "Common.Conversions.h"
#include "FiscalPrinter.TextHeader.Reader.h"
#include "FiscalPrinter.TextHeader.Writer.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString Describe(const THeaderLine &Line, bool WordsAsText)
{
    QStringList words;
    for (int i = 0; i < Line.Words().Count(); ++i)
        words << QString::number(int(Line.Words()[i]->InformationType())) + QLatin1Char(':') +
                     Line.Words()[i]->Text();
    return (WordsAsText ? Line.Words().GetText() : Line.GetText()) + QLatin1Char('|') +
           QString::number(int(Line.GetAlignment())) + QLatin1Char('|') +
           QString::number(Line.GetAttributes()) + QLatin1Char('|') + words.join(QLatin1Char(' '));
}

QStringList DescribeAll(const THeaderLines &Lines)
{
    QStringList out;
    for (int i = 0; i < Lines.Count(); ++i)
        out << Describe(*Lines[i], false);
    return out;
}

// What the header is once sent and read back: the lines up to the last one with words, each line's text its
// words joined by single blanks; the lines after it empty and centred.
QStringList AfterRoundTrip(const THeaderLines &Lines)
{
    int n = 0;
    for (int i = 0; i < Lines.Count(); ++i)
        if (Lines[i]->Words().Count() > 0)
            n = i + 1;
    QStringList out;
    for (int i = 0; i < Lines.Count(); ++i)
        out << (i < n ? Describe(*Lines[i], true) : QStringLiteral("|0|0|"));
    return out;
}

// Parses Response with the link's reader (check characters checked) or the offline one; false on the
// reader's own errors.
bool Parse(THeaderLines &Lines, const QByteArray &Response, bool Offline)
{
    try {
        if (Offline) {
            TFiscalPrinterHeaderReader reader(nullptr, &Lines, Response);
        } else {
            TFiscalPrinterHeaderReader reader(nullptr, &Lines);
            reader.ParseResponse(Response);
            FUZZ_CHECK(!Lines.GetPrepared() || reader.HeaderIsProgrammed());
        }
    } catch (const EInvalidPacketFrame &) {
        return false;
    } catch (const EInvalidPacketCRC &) {
        FUZZ_CHECK(!Offline);
        return false;
    } catch (const EInvalidIntegerInResponse &) {
        return false;
    } catch (const ETooManyHeaderLines &) {
        return false;
    }
    FUZZ_CHECK(Lines.Count() == 10);
    return true;
}

// Whether every word goes to the device's code page (Mazovia here) and back unchanged: device bytes that are
// neither ASCII nor a Polish letter come back as characters the code page cannot send again.
bool Representable(const THeaderLines &Lines)
{
    const TFiscalPrinterDataReader codePage(nullptr);
    for (int i = 0; i < Lines.Count(); ++i)
        for (int w = 0; w < Lines[i]->Words().Count(); ++w) {
            const QString &text = Lines[i]->Words()[w]->Text();
            if (codePage.PrnStrToStr(codePage.StrToPrnStr(text)) != text)
                return false;
        }
    return true;
}

// The header as the writer sends it is a well-formed frame; of representable texts it reads back as the
// header, framed and as command-file text.
void CheckRoundTrip(const THeaderLines &Read)
{
    THeaderLines &lines = const_cast<THeaderLines &>(Read);
    TFiscalPrinterHeaderWriter writer(nullptr, &lines);
    const QByteArray frame = writer.GetRequest();
    const QStringList expected = AfterRoundTrip(Read);

    auto back = THeaderLines::CreateUnbound(42);
    FUZZ_CHECK(Parse(*back, frame, false));
    if (!Representable(Read))
        return;
    FUZZ_CHECK(DescribeAll(*back) == expected);

    // The command file holds the printable form, which cannot tell a text like "<ESC>" from the tag: the file
    // is only asked to give back a header whose frame its printable form keeps.
    const QString text = TConverter::StrToPrintable(frame);
    const QByteArray fromText = TConverter::CharsToBytes(TConverter::PrintableToStr(text));
    if (fromText != frame)
        return;
    auto fromFile = THeaderLines::CreateUnbound(42);
    FUZZ_CHECK(Parse(*fromFile, fromText, true));
    FUZZ_CHECK(DescribeAll(*fromFile) == expected);
}

// Files of the runs go to memory where there is a memory file system: the INI writes sync to disk.
const QTemporaryDir &Folder()
{
    static const QTemporaryDir Dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/halvor-fuzz-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/halvor-fuzz-XXXXXX"));
    return Dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::TInput In(Data, Size);
    const unsigned mode = In.Below(3);
    auto lines = THeaderLines::CreateUnbound(42);
    if (mode == 0) {
        // A device answer: the bytes as they came, or framed with their check characters.
        const bool frameIt = In.Bool();
        const QByteArray bytes = In.Rest();
        const QByteArray answer =
            frameIt ? TFiscalPrinterDataReader::GetPacket(bytes, AddCRC | AddFrame) : bytes;
        if (Parse(*lines, answer, false))
            CheckRoundTrip(*lines);
        return 0;
    }
    const QByteArray bytes = In.Rest();
    if (mode == 1) {
        // The command file's first line, read as the header data step reads it.
        QString text = QString::fromUtf8(bytes);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QString first = text.section(QLatin1Char('\n'), 0, 0);
        if (Parse(*lines, TConverter::CharsToBytes(TConverter::PrintableToStr(first)), true))
            CheckRoundTrip(*lines);
        return 0;
    }
    // Any file: recognised as a command file or not, imported as plain lines.
    const QString name = Folder().filePath(QStringLiteral("header.txt"));
    {
        QFile file(name);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    const bool sequence = THeaderLines::IsSequenceFile(name);
    FUZZ_CHECK(!sequence || bytes.contains("<ESC>P"));
    lines->ImportFromTextFile(name);
    FUZZ_CHECK(lines->Count() == 10);
    for (int i = 0; i < lines->Count(); ++i) {
        FUZZ_CHECK(lines->Items(i)->GetAlignment() == TTextAlign::Center);
        FUZZ_CHECK(!lines->Items(i)->GetText().contains(QLatin1Char('\n')));
    }
    return 0;
}
