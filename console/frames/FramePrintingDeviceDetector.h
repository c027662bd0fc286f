#pragma once

// Which printing mechanism the connected device has: the mechanism kinds recognised from the device's name
// ("#v") and, failing that, from its mechanism's name ("1$v"), the line information of "3$i", and the frame
// other frames embed to settle the characters per line and the paper width, by a chosen entry or by asking
// the device.

#include "FrameSendAndRead.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class TQX210;

namespace console {

// Mechanism kinds 0 to 11; this one: nothing recognised.
inline constexpr int UnknownMechanismKind = 12;

// The order of the name tests: the rich-text editor's tests "TOWHEE" and "PIPIT" first, the detector's last
// (and marks them as taking Windows texts).
enum class TNameTestOrder { Editor, Detector };

struct TMechanismDetection {
    int Kind = UnknownMechanismKind;
    bool WindowsTexts = false;
};

// The kind of a device name (upper-cased before the tests), or UnknownMechanismKind.
TMechanismDetection MechanismKindOfName(const QByteArray &Name, TNameTestOrder Order);
// The kind of a mechanism name, or UnknownMechanismKind.
int MechanismKindOfMechanism(const QByteArray &Mechanism);
// The name's kind; only when it names none, the mechanism's, read by ReadMechanism.
TMechanismDetection DetectMechanismKind(const QByteArray &Name,
                                        const std::function<QByteArray()> &ReadMechanism,
                                        TNameTestOrder Order);

// The line information of a "3$i" answer: item 1 the characters (0 when missing or no number); item 2 the
// paper (0 when missing, 2 for 80, else 1, a text that is no number counting as 57).
struct TLineInfo {
    int Chars = 0;
    int Paper = 0;
};
TLineInfo LineInfoOf(const QStringList &Items);

// The rich-text editor's width entry for a kind (-1: none, the message); kind 10 asks for the line
// information and takes entry 9 for 44 characters, else 8.
int EditorEntryOfKind(int Kind, const std::function<QStringList()> &ReadInfo);

// One entry of the detector's lists.
struct TPrintingDevice {
    const char *Text;
    int Kind;
    int Chars;
    int Paper;
};
const QList<TPrintingDevice> &StandardPrintingDevices();
const QList<TPrintingDevice> &OnlinePrintingDevices();
// The detector's entry for a kind in the standard or the online list (-1: none, the message); kind 10 chooses
// by the line information.
int DetectorEntryOfKind(int Kind, bool Online, const std::function<TLineInfo()> &ReadLineInfo);

// "Nieznany typ mechanizmu drukującego!" and "Proszę wprowadzić samodzielnie!" in the error box.
void ShowUnknownMechanism();

} // namespace console

class TPrintingDeviceDetectorFrame : public TSendAndReadFrame {
    Q_OBJECT
public:
    explicit TPrintingDeviceDetectorFrame(QWidget *Parent = nullptr);

    QComboBox *PrinterType;

    bool OnlineDevices = false;
    std::function<void(QObject *Sender)> OnChange;
    int MechanismKind = 0;
    bool Detected = false;
    bool WindowsTexts = false;
    int CharsPerLine = 0;
    int PaperKind = 0;

    // Fills the list (the standard or the online one) and selects its default entry (8 or 0) without
    // applying it.
    void SetOnlineDevices(bool Value);
    // The entry equal to the list's text (case ignored) sets the kind, the characters and the paper; a text
    // that names no entry keeps them. OnChange runs either way.
    void PrinterTypeChange(QObject *Sender = nullptr);
    // The detection ("Wykryj"), within the busy guard; nothing recognised shows the message and changes
    // nothing but MechanismKind and WindowsTexts.
    void Execute() override;
    // A detection, unless one has succeeded already for this device: the detection is forgotten when the
    // link is another or opens another port, or the device's name ("#v", read once on every call after a
    // detection) is not the one detected. Its errors reach the caller.
    void DetectIfNeeded();

private:
    void Detect();
    // Where the link reaches its device: the link, and its TCP address or its port.
    QString LinkPlace() const;
    int FFilling = 0;
    QString FDetectedPlace;
    QByteArray FDetectedName;
};
