#pragma once

// The invoice start ("$h"): buyer, numbers, address lines and printing form; its data can be kept in an
// "ibg" file. After the packet the receipt-lines and pharmacy receipt-lines frames number from 1 again.

#include "FrameDescription.h"
#include "OperationsDlg.h"

extern const console::FrameSpec TInvoiceOpenFrameSpec;

extern QString rstrInvoiceOpenSaveFailed;
extern QString rstrInvoiceOpenLoadFailed;

// The start packet; an empty address memo gets three empty lines in the state. The invoice editor builds
// with it too.
QByteArray InvoiceOpenPacket(console::TFrameState &State, const console::TBuildContext &Context);
// The "ibg" keys in their file order.
const QStringList &InvoiceOpenFileKeys();

class TInvoiceOpenFrame : public console::TSpecSendFrame, public console::ILineFramesUser {
    Q_OBJECT
public:
    explicit TInvoiceOpenFrame(QWidget *Parent = nullptr);

    void BuildPackets(TPackets &Packets) override;
    void SetLineFrames(TBasicFrame *ReceiptLines, TBasicFrame *PharmacyLines) override;
    bool SaveToFile(const QString &FileName);
    bool LoadFromFile(const QString &FileName);

protected:
    void ButtonClicked(const QString &Name) override;

private:
    TBasicFrame *FReceiptLines = nullptr;
    TBasicFrame *FPharmacyLines = nullptr;
};
