// Invariant: every answer reader of the console link gives its fields (each a piece of the answer, which the
// split and the join give back) or EConvertError; wrapped envelopes and channel chunks unwrap to what went
// in, and the secret ranges of a framed packet still cover the secret's own bytes.
#include "Common.Conversions.h"
#include "ConsoleCommunication.h"
#include "DQX210.Commands.h"
#include "DQX210.Protocol.h"
#include "DQX210.h"
#include "FuzzSupport.h"
#include "YLQCommDevices.h"

namespace {

using namespace qx210;

void CheckReplySplit(const QByteArray &Reply, int Version)
{
    const TReplySplit split = SplitReply(Reply, Version);
    FUZZ_CHECK(!split.CodeText.contains("#Z"));
    FUZZ_CHECK(!split.Command.contains(Version == pvSTX ? ETX : ESC));
    // The code, the mark and the command stand side by side in the reply; without the mark the code is the
    // reply's end.
    const bool joined = Reply.contains(split.CodeText + "#Z" + split.Command);
    FUZZ_CHECK(joined || (split.Command.isEmpty() && Reply.endsWith(split.CodeText)));
}

void CheckEnvelope(const QByteArray &Answer, const QByteArray &Text)
{
    const THuginCheck check = CheckHuginFrame(Answer);
    FUZZ_CHECK(Answer.endsWith(check.Frame));
    FUZZ_CHECK(check.HasEOT == Answer.contains(EOT));
    if (check.SumOK)
        FUZZ_CHECK(check.Received.size() == 4 && check.Received == check.Computed);
    (void)UnwrapHuginFrame(Answer);

    const QByteArray wrapped = WrapHuginFrame(Text);
    const THuginCheck own = CheckHuginFrame(wrapped);
    FUZZ_CHECK(own.HasEOT && own.SumOK && own.Frame == wrapped);
    const qsizetype etx = Text.indexOf(ETX);
    FUZZ_CHECK(UnwrapHuginFrame(wrapped) == (etx < 0 ? Text : Text.left(etx)));
}

void CheckChunks(const QByteArray &Answer, const QByteArray &Text, int Channel)
{
    FUZZ_CHECK(UnwrapChannelChunks(Answer).size() <= Answer.size());
    const QByteArray wrapped = WrapChannelChunks(Text, Channel);
    FUZZ_CHECK(UnwrapChannelChunks(wrapped) == Text);
    FUZZ_CHECK(wrapped.size() == Text.size() + 3 * ((Text.size() + 253) / 254));
}

// The secret's bytes, read back from the framed packet through the moved ranges, are the secret itself.
void CheckFramedSecrets(const QByteArray &Text, const TSecretField &Secret, int Flags, int Version,
                        int Channel)
{
    const TWireText wire = FramePacket(Text, Flags, Version, Channel, {Secret});
    QByteArray covered;
    for (const TSecretField &s : wire.Secrets) {
        FUZZ_CHECK(s.Offset >= 0 && s.Length >= 0 && s.Offset + s.Length <= wire.Bytes.size());
        covered += wire.Bytes.mid(s.Offset, s.Length);
    }
    FUZZ_CHECK(covered == Text.mid(Secret.Offset, Secret.Length));
    (void)MaskedPrintable(wire.Bytes, wire.Secrets);
}

void CheckStatus(const QByteArray &Answer, int Version, bool SecondCurrency, bool UseU)
{
    try {
        const TStatusParse parse = ParseStatus(Answer, Version, SecondCurrency, UseU);
        FUZZ_CHECK(parse.Lines.size() >= 8);
    } catch (const EConvertError &) {
    }
}

void CheckSmallReaders(const QByteArray &Answer)
{
    for (const TSecretField &s : NAAKKeyRule(Answer))
        FUZZ_CHECK(s.Offset >= 0 && s.Length >= 0 && s.Offset + s.Length <= Answer.size());
    try {
        const QString text = qx210cmd::DateTimeAnswerText(Answer);
        FUZZ_CHECK(text.size() >= 16);
    } catch (const EConvertError &) {
    }
    // The items are pieces of the text without their quotes and delimiters.
    qsizetype itemBytes = 0;
    for (const QString &item : qx210cmd::DelimitedItems(Answer))
        itemBytes += item.size();
    FUZZ_CHECK(itemBytes <= Answer.size());

    // The link string of the command line and the hub keys: a value or the integer conversion error.
    const QString config = TConverter::AnsiToStr(Answer);
    (void)ConfigValue(config, QStringLiteral("Port"), QStringLiteral("none"));
    (void)console::GetConnectionType(config);
    (void)console::ExtractedHubChannelName(config);
    (void)console::ExtractedHubLinkName(config);
    (void)console::ExtractedConnectToHubAsMaster(config);
    // A port name from the settings or the command line names a device, never a path out of /dev.
    const TPortNameCheck posix = CheckPortName(config, TPortPlatform::Posix, {});
    FUZZ_CHECK((posix.Kind != pkNone) == posix.Accepted);
    FUZZ_CHECK(!posix.Accepted ||
               (posix.Name.startsWith(QLatin1String("/dev/")) && !posix.Name.contains("..")));
    const TPortNameCheck windows = CheckPortName(config, TPortPlatform::Windows, {});
    FUZZ_CHECK((windows.Kind != pkNone) == windows.Accepted);
    FUZZ_CHECK(!windows.Accepted ||
               (windows.Name.size() <= 6 && (windows.Name.startsWith(QLatin1String("COM")) ||
                                             windows.Name.startsWith(QLatin1String("LPT")))));
    for (int (*reader)(const QString &) :
         {&console::ExtractedHubChannelID, &console::ExtractedKAVRCommHubTimeout}) {
        try {
            (void)reader(config);
        } catch (const EConvertError &) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::TInput In(Data, Size);
    const int version = int(In.Below(4));
    const int flags = int(In.Below(8));
    const int channel = int(In.Below(4));
    const bool secondCurrency = In.Bool();
    const bool useU = In.Bool();
    const unsigned secretFrom = In.Byte(), secretLength = In.Byte();
    const QByteArray text = In.Chunk(In.Bool() ? 40 : 255);
    const QByteArray answer = In.Rest();

    CheckReplySplit(answer, version);
    CheckEnvelope(answer, text);
    CheckChunks(answer, text, channel);
    const qsizetype from = text.isEmpty() ? 0 : qsizetype(secretFrom % text.size());
    const qsizetype length = std::min<qsizetype>(secretLength, text.size() - from);
    CheckFramedSecrets(text, {from, length}, flags, version, channel);
    CheckStatus(answer, version, secondCurrency, useU);
    CheckSmallReaders(answer);

    // Recorded traffic: the frames and the bytes between them joined give the text back.
    FUZZ_CHECK(SplitSequenceFrames(answer).join() == answer);
    FUZZ_CHECK(PrepareSequence(answer, version == 1 ? 2 : 0) == answer);
    (void)PrepareSequence(answer, 1);
    return 0;
}
