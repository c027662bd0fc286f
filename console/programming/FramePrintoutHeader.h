#pragma once

// The structured printout header of online devices: ten line viewers over one header, a tool bar for the
// lines' attributes, "#a" (8 lines) or "!a" (10 lines) to send it, "^h" to read it back, header files, a
// built-in example, the wizard, and the printing-device detector that sets the line width.

#include "FrameDescription.h"
#include "FrameFiscalization.h"
#include "OperationsDlg.h"
#include "PrintoutHeader.h"

#include <QDialog>
#include <array>

class QTextBrowser;

class QToolButton;
class QComboBox;
class TPrintingDeviceDetectorFrame;
class TPrintoutHeaderLineViewerFrame;

extern const console::FrameSpec TPrintoutHeaderFrameSpec;

namespace console {

extern QString rstrInvalidPrintoutHeader;
extern QString rstrDoubleWidthBoldCaption;
extern QString rstrDoubleWidthBold;

// The built-in example as stored: its Polish letters as Windows-1250 bytes, and as Mazovia bytes in tags.
QByteArray PrintoutHeaderExample(bool WindowsTexts);

} // namespace console

class TPrintoutHeaderFrame : public console::TSpecSendOrReadFrame,
                             public console::IHeaderCheck,
                             public console::IPrintingDeviceDetection {
    Q_OBJECT
public:
    explicit TPrintoutHeaderFrame(QWidget *Parent = nullptr);
    ~TPrintoutHeaderFrame() override;

    QToolButton *Bold, *DoubleHeight, *DoubleWidth, *Inverse, *LeftAlign, *CenterAlign, *RightAlign, *Open,
        *Save, *Example, *Wizard;
    std::array<TPrintoutHeaderLineViewerFrame *, console::HeaderLineCount> Viewers{};
    TPrintingDeviceDetectorFrame *PrintingDeviceDetectorFrame = nullptr;
    QComboBox *PossibleLinesCount = nullptr;

    console::TPrintoutHeader Header;

    bool TenLines() const;
    void BuildSendPackets(TPackets &Packets) override;
    void BuildRequestPackets(TPackets &Packets) override;
    void ProcessAnswer(const QByteArray &Answer) override;
    void SetCommunicationObject(TQX210 *Link) override;

    void EditLineClicked(TPrintoutHeaderLineViewerFrame *Viewer);
    void DetectorChanged();
    bool IsPrintingDeviceDetected() const;
    void DetectPrintingDevice() override;
    void CheckHeader() override;

    void FontAttributeClick();
    void LineAttributeClick();
    void OpenClick();
    void SaveClick();
    void ExampleClick();
    void WizardClick();
    void ClearClick();
    void PossibleLinesCountChange();
    // Writes the header file of the current header (validated first) to FileName.
    void SaveToFile(const QString &FileName);
    // Reads a header file's first line into the header.
    void LoadFromFile(const QString &FileName);

protected:
    void AfterReact(const QString &Changed) override;

private:
    QByteArray EncodeText(const QByteArray &Text) const;
    void RedrawLines();
    bool WindowsTexts() const;
};

// The example's information window: caption " Informacja", a fixed border, centred on the screen, one
// read-only text filling it.
class TRTFInfoForm : public QDialog {
public:
    explicit TRTFInfoForm(QWidget *Parent = nullptr);
    QTextBrowser *RTF;
};

// Shows the information window modally.
void ShowRTFInfo(QWidget *Parent = nullptr);
