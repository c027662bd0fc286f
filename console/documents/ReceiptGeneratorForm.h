#pragma once

// The random receipt generator window: its three pages of settings and the goods table, the generator
// documents (".pgr"), and the run that composes and sends the receipts (ReceiptGenerator.Steps.h decides what
// each receipt holds).

#include "DocumentEditor.h"
#include "ReceiptGenerator.Steps.h"

#include <QMdiSubWindow>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TIniFile;
class TQX210;
class TStringGrid;

namespace console {

extern QString rstrNewGenerator;
extern QString rstrGeneratorPrinterError;
extern QString rstrCalculationError;

class TReceiptGeneratorForm : public QMdiSubWindow, public TDocumentEditor {
    Q_OBJECT
public:
    // The longest pause between receipts: the 9999 seconds that "sek." can hold.
    static constexpr qint64 MaxPause = 9999 * 1000LL;
    // Random: the source of the run's draws (not owned); nullptr: the window's own clock-seeded one.
    TReceiptGeneratorForm(QWidget *Parent, TQX210 *Link, IRandomSource *Random = nullptr);
    ~TReceiptGeneratorForm() override;

    int DocumentType() const override { return 4; }
    QMdiSubWindow *Window() override { return this; }
    void LoadFromFile(const QString &FileName) override;
    QString ChooseFileName(bool AskAlways) override;
    void SaveToFile(const QString &FileName) override;
    void SendToPrinter() override;
    void CheckDatabase() override;

    void ImportReceiptMenuItemClick();
    void CheckNamesMenuItemClick();
    void BillCancelClick();

    GeneratorSettings Settings() const;
    void SetSettings(const GeneratorSettings &S);
    const QString &DocumentName() const { return FDocumentName; }
    bool Modified() const { return FModified; }

    // The daily report for the device's current date; the main window puts its action here.
    std::function<void()> OnDailyReport;

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    struct TRun;
    void BuildControls();
    void UpdateControls();
    void SetDocumentName(const QString &Name);
    void SetGoods(const QList<TGoodsRow> &Goods, int Rows);
    void DailyReport();
    // Waits with the program painting and its input dropped; nothing for an interval below 1 ms or above
    // MaxPause.
    void Pause(qint64 Milliseconds);
    bool RefusedBeforeStart(const GeneratorSettings &S);
    void Run(TRun &R);
    void SendReceipt(TRun &R, int I, int N);
    void PollStatus(TRun &R);
    void ResetTotalsWithDevice(TRun &R);
    void VerifyTotals(TRun &R);
    QStringList ReadDeviceTotals(const TRun &R);
    void MarkModified();

    TQX210 *FLink;
    std::unique_ptr<IRandomSource> FOwnRandom;
    IRandomSource *FRandom;
    QString FDocumentName;
    bool FModified = false;
    bool FLoading = false;

    QTabWidget *FPages = nullptr;
    TStringGrid *BaseGridSG = nullptr;
    QComboBox *SectionCO = nullptr, *BillLinesCO = nullptr, *QuantitiesCO = nullptr, *FrequencyCO = nullptr;
    QLineEdit *SecBegEd = nullptr, *SecEndEd = nullptr, *ItemsEd = nullptr, *LinesEd = nullptr,
              *QuantityEd = nullptr, *ReceiptsEd = nullptr, *FrequencyEd = nullptr;
    QLabel *SecondsLb = nullptr, *ProgressLb = nullptr;
    QProgressBar *ProgressPb = nullptr;
    QComboBox *DailyReportCO = nullptr, *FstRqProtocolCO = nullptr, *RandomNamesCO = nullptr;
    QLineEdit *ReceiptCountEd = nullptr;
    QLabel *ReceiptCountLb = nullptr;
    QCheckBox *ENQStatusCB = nullptr, *DLEStatusCB = nullptr, *CashInfoCB = nullptr,
              *CheckCalculationCB = nullptr;
    QLineEdit *RandomNameMinLengthEd = nullptr, *RandomNameMaxLengthEd = nullptr,
              *RandomNameCharactersED = nullptr;
    QLabel *RandomNameMinLengthLb = nullptr, *RandomNameMaxLengthLb = nullptr;
    QCheckBox *SaveToFileCB = nullptr, *PharmacyChb = nullptr;
    QLineEdit *FilenameEd = nullptr;
    QPushButton *FilenameBt = nullptr, *BillCancel = nullptr;
};

// Registers the generator's factory (document type 4).
void RegisterReceiptGenerator();

} // namespace console
