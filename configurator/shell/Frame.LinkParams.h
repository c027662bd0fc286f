#pragma once

// What the serial and the TCP/IP link settings frames share: their controls are built and laid out alike,
// and both run the host's connect handler the same way.

#include "Common.IniFile.h"
#include "FiscalPrinter.Detector.h"
#include "QLM.Controls.Frames.h"
#include "QLM.Controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

class TCommunication;

// What both frames are: the channel they serve, the two code pages, the INI section and its saving, the
// three events and the buttons' operations.
class TLinkParamsFrame : public QWidget {
    Q_OBJECT
public:
    bool GetPC2() const { return FPC2; }
    void SetPC2(bool Value) { FPC2 = Value; }

    QString GetInputCodePage() const;
    void SetInputCodePage(const QString &Value);
    QString GetOutputCodePage() const;
    void SetOutputCodePage(const QString &Value);

    // "PC1Communication" or "PC2Communication" by the channel.
    QString SectionName() const;
    virtual void SaveToIniFile(TIniFile &IniFile) = 0;
    virtual void LoadFromIniFile(TIniFile &IniFile) = 0;
    // The same on the application INI file.
    void Save();
    void Load();

    // Save and hide; hide without saving.
    void Close();
    void Cancel();
    // Without a connect handler nothing happens; else the frame saves, runs the handler and hides. A failure
    // of the handler shows the frame's "no device" text with the failure as its details.
    void Connect();

    TNotifyEvent FOnDetectionSuccess;
    TNotifyEvent FOnDetectionFailure;
    TNotifyEvent FOnConnect;

protected:
    // NotDetected is the message variable of the link kind (the translator rewrites it).
    TLinkParamsFrame(QWidget *Owner, const QString *NotDetected);
    // After a search: the handler of its outcome, when assigned, and then Close.
    void DetectionDone(bool Found);
    // Opened on a page that scrolls (a window lower than the page's design size): the page scrolls so that
    // the whole panel is in sight.
    void showEvent(QShowEvent *Event) override;

    bool FPC2 = false;
    QComboBox *FInputCodePage = nullptr;
    QComboBox *FOutputCodePage = nullptr;

private:
    const QString *FNotDetected;
};

namespace linkframe {

// Size of a link settings frame and the places of its rows.
constexpr int FrameWidth = 400;
constexpr int FrameHeight = 340;
constexpr int Margin = 16;
constexpr int RowTop = 52;
constexpr int RowHeight = 58;
constexpr int BoxWidth = FrameWidth - 2 * Margin;

// The four code pages of the link, in the order of their numbers.
QStringList CodePageItems();
// The panel that holds every control of a frame and fills it.
TQLMPanel *AddBackground(QWidget *Frame, const QString &Name);
// The caption of a frame: a radio button of its own group.
TQLMRadioButton *AddCaption(QWidget *Parent, const QString &Name, const QString &Text);
// A combo box in its themed frame on row Row, with its label above it.
TQLMComboBoxBackground *AddComboBox(QWidget *Parent, const QString &Name, const QString &Label, int Row,
                                    const QStringList &Items, QComboBox *&ComboBox);
// An edit in its themed frame on row Row, with its label above it.
TQLMEditBackground *AddEdit(QWidget *Parent, const QString &Name, const QString &Label, int Row,
                            QLineEdit *&Edit);
// The two text buttons at the bottom (left and right) and the image button that closes the panel.
TQLMButton *AddButton(QWidget *Parent, const QString &Name, const QString &Text, bool Right);
TQLMButton *AddCloseButton(QWidget *Parent, const QString &Name, const QString &ImageName, TQLMImage *&Image);

// Selects the item equal to Value; none when there is no such item.
void SelectItem(QComboBox *ComboBox, const QString &Value);
// The selected item's text; empty when none is selected.
QString SelectedItem(const QComboBox *ComboBox);
// Prepares the items for the frame's painting and lets the drop-down list show every item.
void AdjustItems(TQLMComboBoxBackground *Background);

// The process-wide link, taken for a detection as the main window lends it (the lock only, nothing applied)
// and given back when the scope ends.
class TBorrowedLink {
public:
    TBorrowedLink();
    ~TBorrowedLink();
    TBorrowedLink(const TBorrowedLink &) = delete;
    TBorrowedLink &operator=(const TBorrowedLink &) = delete;
    TCommunication *Link() const { return FLink; }

private:
    TCommunication *FLink = nullptr;
};

// The dialog panel the detector reports to: the main window's; none without one.
TDetectorDialogs *DetectorDialogs();

// The images of a frame are drawn white on the dark theme and dark blue on the bright one: the colour to
// replace and the colour to take for a theme.
quint32 ImageColorFrom(TQLMColorTheme Theme);
quint32 ImageColorTo(TQLMColorTheme Theme);

} // namespace linkframe
