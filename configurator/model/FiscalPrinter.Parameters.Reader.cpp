/*
 * Reads the printer's parameters, name and version into a TFiscalPrinterParams table and masks
 * secret values in the log and in error messages. Execute sets the error mode, sends the packets
 * of GetRequests in turn and passes each answer to ParseResponse, which tells the two kinds of
 * answer apart by their marker. SecretValueFields supplies the ranges to mask for both uses.
 * ReadParameters runs such a reader over a link from the provider given to SetLinkProvider, and
 * GetLineLength builds on it and caches its result.
 */
#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.Parameters.Secrets.h"

#include "Common.Conversions.h"
#include "Communication.Config.Utils.h"
#include "Communication.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Parameters.Writer.h"

#include <QLocale>

#include <algorithm>
#include <optional>

QString rstrParametersObjectNotAssigned =
    QStringLiteral("Obiekt przechowujący parametry urządzenia nie został przypisany.");
QString rstrParametersReaderExecuteFailed = QStringLiteral("Odczyt parametrów drukarki nie powiódł się.");

namespace {

constexpr int ReaderTimeout = 1000;
constexpr char CR = '\r';
constexpr char ESC = '\x1B';

// Shared by all callers: LINE_LENGTH_UNKNOWN means that no width has been worked out yet.
int LineLength = LINE_LENGTH_UNKNOWN;
// Borrowed, so the provider must outlive its use here; ReadParameters raises while it is null.
TLinkProvider *LinkProvider = nullptr;

void Progress(const TOnDataTransferProgress &OnProgress, int Max, int Position)
{
    if (OnProgress)
        OnProgress(0, Max, Position);
}

// Wire bytes as program text, one character per byte.
QString CharsOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

// A device text as it is held in the program and in the parameter file: each byte as its Windows-1250
// character (the five bytes the code page leaves undefined as the character of the same code), so it goes
// back to the device and into the file as the very same byte, whatever code page the device meant.
QString DeviceText(const QByteArray &bytes)
{
    return TConverter::AnsiToStr(bytes);
}

// A decimal integer and nothing else; otherwise the conversion error.
int StrToInt(const QString &text)
{
    bool ok = false;
    int value = 0;
    // Only one leading minus is let through, so texts such as "+5" or " 5" are refused before
    // toInt sees them.
    const bool digits = !text.isEmpty() && std::all_of(text.begin() + ((text[0] == u'-') ? 1 : 0), text.end(),
                                                       [](QChar c) { return c >= u'0' && c <= u'9'; });
    // A lone "-" passes the digit test, because nothing follows the sign, and is excluded here. A
    // number too large for int leaves ok false and raises below.
    if (digits && text != QStringLiteral("-"))
        value = text.toInt(&ok, 10);
    if (!ok) {
        QString message = rstrInvalidInteger;
        throw EConvertError(message.replace(QStringLiteral("%s"), text));
    }
    return value;
}

// A parameter number: decimal digits and nothing else.
bool ParseNumber(const QByteArray &text, int &value)
{
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// The byte ranges of the parameter answer that the log and the messages must not show.
QList<TSecretField> SecretValueFields(const QByteArray &Answer)
{
    // Single values are picked out only when the whole answer fits the pattern of count, "^c",
    // entries and two check characters. On any mismatch the range of all values is returned, so a
    // damaged answer is masked more widely, not less.
    const QByteArray frameStart("\x1bP");
    const QByteArray frameEnd("\x1b\\");
    const qsizetype begin = Answer.startsWith(frameStart) ? frameStart.size() : 0;
    const qsizetype end = Answer.size() - begin >= frameEnd.size() && Answer.endsWith(frameEnd)
                              ? Answer.size() - frameEnd.size()
                              : Answer.size();
    if (end <= begin)
        return {};
    // Every value ends with CR; without one there is no value to hide.
    const qsizetype lastCR = Answer.lastIndexOf(CR, end - 1);
    if (lastCR < begin)
        return {};
    const qsizetype marker = Answer.indexOf("^c", begin);
    const bool marked = marker >= 0 && marker < lastCR;
    // Without a usable "^c" the start of the values is unknown, so the range begins right after
    // the frame start.
    const qsizetype valuesFrom = marked ? marker + 2 : begin;
    // What follows the last entry is the two check characters.
    const bool checkTail = end - (lastCR + 1) == 2;
    // When the tail is not exactly two characters, it is included in the range, since it can be
    // part of a value that was cut off.
    const QList<TSecretField> all{{valuesFrom, (checkTail ? lastCR + 1 : end) - valuesFrom}};
    int count = 0;
    if (!marked || !checkTail || !ParseNumber(Answer.mid(begin, marker - begin), count))
        return all;

    QList<TSecretField> fields;
    int entries = 0;
    // Each pass takes one number and one value, both ended by CR. In the unframed answer "1^c12",
    // CR, "abc", CR and two check characters, numberEnd is 5 and valueEnd is 9; if 12 is a secret
    // parameter, the range is offset 6, length 3.
    for (qsizetype at = valuesFrom; at <= lastCR; ++entries) {
        const qsizetype numberEnd = Answer.indexOf(CR, at);
        // A number with no CR-ended value after it gives -1, and then everything is masked.
        const qsizetype valueEnd = numberEnd < lastCR ? Answer.indexOf(CR, numberEnd + 1) : -1;
        int number = 0;
        if (valueEnd < 0 || !ParseNumber(Answer.mid(at, numberEnd - at), number))
            return all;
        if (IsSecretParameter(number))
            fields.append({numberEnd + 1, valueEnd - numberEnd - 1});
        at = valueEnd + 1;
    }
    // A stray CR inside a value shifts the pairing of numbers and values; when the entries then
    // disagree with the announced count, the single ranges are not used.
    return entries == count ? fields : all;
}

} // namespace

QByteArray MaskSecretParameterValues(const QByteArray &Answer)
{
    return MaskSecretFields(Answer, SecretValueFields(Answer));
}

QList<TSecretField> SecretParameterValueFields(const QByteArray &Answer)
{
    return SecretValueFields(Answer);
}

bool ValueIsWLANName(const TFiscalPrinterParam &Param)
{
    // The label alone decides, so renaming a parameter's label in the table can change how its
    // value is decoded.
    return QLocale().toUpper(Param.Option().Label()).contains(QStringLiteral("SSID"));
}

QString UnescapeWLANName(const QString &Value)
{
    const QString escape = QStringLiteral("\\x");
    if (!Value.contains(escape))
        return Value;
    // Bytes are collected first and decoded together, because one UTF-8 character can span several
    // escapes: "Caf\xC3\xA9" becomes the bytes 43 61 66 C3 A9 and then "Café". Unescaped
    // characters must stand for one byte each, as only their low eight bits are kept.
    QByteArray bytes;
    bytes.reserve(Value.size());
    for (qsizetype i = 0; i < Value.size();) {
        if (Value.mid(i, 2) == escape) {
            bytes.append(static_cast<char>(TConverter::HexToInt(Value.mid(i + 2, 2)) & 0xFF));
            i += 4;
        } else {
            bytes.append(static_cast<char>(Value[i].unicode() & 0xFF));
            ++i;
        }
    }
    return QString::fromUtf8(bytes);
}

// ---- TFiscalPrinterParamsReader ----

TFiscalPrinterParamsReader::TFiscalPrinterParamsReader(TCommunication *ACommunication,
                                                       TFiscalPrinterParams *AParameters)
    : TFiscalPrinterDataReader(ACommunication), FParameters(AParameters)
{
}

TPackets TFiscalPrinterParamsReader::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    // The range covers the parameters the table knows; a number without a row (-1) is not asked for.
    int first = -1, last = -1;
    // Rows 3, -1 and 10 give "0;1^c3/10/". Numbers in the gaps are requested too, and
    // ParseResponse skips those that have no row.
    for (const auto &param : *FParameters) {
        const int index = param->Index();
        if (index < 0)
            continue;
        first = first < 0 ? index : std::min(first, index);
        last = std::max(last, index);
    }
    if (first >= 0)
        AddPacket(packets, "0;1^c" + QByteArray::number(first) + '/' + QByteArray::number(last) + '/');
    AddPacket(packets, "#v");
    return packets;
}

void TFiscalPrinterParamsReader::ParseResponse(const QByteArray &Response)
{
    if (Response.contains("^c")) {
        TFiscalPrinterDataReader::ParseResponse(Response);
        QByteArray answer = Response;
        DeleteFrame(answer);
        // All parameters are marked as absent first, so that those missing from the answer end up
        // not existing and hidden.
        for (const auto &param : *FParameters) {
            param->SetExists(false);
            param->SetVisible(false);
        }
        const QByteArray countText = StrToken(&answer, "^c");
        const int count = StrToInt(CharsOf(countText));
        // Failure messages show the answer with the passwords masked, and the failing field too. The fields'
        // places in Response are followed along with the tokenizer: after ESC "P", the count and "^c".
        const QList<TSecretField> secrets = SecretValueFields(Response);
        const QByteArray masked = MaskSecretFields(Response, secrets);
        const qsizetype dataEnd = Response.size() - 2; // before ESC "\"
        // With the count text "12" the first entry starts at 2 + 2 + 2 = 6.
        qsizetype at = 2 + countText.size() + 2;
        // Returns the range of the next field in Response and moves past its CR. A field without
        // CR reaches to dataEnd, and at never goes beyond that point, so further calls give empty
        // ranges.
        const auto nextField = [&]() {
            const qsizetype cr = Response.indexOf(CR, at);
            const qsizetype fieldEnd = cr < 0 ? dataEnd : cr;
            const qsizetype fieldStart = std::min(at, fieldEnd);
            at = std::min(fieldEnd + 1, dataEnd);
            return std::pair{fieldStart, fieldEnd};
        };
        const QByteArray separator(1, CR);
        for (int i = 0; i < count; ++i) {
            const auto [numberStart, numberEnd] = nextField();
            int number = 0;
            try {
                number = ExtractInteger(masked, separator);
            } catch (const EInvalidIntegerInResponse &) {
                QList<TSecretField> inField;
                // The ranges count from the start of Response, but the field is cut out on its
                // own, so they are shifted to its start.
                for (const TSecretField &f : secrets)
                    inField.append({f.Offset - numberStart, f.Length});
                const QByteArray field =
                    MaskSecretFields(Response.mid(numberStart, numberEnd - numberStart), inField);
                throw EInvalidIntegerInResponse(
                    FormatMessage(rstrInvalidIntegerInResponse,
                                  {TConverter::StrToPrintable(field), TConverter::StrToPrintable(masked)}));
            }
            // Steps over the value so that the position keeps pace with the extraction on the next
            // line. Both happen before the table lookup; otherwise a number without a row would
            // make the next pass read a value as a number.
            nextField();
            const QByteArray value = ExtractString(separator);
            TFiscalPrinterParam *param = FParameters->GetByIndex(number);
            if (!param)
                continue;
            param->SetExists(true);
            param->SetVisible(true);
            // WLAN names are kept at one character per byte, since UnescapeWLANName needs the raw
            // bytes for its UTF-8 decoding.
            param->SetValue(ValueIsWLANName(*param) ? UnescapeWLANName(CharsOf(value)) : DeviceText(value));
        }
        return;
    }
    // An answer with neither "^c" nor "#R" leaves the table untouched.
    const qsizetype marker = Response.indexOf("#R");
    if (marker >= 0) {
        // The name-and-version answer carries no check characters.
        QByteArray answer = Response.mid(marker + 2);
        FParameters->SetDeviceName(DeviceText(StrToken(&answer, "/")));
        FParameters->SetDeviceVersion(DeviceText(ExtractString(QByteArray(1, ESC))));
    }
}

QByteArray TFiscalPrinterParamsReader::MaskedAnswer(const QByteArray &Response) const
{
    return MaskSecretParameterValues(Response);
}

bool TFiscalPrinterParamsReader::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    // GetRequests and ParseResponse use the table without testing it, so a null pointer has to be
    // refused before they run.
    if (!FParameters)
        throw EParametersObjectNotAssigned(rstrParametersObjectNotAssigned);

    TRequestScope scope(FCommunication, ReaderTimeout);
    FParameters->Reset();
    const TPackets requests = GetRequests();
    // Two requests give a maximum of 4: positions 0 to 2 cover the preparation, 3 and 4 the
    // answers.
    const int max = static_cast<int>(requests.size()) + 2;

    Progress(OnProgress, max, 0);
    ClearLastNativeError();
    Progress(OnProgress, max, 1);
    if (!Send(GetCommandSetErrorMode(1)) || !Check(false))
        throw ESetErrorModeFailed(rstrSetErrorModeFailed);
    Progress(OnProgress, max, 2);

    bool ok = false;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        QByteArray response;
        // The answer to the parameter query holds the passwords and PINs: the log shows them masked.
        std::optional<TReceivedMaskGuard> masking;
        // The mask has to be in place before the answer is read. The guard lives for one pass of
        // the loop, so masking ends before the next request is sent.
        if (requests[i].contains("^c"))
            masking.emplace(FCommunication, MaskSecretParameterValues);
        ok = Send(requests[i]) && Read(response);
        if (ok)
            ParseResponse(response);
        Progress(OnProgress, max, static_cast<int>(i) + 3);
    }
    return ok;
}

// ---- Link provider and the routines on top of the reader ----

TCommunication *TConfigStringLinkProvider::EnterCommunication()
{
    return ::EnterCommunication(FConfigString);
}

void TConfigStringLinkProvider::LeaveCommunication()
{
    ::LeaveCommunication();
}

void SetLinkProvider(TLinkProvider *Provider)
{
    LinkProvider = Provider;
}

TLinkProvider *GetLinkProvider()
{
    return LinkProvider;
}

bool ReadParameters(const QList<int> &Indexes, QStringList &Values)
{
    if (!LinkProvider)
        throw ECommunicationObjectNotAssigned(rstrCommunicationObjectNotAssigned);
    TCommunication *link = LinkProvider->EnterCommunication();
    // Gives the link back on every way out, exceptions included. It is declared before params and
    // reader and so destroyed after them: the reader is gone by the time the link is released.
    struct TGiveBack {
        TLinkProvider *Provider;
        ~TGiveBack() { Provider->LeaveCommunication(); }
    } giveBack{LinkProvider};

    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected(Indexes);
    TFiscalPrinterParamsReader reader(link, &params);
    if (!reader.Execute())
        return false;
    QStringList values;
    values.reserve(Indexes.size());
    for (int index : Indexes) {
        const TFiscalPrinterParam *param = params.GetByIndex(index);
        // A parameter the device did not report gives an empty string, so the result keeps one
        // entry per index, in the order asked.
        values.append(param && param->Exists() ? param->Value() : QString());
    }
    // Assigned only after a successful read; on false or an exception the caller's list keeps its
    // content.
    Values = values;
    return true;
}

int GetLineLength(const QString &Device)
{
    // One width is cached for all devices, so ResetLineLength has to be called before asking about
    // a different one.
    Q_UNUSED(Device);
    if (LineLength != LINE_LENGTH_UNKNOWN)
        return LineLength;

    // This fallback is returned but never cached, so the next call asks the device again.
    constexpr int Unknown = 42;
    QStringList values;
    if (!ReadParameters({64, 65}, values) || values.value(0).isEmpty())
        return Unknown;
    const int width = StrToInt(values.value(0));
    if (width == 0) { // 57 mm
        LineLength = 44;
        return LineLength;
    }
    // Parameter 65 counts only at this width. Font 0 gives 64 and font 1 gives 44; any other
    // number gives the uncached fallback.
    if (width == 1) { // 80 mm: normal or enlarged font
        const int font = StrToInt(values.value(1));
        if (font == 0)
            LineLength = 64;
        else if (font == 1)
            LineLength = 44;
        else
            return Unknown;
        return LineLength;
    }
    return Unknown;
}

void ResetLineLength()
{
    // Makes the next GetLineLength read the device again.
    LineLength = LINE_LENGTH_UNKNOWN;
}
