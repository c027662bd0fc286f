#pragma once

// The device's displays: the customer and operator text displays ("$d", "!d"), the graphic customer display
// ("$d" with 200, 4, 98 and 99), the clock, three lines and a QR code ("2;" "!d"), the QR text ("!qr") and
// the read-out of the connected displays ("?D").

#include "FrameDescription.h"

#include <QImage>

extern const console::FrameSpec TDisplayFrameSpec;
extern const console::FrameSpec TGraphicDisplayFrameSpec;
extern const console::FrameSpec TConnectedDisplaysFrameSpec;
extern const console::FrameSpec TQRCodeTextFrameSpec;
extern const console::FrameSpec TDisplayQRCodeFrameSpec;

namespace console {

// The protocol flags of a text display item: 2 (framed, no check) for the "$d" items 0 to 14, 3 for "!d".
int DisplayProtocolFlags(int Item);

// The graphic display's size.
inline constexpr int DisplayPictureWidth = 126, DisplayPictureHeight = 32;
// A loaded picture as the display takes it: black and white by a threshold at half brightness, cut at the
// right and bottom or extended (white) to 126 x 32.
QImage DisplayPicture(const QImage &Loaded);
// Column by column from the left, height / 8 bytes a column from the top; bit b of byte j is the pixel of row
// 8 j + b, set when it is not black.
QByteArray DisplayBytes(const QImage &Picture);
// Base64 with CR LF after every 76 characters.
QByteArray DisplayBase64(const QByteArray &Bytes);

} // namespace console

// The text display frame sets its protocol flags for the chosen item before each build.
class TDisplayFrame : public console::TSpecSendFrame {
    Q_OBJECT
public:
    explicit TDisplayFrame(QWidget *Parent = nullptr);
    void BuildPackets(TPackets &Packets) override;
};
