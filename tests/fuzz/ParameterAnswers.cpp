// Invariant: any parameter answer ("^c" values, "#R" name and version) fills the parameters or raises the
// reader's own error (frame, check characters, integer or conversion error); every value read is the device's
// bytes unchanged (back to the same bytes, WLAN names unescaped), parameters the answer does not name are
// marked missing, and the masked form for the log hides every secret parameter's value.
#include "Common.Conversions.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.Parameters.Writer.h"
#include "FuzzSupport.h"

#include <QHash>

namespace {

const TFiscalPrinterParams &Table()
{
    static const TFiscalPrinterParams All = TFiscalPrinterParams::CreateAll();
    return All;
}

struct TEntry {
    int Number;
    QByteArray Value;
    qsizetype Offset; // of the value in the answer
};

// The entries of a "^c" answer as the device sends them: count "^c", then number CR value CR per entry.
// False when a number is not one.
bool Entries(const QByteArray &Answer, int Count, QList<TEntry> &Out)
{
    // Inside the frame (the reader takes the answer only framed).
    const QByteArray data = Answer.mid(2, Answer.size() - 4);
    qsizetype at = data.indexOf("^c") + 2;
    auto next = [&]() {
        const qsizetype cr = data.indexOf('\r', at);
        const qsizetype end = cr < 0 ? data.size() : cr;
        const std::pair<qsizetype, QByteArray> field{at + 2, data.mid(at, end - at)};
        at = std::min(end + 1, data.size());
        return field;
    };
    for (int i = 0; i < Count; ++i) {
        bool ok = false;
        const int number = next().second.toInt(&ok);
        if (!ok)
            return false;
        const auto [offset, value] = next();
        Out.append({number, value, offset});
    }
    return true;
}

void ValuesCase(const QByteArray &Answer)
{
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
    TFiscalPrinterParamsReader reader(nullptr, &params);
    try {
        reader.ParseResponse(Answer);
    } catch (const EInvalidPacketFrame &) {
        return;
    } catch (const EInvalidPacketCRC &) {
        return;
    } catch (const EInvalidIntegerInResponse &) {
        return;
    } catch (const EConvertError &) {
        return;
    }
    if (!Answer.contains("^c"))
        return;

    QByteArray data = Answer;
    TFiscalPrinterDataReader::DeleteFrame(data);
    const int count = std::max(0, data.left(data.indexOf("^c")).toInt());
    QList<TEntry> entries;
    FUZZ_CHECK(count <= Answer.size());
    FUZZ_CHECK(Entries(Answer, count, entries));
    QHash<int, QByteArray> last;
    for (const TEntry &e : entries)
        last[e.Number] = e.Value;
    const QByteArray masked = MaskSecretParameterValues(Answer);
    for (const auto &param : params) {
        const auto found = last.constFind(param->Index());
        if (param.get() != params.GetByIndex(param->Index()))
            continue; // a second row of the same number is never filled
        FUZZ_CHECK(param->Exists() == (found != last.constEnd()));
        FUZZ_CHECK(param->Visible() == param->Exists());
        if (found == last.constEnd())
            continue;
        if (ValueIsWLANName(*param))
            FUZZ_CHECK(param->Value() == UnescapeWLANName(QString::fromLatin1(*found)));
        else
            FUZZ_CHECK(TConverter::StrToAnsi(param->Value()) == *found);
    }
    // A secret value of an answer that can be followed is covered in the masked form.
    for (const TEntry &e : entries)
        if (IsSecretParameter(e.Number) && !e.Value.isEmpty() && e.Value.count('*') != e.Value.size())
            FUZZ_CHECK(!masked.startsWith(Answer.left(e.Offset + e.Value.size())));
}

void NameCase(const QByteArray &Answer)
{
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
    TFiscalPrinterParamsReader reader(nullptr, &params);
    reader.ParseResponse(Answer); // the name answer carries no check characters: nothing to refuse
    const qsizetype marker = Answer.indexOf("#R");
    if (marker < 0) {
        FUZZ_CHECK(params.DeviceName().isEmpty() && params.DeviceVersion().isEmpty());
        return;
    }
    const QByteArray rest = Answer.mid(marker + 2);
    const qsizetype slash = rest.indexOf('/');
    const QByteArray name = slash < 0 ? rest : rest.left(slash);
    const QByteArray version = slash < 0 ? QByteArray() : rest.mid(slash + 1).split('\x1b').first();
    FUZZ_CHECK(TConverter::StrToAnsi(params.DeviceName()) == name);
    FUZZ_CHECK(TConverter::StrToAnsi(params.DeviceVersion()) == version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    (void)Table();
    halvor::fuzz::TInput In(Data, Size);
    const unsigned mode = In.Below(4);
    const QByteArray bytes = In.Rest();
    switch (mode) {
    case 0: // the values answer framed with its check characters
        ValuesCase(TFiscalPrinterDataReader::GetPacket(bytes, AddCRC | AddFrame));
        break;
    case 1: // the values answer as it came
        ValuesCase(bytes);
        break;
    case 2:
        if (!bytes.contains("^c"))
            NameCase(bytes);
        break;
    default: {
        // The masked form on its own: an answer without CR shows as it came.
        const QByteArray masked = MaskSecretParameterValues(bytes);
        if (!bytes.contains('\r'))
            FUZZ_CHECK(masked == bytes);
        break;
    }
    }
    return 0;
}
