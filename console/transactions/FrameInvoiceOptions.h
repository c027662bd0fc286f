#pragma once

// The invoice options ("@c"): buyer and seller printing, dates, payment, printing flags and, with the 2017
// protocol, the additional information of an embedded rich-text editor and the buyer. Kept in "iop" files
// and in the invoice editor's document file.

#include "FrameRTFEditor.h"

extern const console::FrameSpec TInvoiceOptionsFrameSpec;

extern QString rstrInvoiceOptionsSaveFailed;
extern QString rstrInvoiceOptionsLoadFailed;

// The options packet with the editor's text (GetRTFText, not yet encoded). The invoice editor builds with
// it too.
QByteArray InvoiceOptionsPacket(const console::TFrameState &State, const QByteArray &AdditionalInfo,
                                const console::TBuildContext &Context);

class TInvoiceOptionsFrame : public TSpecSendFrameWithEditor {
    Q_OBJECT
public:
    explicit TInvoiceOptionsFrame(QWidget *Parent = nullptr);

    TRTFEditorFrame *AdditionalInfoFrame;

    void SetCommunicationObject(TQX210 *Link) override;
    // The invoice editor's document: the section named after the frame, erased first.
    void SaveToIni(TIniFile &Ini) override;
    void LoadFromIni(TIniFile &Ini) override;
    void ResetControls() override;
    // The "iop" file; loading applies the protocol's enabling.
    bool SaveToFile(const QString &FileName);
    bool LoadFromFile(const QString &FileName);

protected:
    void ButtonClicked(const QString &Name) override;

private:
    void WriteKeys(TIniFile &Ini, const QString &Section);
    void ReadKeys(TIniFile &Ini, const QString &Section, bool ApplyProtocol);
};
