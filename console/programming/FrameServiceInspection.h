#pragma once

// The service command family "$o": the report of service inspections (the device's own, or a confirmation of
// a statutory inspection printed as non-fiscal printout 200), the registration of a done inspection, and the
// authorization code.

#include "FrameDescription.h"

#include <QDate>
#include <memory>

class TQX210;

extern const console::FrameSpec TServiceInspectionReportFrameSpec;
extern const console::FrameSpec TServiceInspectionConfirmationFrameSpec;
extern const console::FrameSpec TAuthorizationCodeFrameSpec;

namespace console {

// The printing-device detector the report frame embeds: the characters per line of the chosen printing
// mechanism (0 while none is chosen) and the link it detects over.
class IPrintingDeviceDetector {
public:
    virtual ~IPrintingDeviceDetector() = default;
    virtual int CharsPerLine() const = 0;
    virtual void SetCommunicationObject(TQX210 *Link) = 0;
};

// Nothing detected, width 0 (a report frame whose detector frame is gone).
class TNoPrintingDeviceDetector : public IPrintingDeviceDetector {
public:
    int CharsPerLine() const override { return 0; }
    void SetCommunicationObject(TQX210 *) override {}
};

// The confirmation of a statutory inspection as printout 200: the start, three centred titles, a separator,
// the body lines and one line per remark, the end. Width 0 sends the titles uncentred.
struct TInspectionReport {
    QByteArray Service, Serviceman, ServicemanId, Result;
    QList<QByteArray> Remarks;
    QDate Today;
};
TPackets InspectionReportPackets(const TInspectionReport &Report, int Width, const TBuildContext &Context);

// Today plus one year plus one day.
QDate DefaultNextInspectionDate(const QDate &Today);

inline constexpr const char *ServiceInspectionReportSection = "ServiceInspectionReportFrame";

} // namespace console

class TServiceInspectionReportFrame : public console::TSpecSendFrame {
    Q_OBJECT
public:
    explicit TServiceInspectionReportFrame(QWidget *Parent = nullptr);

    // The detector's width goes into the build; the frame owns the detector. By default it is the detector
    // frame on the form's embedded-frame line "PrintingDeviceDetectorFrame"; null puts that one back.
    void SetDetector(std::unique_ptr<console::IPrintingDeviceDetector> Detector);
    console::IPrintingDeviceDetector &Detector() const { return *FDetector; }

    void BuildPackets(TPackets &Packets) override;
    void SetCommunicationObject(TQX210 *Link) override;
    void SaveSettings() override;
    void LoadSettings() override;

private:
    std::unique_ptr<console::IPrintingDeviceDetector> FDetector;
};
