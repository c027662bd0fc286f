// Invariant: any series of network-interface answers ("$if") and e-receipt answers ("?EPAR", "?EMF") gives
// interfaces and settings or the reader's own error (frame, check characters, integer), never another
// exception or undefined arithmetic; an interface is added only for a presence flag "1", with its texts as
// sent; the settings' texts are shown and the e-receipt key never appears in the masked answer for the log.
#include "FiscalPrinter.EReceipSettings.Reader.h"
#include "FiscalPrinter.NetworkInterfaces.Reader.h"
#include "FuzzSupport.h"

namespace {

// An answer as it came, or framed with its check characters (so the parse goes past the checks).
QByteArray Answer(halvor::fuzz::TInput &In, unsigned MaxLength)
{
    const bool frameIt = In.Below(8) != 0;
    const QByteArray bytes = In.Chunk(MaxLength);
    return frameIt ? TFiscalPrinterDataReader::GetPacket(bytes, AddCRC | AddFrame) : bytes;
}

void InterfacesCase(halvor::fuzz::TInput &In)
{
    TNetworkInterfaces list;
    TFiscalPrinterNetworkInterfacesReader reader(nullptr, &list);
    reader.SetInputCodePage(int(In.Below(4)));
    // As the reader's loop runs it: answers until the end marker, at most MAX_NETWORK_INTERFACES.
    for (int exchange = 0; exchange < MAX_NETWORK_INTERFACES && !reader.EndOfData && !In.Empty();
         ++exchange) {
        const QByteArray answer = Answer(In, 200);
        const int before = list.Count();
        try {
            reader.ParseResponse(answer);
        } catch (const EInvalidPacketFrame &) {
            FUZZ_CHECK(!TFiscalPrinterDataReader::FrameIsOK(answer));
            break;
        } catch (const EInvalidPacketCRC &) {
            FUZZ_CHECK(!TFiscalPrinterDataReader::CRCIsOK(answer));
            break;
        }
        QByteArray data = answer;
        TFiscalPrinterDataReader::DeleteFrame(data);
        const bool present = data.left(data.indexOf("$if")) == "1" && data.contains("$if");
        FUZZ_CHECK(list.Count() == before + (present ? 1 : 0));
        FUZZ_CHECK(reader.EndOfData == !present);
        if (!present)
            continue;
        // The five texts up to CR each (the last one up to the end of the answer), decoded in the device's
        // code page.
        const QList<QByteArray> texts = answer.mid(answer.indexOf("$if") + 3).split('\r');
        const TNetworkInterface *item = list[list.Count() - 1];
        FUZZ_CHECK(item->Name() == reader.PrnStrToStr(texts.value(0)));
        FUZZ_CHECK(item->MAC() == reader.PrnStrToStr(texts.value(1)));
        FUZZ_CHECK(item->IPAddress() == reader.PrnStrToStr(texts.value(2)));
    }
    FUZZ_CHECK(list.Count() <= MAX_NETWORK_INTERFACES);
}

void EReceiptCase(halvor::fuzz::TInput &In)
{
    TEReceiptSettings settings;
    TFiscalPrinterEReceiptSettingsReader reader(nullptr, &settings);
    for (int exchange = 0; exchange < 2 && !In.Empty(); ++exchange) {
        QByteArray answer;
        if (In.Bool()) {
            // A well-formed general answer around a key of the input's bytes.
            const QByteArray key = "SEKRET" + In.Chunk(16).replace('\r', '.').replace('\x1b', '.');
            answer = TFiscalPrinterDataReader::GetPacket("3?EPAR" + In.Chunk(20).replace('\r', '.') +
                                                             "\r1/1/0/" + key + '\r' + In.Chunk(40),
                                                         AddCRC | AddFrame);
            const QByteArray masked = MaskEReceiptKey(answer);
            FUZZ_CHECK(!masked.contains("SEKRET") || answer.count("SEKRET") > 1);
        } else {
            answer = Answer(In, 200);
            (void)MaskEReceiptKey(answer);
        }
        try {
            reader.ParseResponse(answer);
        } catch (const EInvalidPacketFrame &) {
            FUZZ_CHECK(!TFiscalPrinterDataReader::FrameIsOK(answer));
            return;
        } catch (const EInvalidPacketCRC &) {
            FUZZ_CHECK(!TFiscalPrinterDataReader::CRCIsOK(answer));
            return;
        } catch (const EInvalidIntegerInResponse &) {
            return;
        }
        // Whatever came, the record's texts can be shown.
        (void)settings.ToString();
        (void)settings.ModeToStr();
        (void)settings.DataFormatToStr();
        (void)settings.EDocumentsToStr();
        if (answer.contains("?EPAR") || answer.contains("?EMF"))
            FUZZ_CHECK(!settings.AfterReset());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::TInput In(Data, Size);
    if (In.Bool())
        InterfacesCase(In);
    else
        EReceiptCase(In);
    return 0;
}
