// Invariant: a version text parses exactly when it has four parts, every part a 16-bit number or 0, the same
// in the configurator, the console and the update package; the newer-than test is a strict order (never a>b
// and b>a) that agrees with comparing the four parts as one number; any version file gives a version or
// false; a public key is 32 bytes or none; an entry name called safe never leaves the folder it is unpacked
// into.
#include "AutoUpdate.h"
#include "ConsoleAutoUpdate.h"
#include "FuzzFiles.h"
#include "Updater.Package.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <iterator>

namespace {

using halvor::fuzz::TInput;
using halvor::fuzz::WriteFile;
using TVersion = std::array<quint16, 4>;

QString TemporaryFile(const QString &Name)
{
    static halvor::fuzz::TFuzzFolder Dir;
    return Dir.filePath(Name);
}

QString Text(const TVersion &V)
{
    return QStringLiteral("%1.%2.%3.%4").arg(V[0]).arg(V[1]).arg(V[2]).arg(V[3]);
}

quint64 Packed(const TVersion &V)
{
    return quint64(V[0]) << 48 | quint64(V[1]) << 32 | quint64(V[2]) << 16 | V[3];
}

bool Newer(const TVersion &A, const TVersion &B)
{
    return TApplicationUpdater::UpdateIsAvailable(A[0], A[1], A[2], A[3], B[0], B[1], B[2], B[3]);
}

// Parses with all three readers, which must agree; a parsed version written out again reads back the same.
bool Parse(const QString &Text_, TVersion &V)
{
    TVersion Own{}, Console{};
    const bool Ok = UpdatePackage::ParseVersion(Text_, V[0], V[1], V[2], V[3]);
    FUZZ_CHECK(TApplicationUpdater::ParseVersionString(Text_, Own[0], Own[1], Own[2], Own[3]) == Ok);
    FUZZ_CHECK(!Ok || Own == V);
    // The console trims the text first.
    TVersion Trimmed{};
    const bool TrimmedOk =
        UpdatePackage::ParseVersion(Text_.trimmed(), Trimmed[0], Trimmed[1], Trimmed[2], Trimmed[3]);
    FUZZ_CHECK(console::ParseVersion(Text_, Console[0], Console[1], Console[2], Console[3]) == TrimmedOk);
    FUZZ_CHECK(!TrimmedOk || Console == Trimmed);
    FUZZ_CHECK(Ok == (Text_.count(u'.') == 3));
    if (Ok) {
        TVersion Again{};
        FUZZ_CHECK(UpdatePackage::ParseVersion(Text(V), Again[0], Again[1], Again[2], Again[3]));
        FUZZ_CHECK(Again == V);
    }
    return Ok;
}

// A version text built from the input: each part a number (blanks around it allowed), a number too big for
// 16 bits, or no number; Expected is what each part must read as.
QString BuiltVersion(TInput &In, TVersion &Expected)
{
    QStringList Parts;
    for (quint16 &Part : Expected) {
        const quint16 Value = quint16(In.Byte() << 8 | In.Byte());
        switch (In.Below(4)) {
        case 0:
            Part = 0;
            Parts << QString::number(65536u + Value);
            break;
        case 1:
            Part = 0;
            Parts << QString::fromLatin1(In.Chunk(3)).remove(u'.') + u'x';
            break;
        case 2:
            Part = Value;
            Parts << QStringLiteral(" %1\t").arg(Value);
            break;
        default:
            Part = Value;
            Parts << QString::number(Value);
            break;
        }
    }
    return Parts.join(u'.');
}

void VersionTexts(TInput &In)
{
    TVersion Versions[3] = {};
    for (TVersion &V : Versions) {
        if (In.Bool()) {
            TVersion Expected{};
            const QString Built = BuiltVersion(In, Expected);
            FUZZ_CHECK(Parse(Built, V));
            FUZZ_CHECK(V == Expected);
        } else {
            Parse(QString::fromLatin1(In.Chunk(24)), V);
        }
    }
    for (const TVersion &A : Versions) {
        FUZZ_CHECK(!Newer(A, A));
        for (const TVersion &B : Versions) {
            FUZZ_CHECK(!(Newer(A, B) && Newer(B, A)));
            FUZZ_CHECK(Newer(A, B) == (Packed(A) > Packed(B)));
        }
    }
}

// The server's version file: arbitrary bytes, or the section and key around a text from the input.
void VersionFile(TInput &In)
{
    const QString Name = TemporaryFile(QStringLiteral("Halvor2Version.txt"));
    QByteArray Bytes;
    QString Written;
    QByteArray Before;
    const bool Built = In.Bool();
    if (Built) {
        Written = QString::fromLatin1(In.Chunk(24));
        Written.remove(u'\r');
        Written.remove(u'\n');
        Before = In.Chunk(32);
        Bytes = Before + "\r\n[Halvor2]\r\nVersion=" + Written.toLatin1() + "\r\n" + In.Rest();
    } else {
        Bytes = In.Rest();
    }
    WriteFile(Name, Bytes);
    TVersion V{};
    const bool Ok = TApplicationUpdater::GetVersionFromFile(Name, V[0], V[1], V[2], V[3]);
    if (Ok) {
        TVersion Again{};
        FUZZ_CHECK(UpdatePackage::ParseVersion(Text(V), Again[0], Again[1], Again[2], Again[3]) &&
                   Again == V);
    }
    // A plain text (printable ASCII without blanks or quotes for the INI reader to take off, after ASCII
    // lines without a section of their own) reads exactly as the text itself.
    const auto Ascii = [](const QByteArray &B, char Low) {
        return std::all_of(B.begin(), B.end(), [Low](char C) { return C >= Low && C < 0x7F; });
    };
    const bool Plain = Built && Written == Written.trimmed() && !Written.contains(u'"') &&
                       Ascii(Written.toLatin1(), ' ') && Ascii(Before, '\0') && !Before.contains('[');
    if (Plain) {
        TVersion Direct{};
        FUZZ_CHECK(Ok == UpdatePackage::ParseVersion(Written, Direct[0], Direct[1], Direct[2], Direct[3]));
        FUZZ_CHECK(!Ok || Direct == V);
    }
}

void KeysAndNames(TInput &In)
{
    const QString Hex = QString::fromLatin1(In.Chunk(70));
    const QByteArray Key = UpdatePackage::PublicKeyFromHex(Hex);
    FUZZ_CHECK(Key.isEmpty() || Key.size() == 32);
    if (!Key.isEmpty())
        FUZZ_CHECK(Key.toHex() == Hex.trimmed().toLower().toLatin1());

    const QString Root = QStringLiteral("/srv/update/unpacked");
    const QByteArray Raw = In.Rest();
    for (const QString &Name : {QString::fromLatin1(Raw), QString::fromUtf8(Raw)}) {
        if (!UpdatePackage::EntryNameIsSafe(Name))
            continue;
        QString Relative = Name;
        Relative.replace(u'\\', u'/');
        const QString Target = QDir::cleanPath(Root + u'/' + Relative);
        FUZZ_CHECK(Target == Root || Target.startsWith(Root + u'/'));
        for (QChar C : Name)
            FUZZ_CHECK(C.unicode() >= 0x20);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    static void (*const Modes[])(TInput &) = {VersionTexts, VersionFile, KeysAndNames};
    TInput In(Data, Size);
    Modes[In.Below(std::size(Modes))](In);
    return 0;
}
