// Invariant: any file (plain, UTF-8 or UTF-16LE with BOM) reads without changing it, each section and key
// once; after writes to keys the input chooses, a fresh reader reads every written value back, every other
// key as before, and the file keeps every other line byte for byte with only the new lines added.
#include "Common.IniFile.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

namespace {

using halvor::fuzz::TInput;

// Names match without case and without blanks and tabs around them (nothing else is trimmed).
QString Folded(QString Name)
{
    while (!Name.isEmpty() && (Name.front() == u' ' || Name.front() == u'\t'))
        Name.remove(0, 1);
    while (!Name.isEmpty() && (Name.back() == u' ' || Name.back() == u'\t'))
        Name.chop(1);
    return Name.toCaseFolded();
}

QString PairKey(const QString &Section, const QString &Key)
{
    return Folded(Section) + u'\n' + Folded(Key);
}

// A name or value the program writes: letters, digits, a few marks, blanks inside; values also "=", ";",
// brackets and quotes, but no pair of quotes around the whole.
QString SaneText(TInput &In, bool Value)
{
    static const QString Names = QStringLiteral("abcXYZ019_-. ąŁ");
    static const QString Values = QStringLiteral("abcXYZ019_-. ąŁ=;[]\"'\t€");
    const QString &Alphabet = Value ? Values : Names;
    QString Text;
    for (unsigned n = In.Below(10) + (Value ? 0 : 1); n > 0; --n)
        Text += Alphabet[In.Below(unsigned(Alphabet.size()))];
    while (!Text.isEmpty() && (Text.front() == u' ' || Text.front() == u'\t'))
        Text.remove(0, 1);
    while (!Text.isEmpty() && (Text.back() == u' ' || Text.back() == u'\t'))
        Text.chop(1);
    if (Text.size() >= 2 && (Text.front() == u'"' || Text.front() == u'\'') && Text.back() == Text.front())
        Text += u'x';
    if (!Value && Text.isEmpty())
        Text = QStringLiteral("k");
    return Text;
}

// A name from the file that a write reaches unchanged (a write turns line breaks into blanks).
bool Writable(const QString &Name)
{
    return !Name.contains(u'\r') && !Name.contains(u'\n');
}

// The lines of a file without their line ends, in code units of one or two bytes after the BOM.
QList<QByteArray> Lines(const QByteArray &File, qsizetype Bom, bool Wide)
{
    QList<QByteArray> Result;
    const qsizetype Unit = Wide ? 2 : 1;
    qsizetype Start = Bom;
    qsizetype At = Bom;
    for (; At + Unit <= File.size(); At += Unit) {
        if (File[At] != '\n' || (Wide && File[At + 1] != '\0'))
            continue;
        qsizetype End = At;
        if (End - Unit >= Start && File[End - Unit] == '\r' && (!Wide || File[End - 1] == '\0'))
            End -= Unit;
        Result << File.mid(Start, End - Start);
        Start = At + Unit;
    }
    if (Start < File.size())
        Result << File.mid(Start);
    return Result;
}

// The length of the longest common subsequence of the two line lists: the old lines that kept their
// bytes and their order.
qsizetype CommonLines(const QList<QByteArray> &A, const QList<QByteArray> &B)
{
    qsizetype Head = 0;
    while (Head < A.size() && Head < B.size() && A[Head] == B[Head])
        ++Head;
    qsizetype Tail = 0;
    while (Tail < A.size() - Head && Tail < B.size() - Head &&
           A[A.size() - 1 - Tail] == B[B.size() - 1 - Tail])
        ++Tail;
    const qsizetype N = A.size() - Head - Tail, M = B.size() - Head - Tail;
    QList<qsizetype> Row(M + 1, 0), Next(M + 1, 0);
    for (qsizetype i = 1; i <= N; ++i) {
        for (qsizetype j = 1; j <= M; ++j)
            Next[j] = A[Head + i - 1] == B[Head + j - 1] ? Row[j - 1] + 1 : std::max(Row[j], Next[j - 1]);
        std::swap(Row, Next);
    }
    return Head + Tail + Row[M];
}

QByteArray ReadAll(const QString &Path)
{
    QFile File(Path);
    FUZZ_CHECK(File.open(QIODevice::ReadOnly));
    return File.readAll();
}

struct TWritten {
    QString Section, Key, Value;
    int Kind; // 0 text, 1 integer, 2 boolean, 3 float, 4 64-bit integer
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    static QTemporaryDir Folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/halvor-ini-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/halvor-ini-XXXXXX"));
    const QString Path = Folder.filePath(QStringLiteral("fuzz.ini"));
    TInput In(Data, Size);

    static const QByteArray Boms[] = {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE")};
    const unsigned Encoding = In.Below(3);
    const bool Wide = Encoding == 2;
    const qsizetype BodySize = qsizetype(In.Byte()) * 8 + In.Below(8);
    QByteArray Original = Boms[Encoding] + In.Bytes(size_t(BodySize));
    // Keep a BOM-less body from starting with a BOM by chance: it would be read as that encoding.
    if (Encoding == 0 && (Original.startsWith("\xEF\xBB\xBF") || Original.startsWith("\xFF\xFE")))
        Original.prepend(';');
    {
        QFile File(Path);
        FUZZ_CHECK(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(File.write(Original) == Original.size());
    }

    // What the file holds as read.
    QHash<QString, QString> Before; // folded section and key -> value
    QList<QString> Sections;
    QHash<QString, QStringList> KeysOf;
    {
        const TIniFile Ini(Path);
        Sections = Ini.ReadSections();
        QSet<QString> SeenSections;
        for (const QString &Section : Sections) {
            FUZZ_CHECK(!SeenSections.contains(Folded(Section)));
            SeenSections.insert(Folded(Section));
            const QStringList Keys = Ini.ReadSection(Section);
            FUZZ_CHECK(Ini.SectionExists(Section) == !Keys.isEmpty());
            const QStringList Values = Ini.ReadSectionValues(Section);
            FUZZ_CHECK(Values.size() == Keys.size());
            QSet<QString> SeenKeys;
            for (qsizetype i = 0; i < Keys.size(); ++i) {
                const QString &Key = Keys[i];
                FUZZ_CHECK(!SeenKeys.contains(Folded(Key)));
                SeenKeys.insert(Folded(Key));
                FUZZ_CHECK(Ini.ValueExists(Section, Key));
                const QString Value = Ini.ReadString(Section, Key, QString());
                FUZZ_CHECK(Values[i] == Key + u'=' + Value);
                Before.insert(PairKey(Section, Key), Value);
                (void)Ini.ReadInteger(Section, Key, 0);
                (void)Ini.ReadInt64(Section, Key, 0);
                (void)Ini.ReadBool(Section, Key, false);
                (void)Ini.ReadFloat(Section, Key, 0);
            }
            KeysOf.insert(Section, Keys);
        }
        FUZZ_CHECK(Ini.Encoding() == TIniFile::TEncoding(Encoding));
    }
    FUZZ_CHECK(ReadAll(Path) == Original);

    // Writes to keys of the file and to new ones.
    QList<TWritten> Writes;
    QHash<QString, QString> Expected;
    QSet<QString> NewSections;
    int NewLines = 0;
    QSet<QString> ChangedLines;
    {
        TIniFile Ini(Path);
        const bool Batch = In.Bool();
        if (Batch)
            Ini.BeginUpdate();
        for (unsigned n = In.Below(6) + 1; n > 0 && !In.Empty(); --n) {
            QString Section;
            if (!Sections.isEmpty() && In.Bool())
                Section = Sections[In.Below(unsigned(Sections.size()))];
            if (!Writable(Section) || Section.isEmpty())
                Section = SaneText(In, false);
            QString Key;
            const QStringList Keys = KeysOf.value(Section);
            if (!Keys.isEmpty() && In.Bool())
                Key = Keys[In.Below(unsigned(Keys.size()))];
            if (!Writable(Key) || Key.isEmpty())
                Key = SaneText(In, false);
            TWritten Write{Section, Key, QString(), int(In.Below(5))};
            qint64 Number = 0;
            for (int i = 0; i < 8; ++i)
                Number = (Number << 8) | In.Byte();
            double Float = 0;
            std::memcpy(&Float, &Number, sizeof Float);
            if (!std::isfinite(Float))
                Float = double(Number);
            switch (Write.Kind) {
            case 0:
                Write.Value = SaneText(In, true);
                Ini.WriteString(Section, Key, Write.Value);
                break;
            case 1:
                Write.Value = QString::number(int(Number));
                Ini.WriteInteger(Section, Key, int(Number));
                break;
            case 2:
                Write.Value = QLatin1String(Number & 1 ? "1" : "0");
                Ini.WriteBool(Section, Key, Number & 1);
                break;
            case 3:
                Write.Value = QString::number(Float, 'g', 15);
                Ini.WriteFloat(Section, Key, Float);
                break;
            default:
                Write.Value = QString::number(Number);
                Ini.WriteInt64(Section, Key, Number);
                break;
            }
            const QString Pair = PairKey(Section, Key);
            if (Before.contains(Pair)) {
                ChangedLines.insert(Pair);
            } else if (!Expected.contains(Pair)) {
                const bool SectionKnown =
                    std::any_of(Sections.begin(), Sections.end(),
                                [&](const QString &s) { return Folded(s) == Folded(Section); }) ||
                    NewSections.contains(Folded(Section));
                NewLines += SectionKnown ? 1 : 2;
                NewSections.insert(Folded(Section));
            }
            Expected.insert(Pair, Write.Value);
            Writes << Write;
        }
        if (Batch)
            Ini.EndUpdate();
    }

    // A fresh reader: every written value, every other key as it was.
    const TIniFile Ini(Path);
    for (const TWritten &Write : Writes) {
        const QString &Value = Expected[PairKey(Write.Section, Write.Key)];
        FUZZ_CHECK(Ini.ReadString(Write.Section, Write.Key, QStringLiteral("<missing>")) == Value);
        if (Value != Write.Value)
            continue; // a later write of the same key
        switch (Write.Kind) {
        case 1:
            FUZZ_CHECK(Ini.ReadInteger(Write.Section, Write.Key, 0) == Value.toInt());
            break;
        case 2:
            FUZZ_CHECK(Ini.ReadBool(Write.Section, Write.Key, Value == u'0') == (Value == u'1'));
            break;
        case 3:
            FUZZ_CHECK(Ini.ReadFloat(Write.Section, Write.Key, 0) == Value.toDouble());
            break;
        case 4:
            FUZZ_CHECK(Ini.ReadInt64(Write.Section, Write.Key, 0) == Value.toLongLong());
            break;
        default:
            break;
        }
    }
    for (const QString &Section : Sections)
        for (const QString &Key : KeysOf.value(Section)) {
            const QString Pair = PairKey(Section, Key);
            if (!Expected.contains(Pair))
                FUZZ_CHECK(Ini.ReadString(Section, Key, QStringLiteral("<missing>")) == Before[Pair]);
        }

    // Line by line: the old lines in order, only the written keys' lines changed, only the new lines added.
    const QByteArray After = ReadAll(Path);
    if (Writes.isEmpty()) {
        FUZZ_CHECK(After == Original);
        return 0;
    }
    FUZZ_CHECK(After.startsWith(Boms[Encoding]));
    QList<QByteArray> Old = Lines(Original, Boms[Encoding].size(), Wide);
    QList<QByteArray> New = Lines(After, Boms[Encoding].size(), Wide);
    // An odd byte at the end of a UTF-16 file is no character: it goes when lines are written after it.
    for (QList<QByteArray> *List : {&Old, &New})
        if (Wide && !List->isEmpty() && List->back().size() % 2 != 0)
            List->back().chop(1);
    FUZZ_CHECK(New.size() == Old.size() + NewLines);
    const qsizetype Missing = Old.size() - CommonLines(Old, New);
    FUZZ_CHECK(Missing <= ChangedLines.size());
    return 0;
}
