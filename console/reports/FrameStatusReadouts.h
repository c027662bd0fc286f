#pragma once

// Small read-outs of one status value, identity or counter of the device: the extended status (a monitor
// that repeats the SUB query), type and version, printed paper, drawer openings, the cashier status, the
// last error, the device identifier, the concessions' control number, program version and checksum, the
// updater version and the ownership type.

#include "FrameDescription.h"

#include <QStringList>

namespace console {

extern const FrameSpec TExtendedStatusFrameSpec;
extern const FrameSpec TReadVersionFrameSpec;
extern const FrameSpec TPrintedPaperQuantityFrameSpec;
extern const FrameSpec TDrawerOpenCountFrameSpec;
extern const FrameSpec TCashierStatusFrameSpec;
extern const FrameSpec TReadLastErrorFrameSpec;
extern const FrameSpec TReadDeviceIdFrameSpec;
extern const FrameSpec TConcessionsControlNumberFrameSpec;
extern const FrameSpec TVersionAndCRCFrameSpec;
extern const FrameSpec TActualizerVersionFrameSpec;
extern const FrameSpec TOwnershipTypeFrameSpec;

namespace statusreadouts {

// The extended status flags: the check list's text and the bit of the flags value it shows.
struct TStatusFlag {
    const char *Text;
    int Bit;
};
const std::vector<TStatusFlag> &ExtendedStatusFlags();
// One check per flag, in the list's order, from the 32-bit flags value.
QList<bool> ExtendedStatusChecks(quint32 Flags);
// Decodes a "@s" answer (frame and check digits tested) into the state; a flags field that is not
// hexadecimal raises EConvertError after the three numbers are shown.
void ParseExtendedStatus(TFrameState &State, const QByteArray &Answer);

} // namespace statusreadouts

// The extended status: its own read loop, repeated every 100 ms while "Ponawiaj" is checked, until it is
// cleared, its page is left, Esc is pressed or an exchange fails.
class TExtendedStatusFrame : public TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TExtendedStatusFrame(QWidget *Parent = nullptr);
    void Execute() override;
    // The pause between two rounds; tests shorten it.
    int PauseMs = 100;

protected:
    void hideEvent(QHideEvent *Event) override;

private:
    // Waits PauseMs with the window's input passing; Esc pressed meanwhile ends the run.
    void Pause();
    bool FLeft = false;
};

// The last error: the code ends at ETX under protocol version 2, which the decoder takes from the link.
class TReadLastErrorFrame : public TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TReadLastErrorFrame(QWidget *Parent = nullptr);
    void ProcessAnswer(const QByteArray &Answer) override;
};

} // namespace console
