#pragma once

// What the serial and the TCP/IP link settings frames share: their controls are built and laid out alike,
// and both run the host's connect handler the same way.

#include "FiscalPrinter.Detector.h"
#include "QLM.Controls.Frames.h"
#include "QLM.Controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

class TCommunication;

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

// Runs the host's connect handler on the frame; a failure there shows NotDetected as the error, with the
// failure's message as the details (a serial port the system refused adds the hint on port access).
void RunConnectHandler(QWidget *Frame, const TNotifyEvent &Handler, const QString &NotDetected);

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
