#pragma once

// The read-out of one e-document ("!e"): portion after portion (a damaged one asked for again, ten times in a
// row at most; "not ready" asked again for kMaxNotReadyMs in a row at most), the JWS text, its JPK content as
// indented JSON (inflated when its metadata names DEFLATE) and the PNG visualization.

#include "FrameDescription.h"
#include "FrameRecordLoop.h"

#include <QByteArray>

class QLabel;

namespace console {
class TJsonView;
}

extern QString rstrJPKTooLarge;
extern QString rstrInvalidVisualization;

// The most bytes the JPK content of one document may inflate to.
inline constexpr qint64 kMaxJPKBytes = qint64(64) * 1024 * 1024;

// Raw DEFLATE data inflated; false when the result would pass Limit bytes (Out is then empty). Data that ends
// early or is damaged gives what was inflated before.
bool InflateRawDeflate(const QByteArray &Data, qint64 Limit, QByteArray &Out);

// The JPK content of a JWS in compact form as indented JSON (UTF-8): the payload, inflated when the header's
// JPK metadata names DEFLATE compression; empty when it is no valid JSON. Raises rstrJPKTooLarge when it
// would inflate past Limit bytes.
QByteArray EDocumentJPK(const QByteArray &Jws, qint64 Limit = kMaxJPKBytes);

extern const console::FrameSpec TEDocumentFrameSpec;

class TEDocumentFrame : public console::TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TEDocumentFrame(QWidget *Parent = nullptr);
    void Execute() override;
    void ProcessAnswer(const QByteArray &Answer) override;

    console::TJsonView *JPK = nullptr;
    QLabel *Image = nullptr;
    // The most the two buffers hold together (tests lower it).
    qint64 MaxDocumentBytes = console::kMaxCollectedBytes;
    // The most portions of one document, and how long the device may answer "not ready" in a row.
    int MaxPortions = kMaxDeviceRecords;
    int MaxPollMs = console::kMaxNotReadyMs;

private:
    // The result of the last answer.
    enum class TResult { Continue, Repeat, Finished };
    void Finish();
    TResult FResult = TResult::Finished;
    int FBadPackets = 0;
    // What the last answer was: a data portion, or the device's "not ready".
    bool FPortion = false, FNotReady = false;
    QByteArray FJWSBuffer, FImageBuffer;
};
