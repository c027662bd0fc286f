#pragma once

// The two printout-graphics frames. Both embed the device detector for the graphic limits, turn a picture
// file into the black-and-white graphic they program, and read graphics and their checksums back:
//   TPrintoutGraphicOperationsFrame (hidden) with the first command set only ("^f", the number among the
//     parameters): program, delete, show, hide, checksum, read;
//   TGraphicFrame with the second set ("^F" from number 256 on): daily report, delete and program in one
//     run, a live preview with brightness, contrast, dithering and negative, and saving the picture.

#include "FrameDescription.h"
#include "GraphicText.h"

#include <QImage>

class TUpDown;

extern const console::FrameSpec TPrintoutGraphicOperationsFrameSpec;
extern const console::FrameSpec TGraphicFrameSpec;

namespace console {
class TDeviceDetectorFrame;

// Opens the download page of the maker's graphics and animation tool: the key "GraphicsAppUrl" of section
// "Graphics" in the console's settings file; nothing when it is empty or not an http or https address.
void OpenGraphicsAppLink();
} // namespace console

// What both frames do around their descriptions: the detector's limits in the state, the source picture,
// the read run over the record loop.
class TGraphicOperationsFrameBase : public console::TSpecSendOrReadFrame {
    Q_OBJECT
public:
    TGraphicOperationsFrameBase(const console::FrameSpec &Spec, QWidget *Parent);

    console::TDeviceDetectorFrame *DeviceDetector() const { return FDetector; }
    // The loaded (and fitted) picture, 24 bits per pixel, or the graphic read.
    const QImage &SourcePicture() const { return FSource; }
    console::TGraphicLimits Limits() const;

    void ExecuteRead() override;

protected:
    void AfterReact(const QString &Changed) override;
    virtual void PictureControlChanged(const QString &Changed) = 0;
    virtual void DeviceChanged(console::TFrameState &State) = 0;
    virtual void AfterRead() {}
    // The loaded file or nothing (a missing file, a picture that does not load).
    bool LoadPicture(const QString &FileName, QImage &Picture) const;
    void SetImage(const QImage &Picture);
    QImage Image() const;
    void WireUp();

    QImage FSource;

private:
    void OnDeviceChange();
    console::TDeviceDetectorFrame *FDetector = nullptr;
};

class TPrintoutGraphicOperationsFrame : public TGraphicOperationsFrameBase {
    Q_OBJECT
public:
    explicit TPrintoutGraphicOperationsFrame(QWidget *Parent = nullptr);

protected:
    void PictureControlChanged(const QString &Changed) override;
    void DeviceChanged(console::TFrameState &State) override;

private:
    void Dither();
};

class TGraphicFrame : public TGraphicOperationsFrameBase {
    Q_OBJECT
public:
    explicit TGraphicFrame(QWidget *Parent = nullptr);

    // The picture's pop-up "Zapisz do pliku...": the save dialog, ".bmp" for a bare name.
    void SaveToFileClick();
    // The source through brightness, contrast, dithering and the negative into the shown picture.
    void UpdatePreview();

protected:
    void PictureControlChanged(const QString &Changed) override;
    void DeviceChanged(console::TFrameState &State) override;
    void AfterRead() override;

private:
    // The graphic number's up-down buttons, within 0 and the device's last graphic.
    TUpDown *IndexUpDown = nullptr;
};
