/*
 * Runs the logo step of the creator: a picture comes from a file, a drop, the device or a saved
 * data file, is shrunk to the printer's limits, adjusted, dithered, previewed and sent.
 * FLoadedBitmap keeps the picture as loaded, FResizedBitmap the fitted one, and the preview holds
 * the dithered result, which is also what SendData transmits. FitBitmap goes from the first to the
 * last, while a brightness, contrast or negative change restarts from the fitted picture. The
 * paper width has to be known before fitting, so SetBitmap and LoadData refresh it first. During a
 * send, progress calls count the confirmed chunks and turn a cancel request into an exception.
 */
#include "Frame.Creator.GraphicLogoFrame.h"

#include "Common.SaveFile.h"
#include "Communication.h"
#include "Creator.Controls.h"
#include "Creator.FileDialog.h"
#include "Creator.SendingStep.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.Detector.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Graphic.Reader.h"
#include "FiscalPrinter.Graphic.Writer.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "Form.Main.Busy.h"
#include "Form.Main.h"
#include "Frame.Creator.Host.h"
#include "QLM.Consts.h"

#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QUrl>
#include <cmath>

QString rstrGraphicLogoTitle = QStringLiteral("Programowanie nagłówka graficznego");
QString rstrGraphicSending = QStringLiteral("Programowanie grafiki...");
QString rstrGraphicReading = QStringLiteral("Odczytywanie grafiki...");
QString rstrLogoProgrammed = QStringLiteral("Logo zostało zaprogramowane w drukarce.");
// FormatMessage fills the two places in order: the confirmed chunks first, then the total.
QString rstrLogoNotProgrammed =
    QStringLiteral("Logo nie zostało zaprogramowane: drukarka potwierdziła %s z %s części.");
QString rstrGraphicTransferCancel = QStringLiteral("ANULUJ");
// The places take the width first and the height second, as FormatSizeLabels passes them.
QString rstrAcceptableGraphicSize = QStringLiteral("Konfiguracja podłączonej drukarki pozwala na obsługę "
                                                   "grafiki o maksymalnej rozdzielczości %d x %d pikseli");
QString rstrAutoAdjustmentInfo =
    QStringLiteral("Grafiki wieksze niż %d x %d pikseli zostaną automatycznie dopasowane.");
QString rstrGraphicImportTitle = QStringLiteral("Import grafiki z pliku");
QString rstrGraphicImportFilter = QStringLiteral("Pliki graficzne|*.png;*.jpg;*.gif;*.bmp");
QString rstrGraphicExportTitle = QStringLiteral("Eksport grafiki do pliku");
QString rstrGraphicExportFilter = QStringLiteral(
    "Pliki graficzny w formacie PNG|*.png|Pliki graficzny w formacie JPG|*.jpg|Pliki graficzny w "
    "formacie BMP|*.bmp");
QString rstrCanNotLoadGraphicFile = QStringLiteral("Wczytanie grafiki z pliku %s nie powiodło się.");
QString rstrCanNotSaveGraphicFile = QStringLiteral("Zapisanie grafiki do pliku %s nie powiodło się.");
QString rstrLogoLeftEmpty =
    QStringLiteral("Pozostałe dane kreatora zostały wczytane; krok LOGO pozostaje pusty.");

namespace {

// Width limit in pixels for every paper width other than 80, so also for 0, the value used when
// the width could not be read.
constexpr int NarrowMaxWidth = 384;
constexpr int WideMaxWidth = 576;
// The height limit is the same for both paper widths.
constexpr int MaxHeight = 255;
// One press, or one repeat while the button is held, moves the value by this much.
constexpr int BrightnessStep = 10;
constexpr int ContrastStep = 10;
constexpr int ActionButtonWidth = 108;

// The picture beside a creator data file: its name with the extension ".png".
QString PictureBeside(const QString &DataFileName)
{
    // completeBaseName drops the last extension only, so "shop.v2.ini" gives "shop.v2.png" in the
    // same directory.
    const QFileInfo info(DataFileName);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".png"));
}

// CreatorButton receives only the width; the geometry set afterwards fixes the place and the
// height as well.
TQLMButton *SmallButton(QWidget *Parent, const QString &Name, const QString &Text, const QRect &Geometry)
{
    TQLMButton *button = CreatorButton(Parent, Name, Text, Geometry.width());
    button->setGeometry(Geometry);
    button->setFont(QLMFont(8, true));
    return button;
}

} // namespace

// Returns the picture as ARGB32 whatever the file held, so the later steps meet one pixel format.
// A file that cannot be decoded raises ECanNotLoadGraphicFile and never yields a null image.
QImage LoadGraphicFile(const QString &FileName)
{
    QImageReader reader(FileName);
    // A small file can announce a huge image: the decoder refuses to allocate more than this.
    reader.setAllocationLimit(GRAPHIC_FILE_ALLOCATION_LIMIT_MB);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw ECanNotLoadGraphicFile(FormatMessage(rstrCanNotLoadGraphicFile, {FileName}));
    return image.convertToFormat(QImage::Format_ARGB32);
}

// ---- Preview and drop area ----

void TGraphicLogoPreview::SetBitmap(const QImage &Bitmap)
{
    FBitmap = Bitmap;
    update();
}

// Scales the picture to the widget with its proportions kept, but to at most four times its size,
// and centres it. In a 404 x 134 preview a 50 x 20 picture could grow to 335 x 134; the limit
// makes it 200 x 80, placed at (102, 27). Width and height reach the limit together, so the
// proportions survive it.
QRect TGraphicLogoPreview::BitmapRect() const
{
    if (FBitmap.isNull())
        return {};
    const QSize shown = FBitmap.size().scaled(size(), Qt::KeepAspectRatio).boundedTo(FBitmap.size() * 4);
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void TGraphicLogoPreview::paintEvent(QPaintEvent *)
{
    if (FBitmap.isNull())
        return;
    QPainter painter(this);
    // Pixel for pixel: what the device prints, no smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(BitmapRect(), FBitmap);
}

TGraphicDropTarget::TGraphicDropTarget(QWidget *Parent) : QWidget(Parent)
{
    setAcceptDrops(true);
}

// Judges by the suffix alone, in either letter case. The content is first examined when
// LoadGraphicFile decodes it.
bool TGraphicDropTarget::Accepts(const QString &FileName)
{
    static const QStringList suffixes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("gif"),
                                         QStringLiteral("bmp")};
    return suffixes.contains(QFileInfo(FileName).suffix().toLower());
}

void TGraphicDropTarget::dragEnterEvent(QDragEnterEvent *Event)
{
    // One acceptable local file is enough to accept the drag, even among others; dropEvent filters
    // the list again.
    for (const QUrl &url : Event->mimeData()->urls())
        if (url.isLocalFile() && Accepts(url.toLocalFile())) {
            Event->acceptProposedAction();
            return;
        }
}

void TGraphicDropTarget::dropEvent(QDropEvent *Event)
{
    QStringList files;
    for (const QUrl &url : Event->mimeData()->urls())
        if (url.isLocalFile() && Accepts(url.toLocalFile()))
            files << url.toLocalFile();
    // Without a usable file or a receiver the event is left unaccepted.
    if (files.isEmpty() || !FOnDropped)
        return;
    Event->acceptProposedAction();
    FOnDropped(files);
}

// ---- Step ----

TFiscalizationGraphicLogoFrame::TFiscalizationGraphicLogoFrame(QWidget *AOwner)
    : TFiscalizationStepBasicFrame(AOwner)
{
    StepTitle->SetText(rstrGraphicLogoTitle);

    ImageBackground = new TQLMRoundRectPanel(StepBackground);
    ImageBackground->setObjectName(QStringLiteral("ImageBackground"));
    ImageBackground->setGeometry(20, 92, 420, 150);
    Image = new TGraphicLogoPreview(ImageBackground);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(8, 8, 404, 134);
    ImageDropTargetLabel = CreatorLabel(ImageBackground, QStringLiteral("ImageDropTargetLabel"),
                                        QStringLiteral("Przeciągnij i upuść plik graficzny"), 11);
    ImageDropTargetLabel->setAlignment(Qt::AlignCenter);
    ImageDropTargetLabel->setGeometry(8, 8, 404, 134);
    // Created after the preview and the label, so it lies above both and receives drags over the
    // whole panel.
    ImageDropTarget = new TGraphicDropTarget(ImageBackground);
    ImageDropTarget->setObjectName(QStringLiteral("ImageDropTarget"));
    ImageDropTarget->setGeometry(0, 0, 420, 150);
    ImageDropTarget->FOnDropped = [this](const QStringList &files) { ImageDropTargetDropped(files); };

    RectangleInverse = SmallButton(StepBackground, QStringLiteral("RectangleInverse"),
                                   QStringLiteral("NEGATYW"), QRect(456, 92, 124, 30));
    RectangleInverse->setCheckable(true);
    // The tile is filled while it is selected.
    RectangleInverse->SetIsFilled(false);
    // toggled comes with every change of state, also from setChecked in ResetImageModifiers and
    // LoadData, so the fill always follows the state. clicked comes only from a real click, so the
    // bitmap is rebuilt there and code that calls setChecked has to rebuild it itself.
    connect(RectangleInverse, &QAbstractButton::toggled, this,
            [this](bool on) { RectangleInverse->SetIsFilled(on); });
    connect(RectangleInverse, &QAbstractButton::clicked, this,
            [this] { RectangleInverseClick(RectangleInverse); });
    BrightnessLabel =
        CreatorLabel(StepBackground, QStringLiteral("BrightnessLabel"), QStringLiteral("JASNOŚĆ"), 9, true);
    BrightnessLabel->setGeometry(456, 130, 124, 18);
    DecBrightness = SmallButton(StepBackground, QStringLiteral("DecBrightness"), QStringLiteral("-"),
                                QRect(456, 150, 58, 30));
    IncBrightness = SmallButton(StepBackground, QStringLiteral("IncBrightness"), QStringLiteral("+"),
                                QRect(522, 150, 58, 30));
    ContrastLabel =
        CreatorLabel(StepBackground, QStringLiteral("ContrastLabel"), QStringLiteral("KONTRAST"), 9, true);
    ContrastLabel->setGeometry(456, 188, 124, 18);
    DecContrast = SmallButton(StepBackground, QStringLiteral("DecContrast"), QStringLiteral("-"),
                              QRect(456, 208, 58, 30));
    IncContrast = SmallButton(StepBackground, QStringLiteral("IncContrast"), QStringLiteral("+"),
                              QRect(522, 208, 58, 30));
    for (TQLMButton *button : {DecBrightness, IncBrightness})
        connect(button, &QAbstractButton::clicked, this, [this, button] { ChangeBrightnessClick(button); });
    for (TQLMButton *button : {DecContrast, IncContrast})
        connect(button, &QAbstractButton::clicked, this, [this, button] { ChangeContrastClick(button); });
    // The visible texts are only "-" and "+", so assistive tools need names that say what each
    // button changes.
    for (auto [button, name] : {std::pair<TQLMButton *, const char *>{DecBrightness, "Zmniejsz jasność"},
                                {IncBrightness, "Zwiększ jasność"},
                                {DecContrast, "Zmniejsz kontrast"},
                                {IncContrast, "Zwiększ kontrast"}})
        button->setAccessibleName(QString::fromUtf8(name));
    // Held down, the four buttons repeat their step.
    for (TQLMButton *button : {DecBrightness, IncBrightness, DecContrast, IncContrast})
        button->setAutoRepeat(true);

    QLMLabelAttention =
        CreatorLabel(StepBackground, QStringLiteral("QLMLabelAttention"), QStringLiteral("UWAGA:"), 9, true);
    QLMLabelAttention->setGeometry(20, 250, 560, 16);
    QLMLabelAcceptableGraphicSize =
        CreatorLabel(StepBackground, QStringLiteral("QLMLabelAcceptableGraphicSize"), {}, 9);
    QLMLabelAcceptableGraphicSize->setWordWrap(true);
    QLMLabelAcceptableGraphicSize->setGeometry(20, 266, 560, 30);
    QLMLabelAutoAdjustmentInfo =
        CreatorLabel(StepBackground, QStringLiteral("QLMLabelAutoAdjustmentInfo"), {}, 9);
    QLMLabelAutoAdjustmentInfo->setGeometry(20, 296, 560, 16);

    QLMProgressBar = new TQLMProgressBar(StepBackground);
    QLMProgressBar->setObjectName(QStringLiteral("QLMProgressBar"));
    QLMProgressBar->setGeometry(20, 318, 280, 16);
    QLMLabelProgress = CreatorLabel(StepBackground, QStringLiteral("QLMLabelProgress"), {}, 9);
    QLMLabelProgress->setGeometry(306, 316, 146, 20);
    QLMProgressBar->hide();
    QLMButtonCancelTransfer = SmallButton(StepBackground, QStringLiteral("QLMButtonCancelTransfer"),
                                          rstrGraphicTransferCancel, QRect(456, 310, 124, 30));
    QLMButtonCancelTransfer->hide();
    // Only raises the flag. The send stops at the next TransferDataProgress call, between two
    // chunks.
    connect(QLMButtonCancelTransfer, &QAbstractButton::clicked, this, [this] { FTransferCancelled = true; });

    const int actionsTop = 348;
    // Each row gives the member that receives the new button, its object name, its text and its
    // click handler; the row order is the order on screen.
    const struct {
        TQLMButton **Button;
        const char *Name;
        const char *Text;
        void (TFiscalizationGraphicLogoFrame::*Click)();
    } actions[] = {
        {&QLMButtonClear, "QLMButtonClear", "WYCZYŚĆ", &TFiscalizationGraphicLogoFrame::QLMButtonClearClick},
        {&QLMButtonImportFromFile, "QLMButtonImportFromFile", "IMPORT Z PLIKU",
         &TFiscalizationGraphicLogoFrame::QLMButtonImportFromFileClick},
        {&QLMButtonReadFromDevice, "QLMButtonReadFromDevice", "ODCZYTAJ Z DRUKARKI",
         &TFiscalizationGraphicLogoFrame::QLMButtonReadFromDeviceClick},
        {&QLMButtonExportToFile, "QLMButtonExportToFile", "EKSPORT DO PLIKU",
         &TFiscalizationGraphicLogoFrame::QLMButtonExportToFileClick},
        {&QLMButtonDeleteFromPrinter, "QLMButtonDeleteFromPrinter", "USUŃ Z DRUKARKI",
         &TFiscalizationGraphicLogoFrame::QLMButtonDeleteFromPrinterClick},
    };
    // Each button takes 108 pixels and a gap of 5, so the fifth starts at 20 + 4 * 113 = 472 and
    // ends at 580, level with the right edge of the controls above.
    int left = 20;
    for (const auto &action : actions) {
        *action.Button =
            SmallButton(StepBackground, QLatin1String(action.Name), QString::fromUtf8(action.Text),
                        QRect(left, actionsTop, ActionButtonWidth, 34));
        // The handler is captured by value because the table is gone once the constructor returns.
        connect(*action.Button, &QAbstractButton::clicked, this,
                [this, click = action.Click] { (this->*click)(); });
        left += ActionButtonWidth + 5;
    }

    // Sets the size limits and fills both size labels before any picture exists. CheckData comes
    // last because it depends on the unprepared setting and on the buttons created above.
    SetPaperWidth(57);
    SetCanBeUnprepared(true);
    ResetImageModifiers();
    ImageDropTargetLabel->show();
    CheckData();
}

TFiscalizationGraphicLogoFrame::~TFiscalizationGraphicLogoFrame() = default;

// Sets the size limits for a paper width and refits a loaded picture when they make its fitted
// size wrong. The early return needs a nonzero limit too, so the very first call always does its
// work.
void TFiscalizationGraphicLogoFrame::SetPaperWidth(int Value)
{
    if (Value == FPaperWidth && FMaxBitmapWidth != 0)
        return;
    FPaperWidth = Value;
    FMaxBitmapWidth = Value == 80 ? WideMaxWidth : NarrowMaxWidth;
    FMaxBitmapHeight = MaxHeight;
    // The refit starts from the picture as loaded, so nothing is lost by shrinking twice. It is
    // needed when the fitted picture exceeds the new limits, or when it is exactly 384 wide and
    // 576 is now allowed, since it may have been shrunk to the narrow width. A picture limited by
    // its height stays as it is. A refit also resets brightness, contrast and negative.
    // FPaperWidth is already set here, so the nested width refresh returns early when the device
    // reports the same width.
    if (FLoadedBitmap && FResizedBitmap) {
        const QSize fitted = FResizedBitmap->size();
        if (fitted.width() > FMaxBitmapWidth || fitted.height() > FMaxBitmapHeight ||
            (fitted.width() == NarrowMaxWidth && FMaxBitmapWidth == WideMaxWidth))
            SetBitmap(*FLoadedBitmap);
    }
    FormatSizeLabels();
}

void TFiscalizationGraphicLogoFrame::FormatSizeLabels()
{
    const QString width = QString::number(FMaxBitmapWidth);
    const QString height = QString::number(FMaxBitmapHeight);
    QLMLabelAcceptableGraphicSize->SetText(FormatMessage(rstrAcceptableGraphicSize, {width, height}));
    QLMLabelAutoAdjustmentInfo->SetText(FormatMessage(rstrAutoAdjustmentInfo, {width, height}));
}

// Gives the dithered picture that is sent to the device, or null when none is loaded. The pointer
// refers to the preview's own image: the caller does not own it, and the next SetBitmap on the
// preview changes what it shows.
const QImage *TFiscalizationGraphicLogoFrame::GetDeviceBitmap() const
{
    return FResizedBitmap && !Image->Bitmap().isNull() ? &Image->Bitmap() : nullptr;
}

// The negative setting is read from the tile's checked state, so the tile must exist before a
// bitmap is prepared.
bool TFiscalizationGraphicLogoFrame::Inversed() const
{
    return RectangleInverse->isChecked();
}

// Returns the three adjustments to their starting values without rebuilding the device bitmap.
// Callers with a picture must call UpdateDeviceBitmap afterwards, as FitBitmap does.
void TFiscalizationGraphicLogoFrame::ResetImageModifiers()
{
    RectangleInverse->setChecked(false);
    FBrightness = 256;
    FContrast = 0;
}

void TFiscalizationGraphicLogoFrame::SetBrightness(int Value)
{
    // A value outside 0 to 512 is ignored, not clamped. From 256 in steps of 10 the buttons
    // therefore stop at 506 and at 6, because 516 and -4 are refused.
    if (Value < 0 || Value > 512)
        return;
    FBrightness = Value;
    UpdateDeviceBitmap();
}

void TFiscalizationGraphicLogoFrame::SetContrast(int Value)
{
    // Ignored outside the range, as for brightness, but from 0 the steps of 10 reach both ends,
    // -100 and 100, exactly.
    if (Value < -100 || Value > 100)
        return;
    FContrast = Value;
    UpdateDeviceBitmap();
}

void TFiscalizationGraphicLogoFrame::ChangeBrightnessClick(QObject *Sender)
{
    if (Sender == IncBrightness)
        SetBrightness(FBrightness + BrightnessStep);
    else if (Sender == DecBrightness)
        SetBrightness(FBrightness - BrightnessStep);
}

void TFiscalizationGraphicLogoFrame::ChangeContrastClick(QObject *Sender)
{
    if (Sender == IncContrast)
        SetContrast(FContrast + ContrastStep);
    else if (Sender == DecContrast)
        SetContrast(FContrast - ContrastStep);
}

void TFiscalizationGraphicLogoFrame::RectangleInverseClick(QObject *Sender)
{
    // The tile toggles itself on a click; the bitmap follows.
    if (Sender == RectangleInverse)
        UpdateDeviceBitmap();
}

void TFiscalizationGraphicLogoFrame::UpdateDeviceBitmap()
{
    PrepareDeviceBitmap(FBrightness, FContrast, Inversed());
}

// Rebuilds the preview from the fitted picture each time, so adjustments do not pile up: going up
// a step and back down gives the same result as before. Without a picture it does nothing, which
// lets the setters run on an empty step.
void TFiscalizationGraphicLogoFrame::PrepareDeviceBitmap(int ABrightness, int AContrast, bool AInversed)
{
    if (!FResizedBitmap)
        return;
    // The adjustment works on a copy; FResizedBitmap must stay unadjusted as the base of the next
    // change.
    QImage copy = FResizedBitmap->copy();
    AdjustBCS(copy, ABrightness, AContrast, 255);
    QImage result;
    Dither(DitheringAlgorithm, AInversed, copy, result);
    Image->SetBitmap(result);
}

// A file that cannot be decoded throws before SetBitmap runs, so the current picture and its
// adjustments stay.
void TFiscalizationGraphicLogoFrame::LoadImage(const QString &FileName)
{
    SetBitmap(LoadGraphicFile(FileName));
}

// Refreshes the paper width first so that the picture is fitted to the limits of the connected
// device. Outside the offline mode this reads from the device and can throw, in which case the new
// picture is not taken over.
void TFiscalizationGraphicLogoFrame::SetBitmap(const QImage &Bitmap)
{
    RefreshPaperWidth();
    FitBitmap(Bitmap);
}

// Fits a picture to the current limits without asking the device. The adjustments return to their
// starting values and the step is marked modified, so a caller that restores saved data has to set
// the adjustments and clear the mark afterwards.
void TFiscalizationGraphicLogoFrame::FitBitmap(const QImage &Bitmap)
{
    if (!FLoadedBitmap)
        FLoadedBitmap = std::make_unique<QImage>();
    if (!FResizedBitmap)
        FResizedBitmap = std::make_unique<QImage>();
    ImageDropTargetLabel->hide();
    ResetImageModifiers();
    // SetPaperWidth passes the stored picture itself for a refit; it is already ARGB32 and needs
    // no second conversion.
    if (&Bitmap != FLoadedBitmap.get())
        *FLoadedBitmap = Bitmap.convertToFormat(QImage::Format_ARGB32);
    ConvertToAcceptableSize(*FLoadedBitmap, *FResizedBitmap);
    UpdateDeviceBitmap();
    CheckData();
    FModified = true;
}

// Asks the device for parameter 64: "0" means 57, "1" means 80. A failed read or another answer
// gives 0, which SetPaperWidth treats as narrow. Offline there is no device to ask, so the current
// width stays.
void TFiscalizationGraphicLogoFrame::RefreshPaperWidth()
{
    if (FCreatorMode == TCreatorMode::Offline)
        return;
    QStringList values;
    int width = 0;
    if (ReadParameters({64}, values) && !values.isEmpty()) {
        if (values.first() == QLatin1String("0"))
            width = 57;
        else if (values.first() == QLatin1String("1"))
            width = 80;
    }
    SetPaperWidth(width);
}

// Copies a picture that fits and shrinks a larger one with its proportions kept; it never
// enlarges. With limits of 384 x 255, a 1000 x 500 picture has the ratios 0.384 and 0.51; the
// smaller one wins and gives 384 x 192. With 576 x 255 the height decides: 0.51 gives 510 x 255.
void TFiscalizationGraphicLogoFrame::ConvertToAcceptableSize(const QImage &Src, QImage &Dst)
{
    if (FMaxBitmapWidth == 0 || FMaxBitmapHeight == 0)
        SetPaperWidth(0);
    if (Src.width() <= FMaxBitmapWidth && Src.height() <= FMaxBitmapHeight) {
        Dst = Src.copy();
        return;
    }
    const double scale =
        std::min(double(FMaxBitmapWidth) / Src.width(), double(FMaxBitmapHeight) / Src.height());
    // A very flat or narrow picture could round to nothing: 10000 x 10 scaled by 0.0384 has a
    // height of 0.384, which rounds to 0 and is raised to 1.
    const int width = std::max(1, int(std::nearbyint(Src.width() * scale)));
    const int height = std::max(1, int(std::nearbyint(Src.height() * scale)));
    Dst = QImage(width, height, QImage::Format_ARGB32);
    SmoothResize(Src, Dst);
}

void TFiscalizationGraphicLogoFrame::ImageDropTargetDropped(const QStringList &Files)
{
    if (Files.isEmpty())
        return;
    TBusyGuard busy;
    if (!busy)
        return;
    // Of several dropped files only the first acceptable one is loaded.
    LoadImage(Files.first());
}

void TFiscalizationGraphicLogoFrame::QLMButtonImportFromFileClick()
{
    TCreatorFileDialog dialog;
    dialog.Title = rstrGraphicImportTitle;
    dialog.Filter = rstrGraphicImportFilter;
    dialog.DefaultSuffix = QStringLiteral("png");
    const QString fileName = ChooseCreatorFile(dialog);
    if (fileName.isEmpty())
        return;
    // Taken only after the file dialog has closed, so the guard covers the loading and the
    // paper-width read, not the time spent choosing.
    TBusyGuard busy;
    if (!busy)
        return;
    LoadImage(fileName);
}

// Exports the picture as it was loaded, in its full size and without brightness, contrast,
// negative or dithering.
void TFiscalizationGraphicLogoFrame::QLMButtonExportToFileClick()
{
    // Nothing to export without a loaded image (the button is disabled then).
    if (!FLoadedBitmap)
        return;
    TCreatorFileDialog dialog;
    dialog.Save = true;
    dialog.Title = rstrGraphicExportTitle;
    dialog.Filter = rstrGraphicExportFilter;
    dialog.DefaultSuffix = QStringLiteral("png");
    const QString fileName = ChooseCreatorFile(dialog);
    if (fileName.isEmpty())
        return;
    TSafeFile file(fileName);
    // The suffix of the chosen name selects the encoder; anything other than jpg or bmp is encoded
    // as PNG.
    QByteArray suffix = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (suffix != "jpg" && suffix != "bmp")
        suffix = "png";
    // The order matters: Commit is reached only after the file was opened and the whole image was
    // written, and a failure of any of the three raises the same exception.
    if (!file.Open() || !FLoadedBitmap->save(&file.Device(), suffix.constData()) || !file.Commit())
        throw ECanNotSaveGraphicFile(FormatMessage(rstrCanNotSaveGraphicFile, {fileName}));
}

// Starts the bar at zero with its caption. The upper end is not known yet; it comes with the first
// progress call. Each caller pairs this with HideTransfer in a scope guard, so the bar also
// disappears on an exception.
void TFiscalizationGraphicLogoFrame::ShowTransfer(const QString &Text)
{
    QLMProgressBar->SetMin(0);
    QLMProgressBar->SetPos(0);
    QLMProgressBar->show();
    QLMLabelProgress->SetText(Text);
}

void TFiscalizationGraphicLogoFrame::HideTransfer()
{
    QLMLabelProgress->SetText(QString());
    QLMProgressBar->hide();
}

void TFiscalizationGraphicLogoFrame::QLMButtonReadFromDeviceClick()
{
    TBusyGuard busy;
    if (!busy)
        return;
    // The picture is kept outside the block so that the link guard ends before SetBitmap, which
    // reads the paper width from the device on its own.
    QImage read;
    {
        TCommunicationGuard link(RequiredLinkConfigString());
        TFiscalPrinterGraphicReader reader(link.Communication(), 0);
        ShowTransfer(rstrGraphicReading);
        const auto hide = qScopeGuard([this] { HideTransfer(); });
        // FSending is false during a read, so the progress calls only move the bar; the chunk
        // counters and the cancel flag play no part.
        if (!reader.Execute([this](int min, int max, int pos) { TransferDataProgress(min, max, pos); }))
            throw ECanNotReadGraphicFromDevice(rstrCanNotReadGraphicFromDevice);
        read = reader.LoadedBitmap();
    }
    SetBitmap(read);
}

// A writer created without a bitmap deletes the logo held by the device. The picture loaded in
// this step is not touched.
void TFiscalizationGraphicLogoFrame::QLMButtonDeleteFromPrinterClick()
{
    TBusyGuard busy;
    if (!busy)
        return;
    TCommunicationGuard link(RequiredLinkConfigString());
    TFiscalPrinterGraphicWriter writer(link.Communication(), 0);
    if (!writer.Execute())
        throw ECanNotDeleteGraphicFromDevice(rstrCanNotDeleteGraphicFromDevice);
}

// Empties the step only; the device keeps its logo. The pictures go first because CheckData and
// UpdateControls decide by them which buttons are enabled. An empty step has nothing to save, so
// the modified mark is cleared too.
void TFiscalizationGraphicLogoFrame::QLMButtonClearClick()
{
    FLoadedBitmap.reset();
    FResizedBitmap.reset();
    Image->SetBitmap(QImage());
    ImageDropTargetLabel->show();
    ResetImageModifiers();
    CheckData();
    FModified = false;
}

// Moves the bar for reads and sends; during a send it also keeps the count for the failure message
// and carries out a cancel. The bar comes first because its event processing is what lets a click
// on the cancel button set the flag checked below.
void TFiscalizationGraphicLogoFrame::TransferDataProgress(int Min, int Max, int Position)
{
    // The bar's update lets the window process its pending events.
    QLMProgressBar->UpdateProgress(Min, Max, Position);
    if (!FSending)
        return;
    // Called before chunk Position is sent: the ones before it are confirmed.
    FChunksDone = Position;
    // Positions count from 0 to Max, so with Max = 9 there are 10 chunks, and a call with Position
    // 3 means 3 are confirmed. Both counters are set before the cancel check so that the message
    // tells the current state.
    FChunkCount = Max + 1;
    if (FTransferCancelled)
        throw EInterruptedByUser(rstrInterruptedByUser);
}

// Send needs a prepared device bitmap and export a loaded picture. Next stays enabled without a
// logo, because the step may be left empty. In Edit mode Back and Next are hidden.
void TFiscalizationGraphicLogoFrame::UpdateControls()
{
    const bool edit = FCreatorMode == TCreatorMode::Edit;
    QLMButtonBack->setVisible(!edit);
    QLMButtonBack->setEnabled(true);
    QLMButtonSend->setEnabled(GetDeviceBitmap() != nullptr);
    QLMButtonNext->setVisible(!edit);
    QLMButtonNext->setEnabled(true);
    QLMButtonExportToFile->setEnabled(FLoadedBitmap != nullptr);
}

void TFiscalizationGraphicLogoFrame::SetCreatorMode(TCreatorMode Value)
{
    TFiscalizationStepBasicFrame::SetCreatorMode(Value);
    UpdateControls();
}

void TFiscalizationGraphicLogoFrame::ClearData()
{
    TFiscalizationStepBasicFrame::ClearData();
    QLMButtonClearClick();
}

// With the unprepared setting that the constructor turns on, the step counts as prepared and
// completed even without a picture. Without that setting it needs a picture to be prepared, and
// only a successful SendData completes it.
void TFiscalizationGraphicLogoFrame::CheckData()
{
    SetIsPrepared(CanBeUnprepared() || FLoadedBitmap != nullptr);
    SetIsCompleted(CanBeUnprepared());
    UpdateControls();
}

// Sends the dithered logo in chunks and reports the result. Every failure inside the transfer
// leaves as an exception whose message also tells how many chunks the device confirmed.
void TFiscalizationGraphicLogoFrame::SendData()
{
    const QImage *bitmap = GetDeviceBitmap();
    // Without a logo there is nothing to program (a writer without a bitmap would delete the device's).
    if (!bitmap)
        return;
    TBusyGuard busy;
    if (!busy)
        return;
    // Cleared before each send, so a cancel or a count left from an earlier one cannot affect this
    // one.
    FChunksDone = 0;
    FChunkCount = 0;
    FTransferCancelled = false;
    // What the device holds when the send ends early: the chunks it confirmed of the logo.
    const auto notProgrammed = [this] {
        // If the send fails before the first progress call the total is still 0; it is raised to
        // 1, and the message reads 0 of 1.
        return FormatMessage(rstrLogoNotProgrammed,
                             {QString::number(FChunksDone), QString::number(std::max(FChunkCount, 1))});
    };
    try {
        TCommunicationGuard link(RequiredLinkConfigString());
        TFiscalPrinterGraphicWriter writer(link.Communication(), bitmap, 0);
        QLMButtonNext->setEnabled(false);
        ShowTransfer(rstrGraphicSending);
        // From here on TransferDataProgress counts chunks and obeys the cancel flag.
        FSending = true;
        QLMButtonCancelTransfer->show();
        // Esc stops the send between two chunks, as the cancel button does.
        TBusyGuard::TStopScope stop([this] { FTransferCancelled = true; });
        // Runs on success and on every exception. It is destroyed before the writer and the link
        // guard, and all of them before a handler below runs, so the controls are back to normal
        // when the error is reported.
        const auto restore = qScopeGuard([this] {
            FSending = false;
            QLMButtonCancelTransfer->hide();
            HideTransfer();
            QLMButtonNext->setEnabled(true);
        });
        if (!writer.Execute([this](int min, int max, int pos) { TransferDataProgress(min, max, pos); }))
            throw ECanNotWriteGraphicToDevice(rstrCanNotWriteGraphicToDevice);
    } catch (const EInterruptedByUser &) {
        // The handlers add the chunk count but keep the kind of error, so callers can still tell a
        // cancel from a lost link or a device error. The two lost-link kinds for reading and
        // writing are merged into ELinkLost. The general handler must stay last, or it would take
        // the specific kinds first.
        throw EInterruptedByUser(rstrInterruptedByUser + QStringLiteral("\r\n\r\n") + notProgrammed());
    } catch (const ELinkLost &) {
        throw ELinkLost(rstrLinkLost + QStringLiteral("\r\n\r\n") + notProgrammed());
    } catch (const EReadOnLostLink &) {
        throw ELinkLost(rstrLinkLost + QStringLiteral("\r\n\r\n") + notProgrammed());
    } catch (const EWriteOnLostLink &) {
        throw ELinkLost(rstrLinkLost + QStringLiteral("\r\n\r\n") + notProgrammed());
    } catch (const EFiscalPrinterError &e) {
        // The device's refusal keeps its kind; the message tells how far the logo got.
        throw EFiscalPrinterError(e.Message() + QStringLiteral("\r\n\r\n") + notProgrammed());
    } catch (const ECanNotReadFromDevice &e) {
        throw ECanNotReadFromDevice(e.Message() + QStringLiteral("\r\n\r\n") + notProgrammed());
    } catch (const ECanNotWriteToDevice &e) {
        throw ECanNotWriteToDevice(e.Message() + QStringLiteral("\r\n\r\n") + notProgrammed());
    } catch (const Exception &e) {
        throw ECanNotWriteGraphicToDevice(e.Message() + QStringLiteral("\r\n\r\n") + notProgrammed());
    }
    // Reached only when the whole logo was sent; every failure has left by an exception.
    SetIsCompleted(true);
    UpdateControls();
    // Every chunk, the last one too, was followed by the device's status, which confirmed it.
    ShowInfo(rstrLogoProgrammed, QString(), false);
}

// Stores the picture as loaded, together with the three adjustments, not the dithered result.
// LoadData can then fit it again for another paper width and the adjustments stay editable.
void TFiscalizationGraphicLogoFrame::SaveData(TIniFile &IniFile, const QString &Section)
{
    QString fileName;
    if (FLoadedBitmap) {
        fileName = PictureBeside(IniFile.FileName());
        // Encoded in memory first, because both ways of writing below take the finished bytes.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        FLoadedBitmap->save(&buffer, "PNG");
        // The picture is in place before the keys that name it: written under a temporary name now and
        // renamed when the save of the whole file commits, or written at once outside such a save.
        if (TCreatorSaveBatch *batch = TCreatorSaveBatch::Of(IniFile)) {
            batch->AddFile(fileName, png);
        } else {
            if (!SaveWholeFile(fileName, png))
                throw ECanNotSaveGraphicFile(FormatMessage(rstrCanNotSaveGraphicFile, {fileName}));
        }
        FModified = false;
    }
    // Without a picture the name is still empty here and replaces one left by an earlier save.
    IniFile.WriteString(Section, QStringLiteral("GraphicLogo"), fileName);
    IniFile.WriteInteger(Section, QStringLiteral("Brightness"), FBrightness);
    IniFile.WriteInteger(Section, QStringLiteral("Contrast"), FContrast);
    IniFile.WriteBool(Section, QStringLiteral("Inverse"), Inversed());
}

// Replaces the step's content with the saved one. The step is cleared before the keys are read, so
// a data file without a usable picture does not leave the previous logo behind.
void TFiscalizationGraphicLogoFrame::LoadData(TIniFile &IniFile, const QString &Section)
{
    TFiscalizationStepBasicFrame::LoadData(IniFile, Section);
    QLMButtonClearClick();
    QString fileName = IniFile.ReadString(Section, QStringLiteral("GraphicLogo"), QString());
    // The demo logo lies beside the demo data under the same name.
    if (FCreatorMode == TCreatorMode::Training && !QFileInfo::exists(fileName))
        fileName = PictureBeside(IniFile.FileName());
    QImage picture;
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        // A picture that cannot be decoded counts as none: the step stays empty, the rest of the data file
        // still loads, and the technician is told once.
        try {
            picture = LoadGraphicFile(fileName);
        } catch (const ECanNotLoadGraphicFile &e) {
            ShowWarning(e.Message(), rstrLogoLeftEmpty, false);
        }
    }
    if (!picture.isNull()) {
        // Loading a file must not stop half-way because no device answers the paper-width read: the logo
        // is fitted to the narrow width then, and refitted when the creator learns the real one.
        try {
            // RefreshPaperWidth and FitBitmap are called separately here, not through SetBitmap,
            // so that a failed read can be caught and the picture still fitted.
            RefreshPaperWidth();
        } catch (const Exception &) {
            SetPaperWidth(0);
        }
        FitBitmap(picture);
        // Has to follow FitBitmap, which resets the adjustments. A missing key falls back to that
        // starting value, and a number outside the range is ignored by the setter, with the same
        // effect.
        SetBrightness(IniFile.ReadInteger(Section, QStringLiteral("Brightness"), FBrightness));
        SetContrast(IniFile.ReadInteger(Section, QStringLiteral("Contrast"), FContrast));
        RectangleInverse->setChecked(IniFile.ReadBool(Section, QStringLiteral("Inverse"), Inversed()));
        // setChecked does not emit clicked, so the negative setting reaches the bitmap only
        // through this call.
        UpdateDeviceBitmap();
        // FitBitmap marked the step modified, but a picture just loaded matches its data file.
        FModified = false;
    }
    CheckData();
}

// The size labels are built from templates with numbers in them, so they are filled again from the
// current texts and limits after the base class has done its part.
void TFiscalizationGraphicLogoFrame::AfterTranslation()
{
    TFiscalizationStepBasicFrame::AfterTranslation();
    FormatSizeLabels();
}
