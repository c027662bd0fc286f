#pragma once

// "Programowanie NIP / Fiskalizacja": the taxpayer's NIP into RAM (training) or the fiscal memory, in the
// packet form of the chosen protocol version, and for online devices the fiscalization with the tax office,
// the service point and the serviceman; the service QR code dialog carries the service data in and out.

#include "FrameDescription.h"
#include "OperationsDlg.h"

class TRTFEditorFrame;

extern const console::FrameSpec TFiscalizationFrameSpec;

extern QString rstrFiscalizationHeaderFailed;
extern QString rstrFiscalizationChooseField;
extern QString rstrFiscalizationFillField;
extern QString rstrIdentifierAllowedChars;

namespace console {

// The printout header frame's check before an online fiscalization: reads the device's header and raises
// when it is not a valid one.
class IHeaderCheck {
public:
    virtual ~IHeaderCheck() = default;
    virtual void CheckHeader() = 0;
};

// The one packet of the frame's state (its own texts "TaxOfficeRTF" and "ServicePointRTF" hold the two
// editors' texts); Header, when set, is checked first for the online versions. Raises EFrameInputError for
// a missing category or file number.
TPackets FiscalizationPackets(TFrameState &State, const TBuildContext &Context, IHeaderCheck *Header);

// Every byte 0xA3 ("Ł" in Windows-1250) as the two bytes C5 81 (the letter in UTF-8).
QByteArray PatchIdentifier(const QByteArray &Identifier);

// The NIP of a "1$i" answer: the fifth CR field after "1$I".
QByteArray NIPFromInfoAnswer(const QByteArray &Answer);

inline constexpr const char *FiscalizationSection = "FiscalizationFrame";

} // namespace console

class TFiscalizationFrame : public console::TSpecSendFrame, public console::IHeaderFrameUser {
    Q_OBJECT
public:
    explicit TFiscalizationFrame(QWidget *Parent = nullptr);

    // The operations window's printout header frame, when it is one that checks its header.
    void SetHeaderFrame(TBasicFrame *Header) override
    {
        HeaderFrame = dynamic_cast<console::IHeaderCheck *>(Header);
    }

    // The printout header frame's check (not owned; none until the operations window has one).
    console::IHeaderCheck *HeaderFrame = nullptr;
    TRTFEditorFrame *TaxOfficeRTFEditor;
    TRTFEditorFrame *ServicePointRTFEditor;

    void BuildPackets(TPackets &Packets) override;
    void SetCommunicationObject(TQX210 *Link) override;
    void SaveSettings() override;
    void LoadSettings() override;
    // "Odbierz" beside the NIP: "1$i" and the fifth field of its answer.
    void ReadNIP();
    // "Kod QR...": the service data through the QR code dialog.
    void ShowQRCode();

protected:
    void ButtonClicked(const QString &Name) override;
    // The tax office's editor shows the office chosen by the list, the code or the filter.
    void AfterReact(const QString &Changed) override;

private:
    void Recolour();
    void SyncTaxOfficeEditor();
    QByteArray FShownOffice;
};
