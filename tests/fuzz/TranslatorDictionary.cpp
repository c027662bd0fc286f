// Invariant: any file gives equal-length PLK/ENU lists or EInvalidDictionaryLine leaving no pairs and no
// name; a dictionary written from the input's pairs (every encoding the reader honours, CR LF or LF) reads
// back as exactly those pairs and translates each text to its first partner, both ways.
#include "Common.Conversions.h"
#include "FuzzFiles.h"
#include "Translation.h"

#include <QStringEncoder>

namespace {

using halvor::fuzz::TInput;
using halvor::fuzz::WriteFile;

QString FileName()
{
    static halvor::fuzz::TFuzzFolder Dir;
    return Dir.filePath(QStringLiteral("DICT.TXT"));
}

// A line break of a text is only ever the CR LF that "<CRLF>" stands for.
bool OnlyPairedBreaks(QString Text)
{
    Text.remove(QStringLiteral("\r\n"));
    return !Text.contains(u'\r') && !Text.contains(u'\n');
}

// A text the file can carry: Windows-1250 characters, line breaks only as CR LF, and neither escape written
// out literally (the file has no way to say "<CRLF>" itself). Empty when the chunk gives none.
QString TextOf(const QByteArray &Chunk, bool &Usable)
{
    const QString Raw = TConverter::AnsiToStr(Chunk);
    QString Text;
    for (qsizetype i = 0; i < Raw.size(); ++i) {
        if (Raw[i] == u'\r' && i + 1 < Raw.size() && Raw[i + 1] == u'\n') {
            Text += QStringLiteral("\r\n");
            ++i;
        } else if (Raw[i] != u'\r' && Raw[i] != u'\n') {
            Text += Raw[i];
        }
    }
    Usable = !Text.contains(QStringLiteral("<CRLF>")) && !Text.contains(QStringLiteral("<NBSP>"));
    return Text;
}

QString Escaped(QString Text)
{
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("<CRLF>"));
    Text.replace(QChar(0x00A0), QStringLiteral("<NBSP>"));
    return Text;
}

QByteArray Encoded(const QString &Text, unsigned Encoding)
{
    switch (Encoding) {
    case 1:
        return QByteArray("\xEF\xBB\xBF") + Text.toUtf8();
    case 2:
    case 3: {
        QStringEncoder Encoder(Encoding == 2 ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return QByteArray(Encoding == 2 ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(Encoder.encode(Text));
    }
    default:
        return TConverter::StrToAnsi(Text);
    }
}

void ArbitraryFile(const QByteArray &Bytes)
{
    const QString Name = FileName();
    WriteFile(Name, Bytes);
    TTranslator Translator;
    try {
        Translator.SetDictionary(Name);
    } catch (const EInvalidDictionaryLine &E) {
        FUZZ_CHECK(!E.Message().isEmpty());
        FUZZ_CHECK(Translator.PLK().isEmpty() && Translator.ENU().isEmpty());
        FUZZ_CHECK(Translator.Dictionary().isEmpty());
        return;
    }
    FUZZ_CHECK(Translator.Dictionary() == Name);
    FUZZ_CHECK(Translator.PLK().size() == Translator.ENU().size());
    for (qsizetype i = 0; i < Translator.PLK().size(); ++i)
        FUZZ_CHECK(OnlyPairedBreaks(Translator.PLK()[i]) && OnlyPairedBreaks(Translator.ENU()[i]));
}

void WrittenPairs(TInput &In)
{
    const unsigned Encoding = In.Below(4);
    QStringList PolishTexts, EnglishTexts, Lines;
    while (!In.Empty()) {
        bool PolishUsable = false, EnglishUsable = false;
        const QString P = TextOf(In.Chunk(24), PolishUsable);
        const QString E = TextOf(In.Chunk(24), EnglishUsable);
        if (!PolishUsable || !EnglishUsable)
            continue;
        PolishTexts << P;
        EnglishTexts << E;
        // The prefixes' letter case does not matter to the reader.
        Lines << (In.Bool() ? QStringLiteral("PLK: \"") : QStringLiteral("plk: \"")) + Escaped(P) + u'"';
        Lines << (In.Bool() ? QStringLiteral("ENU: \"") : QStringLiteral("Enu: \"")) + Escaped(E) + u'"';
        Lines << QString();
    }
    QString Text;
    for (const QString &Line : Lines)
        Text += Line + (In.Bool() ? QStringLiteral("\n") : QStringLiteral("\r\n"));

    const QString Name = FileName();
    WriteFile(Name, Encoded(Text, Encoding));
    TTranslator Translator;
    Translator.SetDictionary(Name);
    FUZZ_CHECK(Translator.PLK() == PolishTexts);
    FUZZ_CHECK(Translator.ENU() == EnglishTexts);

    // Each text translates to the partner of its first occurrence, in both directions.
    for (qsizetype i = 0; i < PolishTexts.size(); ++i) {
        Translator.SetLanguage(English);
        FUZZ_CHECK(Translator.Translated(PolishTexts[i]) ==
                   EnglishTexts[PolishTexts.indexOf(PolishTexts[i])]);
        Translator.SetLanguage(Polish);
        FUZZ_CHECK(Translator.Translated(EnglishTexts[i]) ==
                   PolishTexts[EnglishTexts.indexOf(EnglishTexts[i])]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TInput In(Data, Size);
    if (In.Bool()) {
        ArbitraryFile(In.Rest());
    } else {
        WrittenPairs(In);
    }
    return 0;
}
