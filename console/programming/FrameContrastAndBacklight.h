#pragma once

// The contrast of the customer and operator displays and the backlight of the customer display and the
// keyboard, one "^z" packet for all four. Which settings a device has, and their upper limits, depend on the
// device family chosen; with "Aktualizuj automatycznie" ticked every change of a shown value is sent at once.

#include "FrameDescription.h"

#include <QList>

extern const console::FrameSpec TContrastAndBacklightFrameSpec;

namespace console {

// One device family: its name and the upper limit of each setting (0: the device lacks it), in the order
// LCD1Contrast, LCD1Backlight, KeyboardBacklight, LCD2Contrast.
struct TContrastFamily {
    const char *Name;
    int Limits[4];
};
const QList<TContrastFamily> &ContrastFamilies();
// The settings' edit names in packet order; the track bar of each is the name + "TrackBar".
const QStringList &ContrastSettings();
// "^z" with the four edits' texts, each ended by "/".
QByteArray ContrastPacket(const TFrameState &State);

} // namespace console

// The frame of the description with the automatic send: after a change React queues the packets it asks
// for (own list "AutoSends"); each is sent with the box unticked meanwhile, and the box is ticked again after
// a send that succeeded (a failed one is shown and leaves it unticked).
class TContrastAndBacklightFrame : public console::TSpecSendFrame {
    Q_OBJECT
public:
    explicit TContrastAndBacklightFrame(QWidget *Parent = nullptr);
    void BuildPackets(TPackets &Packets) override;

protected:
    void AfterReact(const QString &Changed) override;

private:
    QByteArray FQueued; // the packet of the automatic send under way
};
