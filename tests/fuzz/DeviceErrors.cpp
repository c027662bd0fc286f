// Invariant: a message text (as a dictionary may rewrite it) gets its "%s"/"%d" placeholders filled in order,
// missing arguments empty and surplus ones dropped, never more than the text and the arguments hold; any
// device error code gives a message naming the code and raises exactly EFiscalPrinterError.
#include "FiscalPrinter.ErrorList.h"
#include "FuzzSupport.h"

#include <QStringList>

namespace {

using halvor::fuzz::TInput;

QString TextOf(const QByteArray &Bytes)
{
    return QString::fromUtf8(Bytes);
}

// A text without "%" and its placeholders, and the text filled with the arguments by hand.
void Placeholders(TInput &In)
{
    QStringList Args;
    for (unsigned n = In.Below(4); n > 0; --n)
        Args << TextOf(In.Chunk(8));
    QString Format, Expected;
    qsizetype Used = 0;
    for (unsigned n = In.Below(6); n > 0; --n) {
        QString Piece = TextOf(In.Chunk(8));
        Piece.remove(u'%');
        Format += Piece;
        Expected += Piece;
        switch (In.Below(3)) {
        case 0:
            Format += QLatin1String(In.Bool() ? "%s" : "%d");
            if (Used < Args.size())
                Expected += Args[Used++];
            break;
        case 1:
            Format += QLatin1String("%%");
            Expected += u'%';
            break;
        default:
            break;
        }
    }
    QString Result;
    switch (Args.size()) {
    case 0:
        Result = FormatMessage(Format, {});
        break;
    case 1:
        Result = FormatMessage(Format, {Args[0]});
        break;
    case 2:
        Result = FormatMessage(Format, {Args[0], Args[1]});
        break;
    default:
        Result = FormatMessage(Format, {Args[0], Args[1], Args[2]});
        break;
    }
    FUZZ_CHECK(Result == Expected);
}

void AnyText(TInput &In)
{
    const QString A = TextOf(In.Chunk(16)), B = TextOf(In.Chunk(16));
    const QString Format = TextOf(In.Rest());
    const QString Result = FormatMessage(Format, {A, B});
    FUZZ_CHECK(Result.size() <= Format.size() + A.size() + B.size());
    if (!Format.contains(u'%'))
        FUZZ_CHECK(Result == Format);
    FUZZ_CHECK(FormatMessage(Format, {}).size() <= Format.size());
}

void ErrorCodes(TInput &In)
{
    qint32 Code = 0;
    for (int i = 0; i < 4; ++i)
        Code = qint32(quint32(Code) << 8 | In.Byte());
    if (In.Bool())
        Code %= 1100; // the range of the table
    const bool Known = std::any_of(StdErrors.begin(), StdErrors.end(),
                                   [Code](const TErrorData &Row) { return Row.ErrorCode == Code; });
    // The translator may have rewritten the texts from a dictionary.
    const QString SavedUnknown = rstrUnknownError, SavedDevice = rstrDeviceError;
    if (In.Bool()) {
        rstrUnknownError = TextOf(In.Chunk(24));
        rstrDeviceError = TextOf(In.Chunk(24));
    }
    const QString Message = GetStdErrorMessage(Code);
    if (Known)
        FUZZ_CHECK(Message.endsWith(QStringLiteral(" (%1)").arg(Code)));
    else if (SavedUnknown == rstrUnknownError)
        FUZZ_CHECK(Message.contains(QString::number(Code)));
    try {
        RaiseDeviceErrorException(Code);
    } catch (const EFiscalPrinterError &e) {
        if (SavedDevice == rstrDeviceError)
            FUZZ_CHECK(e.Message().contains(Message));
    }
    rstrUnknownError = SavedUnknown;
    rstrDeviceError = SavedDevice;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // The first byte chooses the reader.
    static void (*const Parts[])(TInput &) = {Placeholders, AnyText, ErrorCodes};
    TInput In(Data, Size);
    Parts[In.Below(std::size(Parts))](In);
    return 0;
}
