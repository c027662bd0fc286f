#pragma once

// The named animations of a device with a graphic display ("@A"): upload a file in base64 blocks, activate,
// delete or check one, list them, read the active one's name, switch the showing off and delete them all.
// The file is opaque bytes; its name without the folder names the animation in the device.

#include "FrameDescription.h"

class QPushButton;

extern const console::FrameSpec TAnimationFrameSpec;

namespace console {

// The bytes of one upload block.
inline constexpr int AnimationBlockSize = 23808;

// The upload packets of a file: "0;1@A" (first) or "1;1@A" (further), the file size, the block's base64
// length, the encoded name, CR, the block in base64 without line breaks, CR.
TPackets AnimationUploadPackets(const QByteArray &FileBytes, const QByteArray &EncodedName);

// Whether the action (item of "ActionType") sends, so that the run checks the device after its packets.
bool AnimationActionSends(int Action);

} // namespace console

// The row buttons over the grid's selected row, the progress of an upload and the link.
class TAnimationFrame : public console::TSpecSendOrReadFrame {
    Q_OBJECT
public:
    explicit TAnimationFrame(QWidget *Parent = nullptr);

    void BuildSendPackets(TPackets &Packets) override;
    void BuildRequestPackets(TPackets &Packets) override;
    void ProcessAnswer(const QByteArray &Answer) override;

    QPushButton *ReadAnimationCRC, *ActivateAnimation, *DeleteAnimation;

    // The row buttons' handlers: select their action and run it ("Usuń" reads the list again after it).
    void ReadAnimationCRCClick();
    void ActivateAnimationClick();
    void DeleteAnimationClick();

protected:
    void ButtonClicked(const QString &Name) override;
    void AfterReact(const QString &Changed) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void SelectAction(int Action);
    void SizeGridColumns();
    void PlaceRowButtons();
    void ActionChanged();
};
