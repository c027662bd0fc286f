#pragma once

// The device's single-byte status queries DLE and ENQ: one query of each with the decoded flags and the
// answer times, and a repeated test of the queries (or of a test printout line by line with an ENQ after
// each line) with the count of passes and their mean duration.

#include "FrameDescription.h"

namespace console {

extern const FrameSpec TDLEAndENQStatusFrameSpec;
extern const FrameSpec TDLEAndENQTestFrameSpec;

namespace statusbytes {

inline constexpr char DLE = '\x10';
inline constexpr char ENQ = '\x05';

// The layout of one status byte: which bits must be set and clear for the byte to be an answer to the
// query (the same tests as the link's own checks), and the flag bits its check list shows, in list order.
struct TStatusByteLayout {
    unsigned char Mask;
    unsigned char Value;
    std::vector<int> Bits;
    QStringList Items;
    const char *NotAnAnswer;
};
const TStatusByteLayout &DLELayout();
const TStatusByteLayout &ENQLayout();

// Decodes the status edit of the panel Panel ("DLE" or "ENQ") into its check list or its memo; an empty
// edit leaves both as they are.
void DecodeStatusByte(TFrameState &State, const QString &Panel);

// The line packet of the test printout for line Line (sent with check digits and frame).
QByteArray TestPrintoutLine(int Line);

} // namespace statusbytes

// "Odbierz": DLE, then ENQ, each when its box is checked, with the answer time in milliseconds.
class TDLEAndENQStatusFrame : public TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TDLEAndENQStatusFrame(QWidget *Parent = nullptr);
    void Execute() override;

private:
    void QueryStatus(const QString &Panel, char Query);
};

// "Testuj": the chosen test Count times; "Ilość wykonanych testów" and the mean time follow every 50 passes
// and the last one.
class TDLEAndENQTestFrame : public TBasicFrame, public TSpecFrameCore {
    Q_OBJECT
public:
    explicit TDLEAndENQTestFrame(QWidget *Parent = nullptr);
    void Execute() override;
    void ButtonTestClick() { Execute(); }

private:
    // One control byte out and at most one byte back, which is not evaluated.
    void Exchange(char Query);
};

} // namespace console
