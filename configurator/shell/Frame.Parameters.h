#pragma once

// The parameters page: the device's working parameters in a grid that can be narrowed to a subject
// category, by number or by a piece of the name; one value at a time is edited through the dialog panel;
// the shown parameters are sent to the device; the whole list goes to or comes from a parameter file.

#include "Common.Exception.h"
#include "Device.Info.h"
#include "FiscalPrinter.Parameters.h"
#include "QLM.Controls.Frames.h"
#include "QLM.Controls.ProgressBar.h"
#include "QLM.Controls.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QList>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <cstdint>

enum class TParametersCategory : std::uint8_t {
    All = 0,
    DisplayAndAlerts,
    PrintingDevice,
    Printouts,
    SerialCommunication,
    TCPIPCommunication,
    GSMCommunication,
    ProtocolsAndPorts,
    AccessAndLimitations,
    ExternalSystemsData,
    Diagnostics,
    PowerMangement,
    Others,
};
constexpr int PARAMETERS_CATEGORY_COUNT = 13;

// The parameter numbers of each category; All and Others have none (Others is what no other one holds).
const QList<int> &INDEXES_OF(TParametersCategory Category);
// Whether the number belongs to a category whose settings may cut the link (serial, TCP/IP, GSM,
// protocols and ports, access).
bool IsCommunicationParameter(int Index);

constexpr int COL_NUMBER = 0;
constexpr int COL_NAME = 1;
constexpr int COL_CHECK = 2;
constexpr int COL_VALUE = 3;
constexpr int COL_GLYPH = 4;

extern QString rstrParametersList;
extern QString rstrLoadPrinterSettingsTitle;
extern QString rstrSavePrinterParametersTitle;
extern QString rstrDataFileSelected;
extern QString rstrEnterWiFiName;
extern QString rstrEnterOrSelectWiFiName;
extern QString rstrDeviceAndVersionDiffers;
extern QString rstrUndefinedDeviceName;
extern QString rstrUndefinedDeviceVersion;
extern QString rstrParametersHasSent;
// A value typed for a numeric row outside the row's range.
extern QString rstrParameterValueOutOfRange;
HALVOR_DECLARE_EXCEPTION(EParameterValueOutOfRange, Exception);
extern QString rstrDeviceCanBeDisconnected;
extern QString rstrPrinterParametersFilesFilter;

// The value column's form of a secret parameter's value.
QString MaskedParameterText(const QString &Value);

// Draws the grids of the parameters and settings pages: the cells in the colours of the page's theme, four
// blanks before each text, the icon column (COL_GLYPH) with the first image of the list.
class TQLMGridPainter : public QStyledItemDelegate {
public:
    TQLMGridPainter(QTableWidget *Grid, TQLMPanel *Background, TSVGIconImageList *Images);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    QTableWidget *FGrid;
    TQLMPanel *FBackground;
    TSVGIconImageList *FImages;
};
// Rows 40 high, a header 30 high, row selection, no in-place editing.
void SetUpQLMGrid(QTableWidget *Grid);
// The header colours by the page's theme and the frame in the colour of the group's fill.
void StyleQLMGrid(QTableWidget *Grid, TQLMPanel *Background, const TQLMGroup *Group);

// The controls of the pages as they make them: a button 40 high, an edit in its frame with a prompt, a label
// in a given size.
namespace qlmpage {
TQLMButton *MakeButton(QWidget *Parent, const QString &Name, const QString &Text, int Width = 220);
TQLMEditBackground *MakeEdit(QWidget *Parent, const QString &Name, const QString &Prompt, QLineEdit *&Edit);
TQLMLabel *MakeLabel(QWidget *Parent, const QString &Name, const QString &Text, int PointSize);
// The page's background filling the frame, with the page's row layout (margins and gaps of 20).
TQLMBackground *MakePageBackground(QWidget *Frame, const QString &Name, QHBoxLayout *&Page);
} // namespace qlmpage

class TParametersFrame : public QWidget {
    Q_OBJECT
public:
    explicit TParametersFrame(QWidget *AOwner = nullptr);
    ~TParametersFrame() override;

    TDeviceInfo *DeviceInfo() const { return FDeviceInfo; }
    void SetDeviceInfo(TDeviceInfo *Value);
    TParametersCategory ParametersCategory() const { return FParametersCategory; }
    void SetParametersCategory(TParametersCategory Value);
    void SetOnBackClick(TNotifyEvent Handler) { FOnBackClick = std::move(Handler); }
    bool NotSavedYet() const { return FNotSavedYet; }
    bool NotReadYet() const { return FNotReadYet; }
    TFiscalPrinterParams &Parameters() { return FParameters; }
    int TotalParametersCount() const { return FTotalParametersCount; }

    void RefreshIfNeeded();

    // Button handlers.
    void CategoryButtonClick(TParametersCategory Category);
    void QLMButtonResetFiltersClick();
    void QLMButtonReadClick();
    void QLMButtonSendClick();
    void QLMButtonLoadClick();
    void QLMButtonSaveClick();
    void QLMButtonBackClick();
    // Opens the editor of a grid row.
    // Opens the row's editor (a double-click, F2, Return or Space on the row).
    void EditRow(int Row);
    // Import and export without the file dialogs (the dialogs' answers).
    void LoadFile(const QString &FileName);
    void SaveFile(const QString &FileName);

    // The Wi-Fi names the SSID editor offers (tests replace it).
    using TWiFiListProvider = std::function<void(QStringList &List)>;
    static void SetWiFiListProvider(TWiFiListProvider Provider);
    // The file dialogs' answers (tests replace them); an empty text cancels.
    using TFileDialog = std::function<QString(bool Save, const QString &Title, const QString &Proposed)>;
    static void SetFileDialog(TFileDialog Dialog);

    TQLMLabel *Title;
    TQLMLabel *Description1;
    TQLMLabel *Description2;
    TQLMGroup *QLMPanelParametersFilter;
    TQLMEditBackground *QLMEditBackgroundParameterNumber;
    QLineEdit *EditParameterNumber;
    TQLMEditBackground *QLMEditBackgroundTextInParameterName;
    QLineEdit *EditTextInParameterName;
    TQLMButton *QLMButtonResetFilters;
    TQLMGroup *QLMPanelParameters;
    QTableWidget *ParametersGrid;
    TQLMButton *QLMButtonRead;
    TQLMButton *QLMButtonLoad;
    TQLMButton *QLMButtonSave;
    TQLMProgressBar *QLMProgressBar;
    TQLMButton *QLMButtonBack;
    TQLMButton *QLMButtonSend;
    // Indexed by category; All has none.
    std::array<TQLMButton *, PARAMETERS_CATEGORY_COUNT> CategoryButtons{};
    TQLMLabel *QLMLabelDataFileSelected;
    TSVGIconImageList *GridImages;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The labels and the caption follow the language in effect when the page is shown.
    void showEvent(QShowEvent *event) override;

private:
    void FillGrid();
    void WriteRow(int Row, const TFiscalPrinterParam &Param);
    void MarkButtons();
    void ClearFilterEdits();
    void OnProgress(int Min, int Max, int Position);
    void ResetProgress();
    void StoreEditedValue(const QString &Value);
    void LoadFromFile();
    void BackgroundThemeChange();

    TDeviceInfo *FDeviceInfo = nullptr;
    TFiscalPrinterParams FParameters;
    TParametersCategory FParametersCategory = TParametersCategory::Others;
    int FTotalParametersCount = 0;
    TFiscalPrinterParam *FSelectedParameter = nullptr;
    int FSelectedRow = -1;
    TNotifyEvent FOnBackClick;
    bool FNotReadYet = true;
    bool FNotSavedYet = false;
    QString FIniFileName;
    TQLMBackground *FBackground;
};
