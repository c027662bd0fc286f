#pragma once

// The device's cash-register information in eleven request variants ("#u", "#s", "23#s", "24#s", "22#s",
// "99#s", "50#s", "51#s"), each with its protocol flags, its check of the answer and its decoder; the status
// answer also sets the link's device-error flag.

#include "FrameDescription.h"

namespace console {

extern const FrameSpec TCashDeskInformationsFrameSpec;

namespace cashdeskinformations {

enum class TDecoder { Status, Additional, DocumentsFirst, DocumentsSecond, Counters };

// One request variant: the combo's text, the request after the ignored parameter (when it takes it), the
// protocol flags set before the send, the check of the answer and its decoder.
struct TRequestRow {
    const char *Text;
    bool IgnoredParameter;
    const char *Request;
    int ProtocolFlags;
    TAnswerCheck Check;
    TDecoder Decoder;
};
const std::vector<TRequestRow> &RequestRows();

// What a decoder gives: the memo's lines, and the device-error flag the status sets (-1: not touched).
struct TInformations {
    QList<QByteArray> Lines;
    int DeviceErrorPending = -1;
};
// The answer's check of the row (raising EInvalidPacketFrame or EInvalidPacketCRC) and its decoder.
TInformations DecodeInformations(int Item, const QByteArray &Answer);

} // namespace cashdeskinformations

class TCashDeskInformationsFrame : public TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TCashDeskInformationsFrame(QWidget *Parent = nullptr);
    // The row's protocol flags are set before its request goes out (and stay after the run).
    void BuildRequestPackets(TPackets &Packets) override;
    // The memo cleared first, so a refused answer leaves it empty; then the link's device-error flag.
    void ProcessAnswer(const QByteArray &Answer) override;
};

} // namespace console
