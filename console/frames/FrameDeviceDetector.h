#pragma once

// The device detector that frames embed to know the model they talk to: a drop-down of the fixed table of
// device models with their graphic limits, and "Wykryj", which asks the device for its type and version
// ("#v") and, when several models fit, for its printout state ("3$i") to tell the paper widths apart.

#include "FrameSendAndRead.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>

class QComboBox;
class QFrame;

namespace console {

// One model of the table.
struct TDevice {
    QString Name;          // shown in the list; distinct over the table
    QString DetectionName; // compared with the model text the device reports
    QString Version;       // narrows a match; empty: any version
    int LineLength = 0;    // characters per printout line
    int GraphicCount = 0;  // graphics the device holds; 0: none
    int GraphicWidth = 0;
    int GraphicHeight = 0;
    quint8 MechanismKind = 0; // the printing-mechanism kind (the rich-text line editor's numbering)
    bool Online = false;
    bool Extra = false;
    bool Default = false; // chosen when the list is filled
};

inline constexpr int DeviceTableSize = 30;
const std::array<TDevice, DeviceTableSize> &DeviceTable();

// The text of a row in the list: its name, with the graphic limits when only models with graphics are
// offered (" (576 x 256 - 1024  grafiki)": the word starts with a blank of its own).
QString DeviceCaption(const TDevice &Row, bool OnlyWithGraphics);

// The rows offered and the one chosen when the list is filled.
struct TDeviceList {
    QList<TDevice> Devices;
    int Chosen = -1;
};
TDeviceList DeviceList(bool OnlyWithGraphics);

// One step of a detection.
struct TDetectionStep {
    enum TOutcome { Choose, NotRecognised, AskPrintoutState } Outcome = NotRecognised;
    TDevice Chosen;            // Choose
    QList<TDevice> Candidates; // AskPrintoutState
};
// The model text of a "#R" answer: the part up to "/", ASCII letters upper-cased, the first "QUELMAR "
// removed; the version: after that "/" up to ESC.
void DetectionTexts(const QByteArray &Answer, QString &Model, QString &Version);
// The answer to "#v" against the rows offered.
TDetectionStep DetectByVersion(const QList<TDevice> &Offered, const QString &Model, const QString &Version);
// The answer to "3$i" (its third field the paper width in millimetres) against the candidates left.
TDetectionStep DetectByPrintoutState(const QList<TDevice> &Candidates, const QByteArray &Answer);
// "Odczytane dane ... nie zostały rozpoznane. ..." with the model and version read.
QString DeviceNotRecognisedText(const QString &Model, const QString &Version);

class TDeviceDetectorFrame : public TSendAndReadFrame {
    Q_OBJECT
public:
    explicit TDeviceDetectorFrame(QWidget *Parent = nullptr);

    QComboBox *DeviceType;
    QFrame *Bevel;

    QList<TDevice> Devices;
    QList<TDevice> Candidates;
    TDevice Device;
    bool OnlyWithGraphics = false;
    quint8 DetectionStep = 0;
    QString FirstModel, FirstVersion;
    // Told each time the choice changes; set by the owning frame.
    std::function<void(QObject *Sender)> OnDeviceChange;

    void SetOnlyWithGraphics(bool Value);
    void FillDeviceList();
    QString DeviceCaption(const TDevice &Row) const { return console::DeviceCaption(Row, OnlyWithGraphics); }
    int MaxGraphicIndex() const { return Device.GraphicCount - 1; }
    int MaxGraphicWidth() const { return Device.GraphicWidth; }
    int MaxGraphicHeight() const { return Device.GraphicHeight; }

    void DeviceTypeChange();
    void Execute() override;
    void BuildRequestPackets(TPackets &Packets) override;
    // The detection steps; the answers' frame and check digits are not tested.
    void ProcessAnswer(const QByteArray &Answer) override;

private:
    void ChooseCandidate(const TDevice &Row);
    void NotRecognised();
};

} // namespace console
