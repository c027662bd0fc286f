#pragma once

// The header data step: the taxpayer's NIP, name and address, extra header lines and the address of the place
// where the printer stands. From these fields it builds the ten lines of the header model that the header
// text and header contents steps then edit; it can also take the whole header from the device or from a
// header command file. It sends nothing itself.

#include "FiscalPrinter.TextHeader.h"
#include "Frame.Creator.BasicFrame.h"
#include "QLM.Controls.Frames.h"

#include <QPlainTextEdit>

class TCommunication;
class TFiscalPrinterHeaderReader;
class TFiscalizationHeaderDataFrame;

// A step asked for as a header step of the wrong kind.
HALVOR_DECLARE_EXCEPTION(EInvalidCast, Exception);
// The fields need more than the ten header lines.
HALVOR_DECLARE_EXCEPTION(EHeaderLinesExceeded, Exception);

extern QString rstrInvalidCast;
extern QString rstrHeaderLinesExceeded;
extern QString rstrOpenHeaderDialogTitle;
extern QString rstrOpenHeaderDialogFilter;
extern QString rstrHeaderDataTitle;
extern QString rstrHeaderDataNIPPrompt;
extern QString rstrHeaderDataImportFromGUS;
extern QString rstrHeaderDataNameOnly;
extern QString rstrHeaderDataFullData;
extern QString rstrHeaderDataNamePrompt;
extern QString rstrHeaderDataStreetPrompt;
extern QString rstrHeaderDataBuildingPrompt;
extern QString rstrHeaderDataFlatPrompt;
extern QString rstrHeaderDataPostalCodePrompt;
extern QString rstrHeaderDataCityPrompt;
extern QString rstrHeaderDataPostOfficePrompt;
extern QString rstrHeaderDataAdditionalInfoPrompt;
extern QString rstrHeaderDataTaxPayerGroup;
extern QString rstrHeaderDataInstallationGroup;
extern QString rstrHeaderDataSameAddress;
extern QString rstrHeaderDataImportFromFile;
extern QString rstrHeaderDataReadFromDevice;

// Frame as a step of class Step; none for none; any other object raises EInvalidCast.
template <class Step, class From> Step *CheckedStepCast(From *Frame)
{
    if (!Frame)
        return nullptr;
    if (auto *step = dynamic_cast<Step *>(Frame))
        return step;
    throw EInvalidCast(rstrInvalidCast);
}

// Frame as the header data step; none for none; any other object raises EInvalidCast.
TFiscalizationHeaderDataFrame *HeaderDataFrame(QObject *Frame);
TFiscalizationHeaderDataFrame *HeaderDataFrame(THeaderStep *Frame);

// The link of the header steps' device operations, taken from the main window's provider and given back when
// the scope ends.
class THeaderLinkScope {
public:
    THeaderLinkScope();
    ~THeaderLinkScope();
    THeaderLinkScope(const THeaderLinkScope &) = delete;
    THeaderLinkScope &operator=(const THeaderLinkScope &) = delete;
    TCommunication *Communication() const { return FCommunication; }

private:
    TCommunication *FCommunication;
};

// The captions of a step that the translator may rewrite: each control's setter with its message variable.
class TStepCaptions {
public:
    void Add(std::function<void(const QString &)> Setter, const QString *Text);
    void Apply() const;

private:
    QList<std::pair<std::function<void(const QString &)>, const QString *>> FItems;
};

// A themed edit on its frame, with the prompt inside the box.
QLineEdit *HeaderStepEdit(QWidget *Parent, const QString &Name, const QRect &Geometry,
                          TQLMEditBackground **Background = nullptr);

class TFiscalizationHeaderDataFrame : public TFiscalizationStepBasicFrame, public THeaderStep {
    Q_OBJECT
public:
    explicit TFiscalizationHeaderDataFrame(QWidget *parent = nullptr);

    // ---- THeaderStep ----
    void SetLines(THeaderLines *Lines) override { FLines = Lines; }
    void UpdateView() override {}
    THeaderLines *Lines() const { return FLines; }

    void SetCreatorMode(TCreatorMode Value) override;
    void ClearData() override;
    void CheckData() override;
    void SaveData(TIniFile &IniFile, const QString &Section) override;
    void LoadData(TIniFile &IniFile, const QString &Section) override;
    void AfterTranslation() override;

    void NIPChangeTracking();
    // With Shift, Ctrl and Alt held: a known NIP (the right button's or the other's) and its import.
    void NIPMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers);
    void QLMButtonImportFromGUSClick();
    void TextsChangeTracking(QObject *Sender);
    void QLMCheckBoxFiscalPrinterInCompanyChange();
    void QLMButtonReadHeaderFromFiscalPrinterClick();
    void QLMButtonImportHeaderFromFileClick();
    // The header packet of a header command file (its first line in printable form) into the lines and the
    // fields; an empty list changes nothing.
    void ImportHeaderFromStrings(const QStringList &Lines);
    void ResponseToFields(const TFiscalPrinterHeaderReader &Reader);
    // Rebuilds the header lines from the fields when they changed since the lines were last built or read,
    // then the base next action.
    void QLMButtonNextClick();
    // The lines from the fields, whatever changed; raises EHeaderLinesExceeded when ten lines do not hold
    // them (the lines built so far stay).
    void BuildHeaderLines();
    void UpdateControls();
    // The fields changed since the header lines were last built from them or read.
    bool FieldsChanged() const { return FFieldsChanged; }

    // ---- Controls ----
    QLineEdit *NIP;
    TQLMEditBackground *NIPBackground;
    TQLMButton *QLMButtonImportFromGUS;
    TQLMRadioButton *QLMRadioButtonTaxPayerNameOnly;
    TQLMRadioButton *QLMRadioButtonTaxPayerFullData;
    TQLMLabel *TaxPayerLabel;
    QLineEdit *EditTaxPayerName;
    QLineEdit *EditTaxPayerStreet;
    QLineEdit *EditTaxPayerBuilding;
    QLineEdit *EditTaxPayerFlat;
    QLineEdit *EditTaxPayerPostalCode;
    QLineEdit *EditTaxPayerCity;
    QLineEdit *EditTaxPayerPostOffice;
    QPlainTextEdit *MemoTaxPayerAdditionalInfo;
    TQLMMemoBackground *MemoTaxPayerAdditionalInfoBackground;
    TQLMLabel *InstallationPlaceLabel;
    QLineEdit *EditInstallationPlaceName;
    QLineEdit *EditInstallationPlaceStreet;
    QLineEdit *EditInstallationPlaceBuilding;
    QLineEdit *EditInstallationPlaceFlat;
    QLineEdit *EditInstallationPlacePostalCode;
    QLineEdit *EditInstallationPlaceCity;
    QLineEdit *EditInstallationPlacePostOffice;
    TQLMCheckBox *QLMCheckBoxFiscalPrinterInCompany;
    TQLMButton *QLMButtonImportHeaderFromFile;
    TQLMButton *QLMButtonReadHeaderFromFiscalPrinter;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QList<QLineEdit *> TaxPayerEdits() const;
    QList<QLineEdit *> InstallationPlaceEdits() const;
    void FillFieldsFromHeader(const TFiscalPrinterHeaderReader &Reader);
    void FieldsEdited();
    // Writes (Save) or reads the step's keys.
    void StoreControls(TIniFile &IniFile, const QString &Section, bool Save);

    THeaderLines *FLines = nullptr;
    bool IsLoading = false;
    bool InInstallationPlaceUpdating = false;
    bool InCheckBoxFiscalPrinterInCompanyChange = false;
    bool FFieldsChanged = false;
    TStepCaptions FCaptions;
};
