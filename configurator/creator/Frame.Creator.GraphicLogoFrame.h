#pragma once

// The creator's graphic logo step: the optional logo printed above the receipt header (graphic number 0 of
// the device). An image from a file (dialog or drop) or from the device is fitted to the largest size the
// paper width allows, corrected for brightness and contrast, optionally inverted and dithered to the one-bit
// bitmap that the preview shows and the device receives. The step never blocks the creator.

#include "Common.Exception.h"
#include "Creator.PaperWidth.h"
#include "Frame.Creator.BasicFrame.h"
#include "Graphic.Utils.h"
#include "QLM.Controls.ProgressBar.h"

#include <QImage>
#include <QStringList>
#include <memory>

extern QString rstrGraphicLogoTitle;
extern QString rstrGraphicSending;
extern QString rstrGraphicReading;
// The end of a logo send: programmed (every chunk confirmed by the device's status), or not, with the chunk
// the send reached.
extern QString rstrLogoProgrammed;
extern QString rstrLogoNotProgrammed;
extern QString rstrGraphicTransferCancel;
extern QString rstrAcceptableGraphicSize;
extern QString rstrAutoAdjustmentInfo;
extern QString rstrGraphicImportTitle;
extern QString rstrGraphicImportFilter;
extern QString rstrGraphicExportTitle;
extern QString rstrGraphicExportFilter;
extern QString rstrCanNotLoadGraphicFile;
extern QString rstrCanNotSaveGraphicFile;
// The details beside a creator data file's logo picture that cannot be decoded.
extern QString rstrLogoLeftEmpty;

// An image file that cannot be decoded (or is larger than the decoder may allocate), or an export that
// cannot be written.
HALVOR_DECLARE_EXCEPTION(ECanNotLoadGraphicFile, Exception);
HALVOR_DECLARE_EXCEPTION(ECanNotSaveGraphicFile, Exception);

// The most memory the decoder may take for one image file, in megabytes.
constexpr int GRAPHIC_FILE_ALLOCATION_LIMIT_MB = 128;

// Decodes an image file into a 32-bit ARGB image; raises ECanNotLoadGraphicFile when it cannot.
QImage LoadGraphicFile(const QString &FileName);

// The preview: the device bitmap drawn pixel for pixel (scaled without interpolation, centred).
class TGraphicLogoPreview : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &Bitmap);
    // Where the bitmap is drawn now.
    QRect BitmapRect() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QImage FBitmap;
};

// The drop area: hands the local files of a drop with a picture's extension to the handler.
class TGraphicDropTarget : public QWidget {
    Q_OBJECT
public:
    explicit TGraphicDropTarget(QWidget *Parent);
    // The extensions the filter "Pliki graficzne|*.png;*.jpg;*.gif;*.bmp" lets through.
    static bool Accepts(const QString &FileName);
    std::function<void(const QStringList &Files)> FOnDropped;

protected:
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;
};

class TFiscalizationGraphicLogoFrame : public TFiscalizationStepBasicFrame, public TCreatorPaperWidth {
    Q_OBJECT
public:
    explicit TFiscalizationGraphicLogoFrame(QWidget *AOwner = nullptr);
    ~TFiscalizationGraphicLogoFrame() override;

    // 80 allows 576 x 255 pixels, any other width (57, 0: not read) 384 x 255. A loaded logo is fitted again
    // from the loaded image when its fitted size exceeds the new maximum, or when it is exactly 384 wide and
    // the new maximum is 576.
    void SetPaperWidth(int Value) override;
    int GetPaperWidth() const override { return FPaperWidth; }
    int MaxBitmapWidth() const { return FMaxBitmapWidth; }
    int MaxBitmapHeight() const { return FMaxBitmapHeight; }

    // The preview's bitmap while a logo is loaded, else none.
    const QImage *GetDeviceBitmap() const;
    const QImage *LoadedBitmap() const { return FLoadedBitmap.get(); }
    const QImage *ResizedBitmap() const { return FResizedBitmap.get(); }

    void ResetImageModifiers();
    int Brightness() const { return FBrightness; }
    int Contrast() const { return FContrast; }
    bool Inversed() const;
    // Values outside 0 … 512 (brightness) and -100 … 100 (contrast) are ignored.
    void SetBrightness(int Value);
    void SetContrast(int Value);
    void ChangeBrightnessClick(QObject *Sender);
    void ChangeContrastClick(QObject *Sender);
    void RectangleInverseClick(QObject *Sender);
    void UpdateDeviceBitmap();

    void LoadImage(const QString &FileName);
    void SetBitmap(const QImage &Bitmap);
    // Outside Offline: the paper width from device parameter 64 ("0" 57, "1" 80, else or a failed read 0).
    void RefreshPaperWidth();
    void ConvertToAcceptableSize(const QImage &Src, QImage &Dst);
    void PrepareDeviceBitmap(int ABrightness, int AContrast, bool AInversed);

    void ImageDropTargetDropped(const QStringList &Files);
    void QLMButtonImportFromFileClick();
    void QLMButtonExportToFileClick();
    void QLMButtonReadFromDeviceClick();
    void QLMButtonDeleteFromPrinterClick();
    void QLMButtonClearClick();
    void TransferDataProgress(int Min, int Max, int Position);
    void UpdateControls();

    void SetCreatorMode(TCreatorMode Value) override;
    void ClearData() override;
    void CheckData() override;
    void SendData() override;
    void SaveData(TIniFile &IniFile, const QString &Section) override;
    void LoadData(TIniFile &IniFile, const QString &Section) override;
    void AfterTranslation() override;

    TDitheringAlgorithm DitheringAlgorithm = TDitheringAlgorithm::daAtkinson;

    TQLMRoundRectPanel *ImageBackground;
    TGraphicLogoPreview *Image;
    TQLMLabel *ImageDropTargetLabel;
    TGraphicDropTarget *ImageDropTarget;
    TQLMButton *RectangleInverse;
    TQLMLabel *BrightnessLabel;
    TQLMButton *IncBrightness;
    TQLMButton *DecBrightness;
    TQLMLabel *ContrastLabel;
    TQLMButton *IncContrast;
    TQLMButton *DecContrast;
    TQLMLabel *QLMLabelAttention;
    TQLMLabel *QLMLabelAcceptableGraphicSize;
    TQLMLabel *QLMLabelAutoAdjustmentInfo;
    TQLMProgressBar *QLMProgressBar;
    TQLMLabel *QLMLabelProgress;
    // Stops a logo send between two chunks (as Esc does); shown while the send runs.
    TQLMButton *QLMButtonCancelTransfer;
    TQLMButton *QLMButtonClear;
    TQLMButton *QLMButtonImportFromFile;
    TQLMButton *QLMButtonReadFromDevice;
    TQLMButton *QLMButtonExportToFile;
    TQLMButton *QLMButtonDeleteFromPrinter;

private:
    void FormatSizeLabels();
    // SetBitmap without the paper-width read.
    void FitBitmap(const QImage &Bitmap);
    // Shows the transfer progress at 0 with the text, and hides it again.
    void ShowTransfer(const QString &Text);
    void HideTransfer();

    // The send's progress: chunks confirmed, chunks in all; and whether the technician asked it to stop.
    int FChunksDone = 0;
    int FChunkCount = 0;
    bool FTransferCancelled = false;
    bool FSending = false;

    int FPaperWidth = 0;
    int FMaxBitmapWidth = 0;
    int FMaxBitmapHeight = 0;
    std::unique_ptr<QImage> FLoadedBitmap;
    std::unique_ptr<QImage> FResizedBitmap;
    int FBrightness = 256;
    int FContrast = 0;
};
