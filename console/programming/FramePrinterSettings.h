#pragma once

// The printer's working parameters in one grid: number and name, a send mark (the byte A8 unmarked, FE
// marked, painted as a check box), the value. "Odbierz" reads all parameters ("^c") or a range
// ("0;1^c" from "/" to "/"); "Wyślij" sends the marked rows in one "^c" packet; the grid is saved to and
// loaded from parameter files (.cfg). The parameter table is the console's own: 356 entries, one row each
// except the six without a label.

#include "Common.Exception.h"
#include "FrameDescription.h"
#include "OperationsDlg.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <vector>

class QToolButton;

namespace console {

// One entry of the parameter table. Texts are Windows-1250, as the grid holds them.
struct TOption {
    int OptionIndex = -1;
    // "TEdit", "TComboBox", "TCheckedComboBox" or "TWLANSSIDComboBox".
    QByteArray EditorClass;
    // Empty: the entry has no row.
    QByteArray OptionLabel;
    // The items of the list kinds, one per line (CR LF); the hint of an edit (may be empty).
    QByteArray OptionInfo;
    // List: the default item's position; checked list: the default bit mask; else the default text.
    QByteArray DefaultValue;

    bool IsList() const { return EditorClass == "TComboBox"; }
    bool IsCheckedList() const { return EditorClass == "TCheckedComboBox"; }
    bool IsSSID() const { return EditorClass == "TWLANSSIDComboBox"; }
    bool IsEdit() const { return EditorClass == "TEdit"; }
    // The items as written in the table (Polish).
    QList<QByteArray> Items() const;
    // The items in the current language (through the caption translator).
    QList<QByteArray> ShownItems() const;
};

// The table in ascending number order.
const std::vector<TOption> &PrinterOptions();
// The entry of a parameter number, nullptr when the table has none.
const TOption *FindPrinterOption(int Index);
// The highest parameter number: the upper bound of a range read.
inline constexpr int HighestPrinterParameter = 363;

HALVOR_DECLARE_EXCEPTION(ENothingToSend, Exception);
extern QString rstrNothingToSend;
extern QString rstrOutOfRangeValue;
extern QString rstrOutOfRangeOne;
extern QString rstrOutOfRangeMany;
extern QString rstrOutOfRangeCaption;
extern QString rstrUnmatchedListValues;
extern QString rstrPrinterSettingsSaveFailed;
extern QString rstrPrinterSettingsLoadFailed;

inline constexpr char UnmarkedRow = '\xA8';
inline constexpr char MarkedRow = '\xFE';

extern const FrameSpec TPrinterSettingsFrameSpec;

// The parameter number of a grid row (column 0 "N: label"), -1 for none.
int RowParameter(const TControlState &Grid, int Row);
// The grid row of a parameter number, -1 for none.
int ParameterRow(const TControlState &Grid, int Index);
// The send packet of the marked rows: count "^c", then number CR value CR per marked row; a list row sends
// its item's position, or the number an out-of-range value shows. Raises an input error on the grid naming
// the marked list rows whose text is none of their items (a parameter file's), and ENothingToSend when no row
// is marked.
QByteArray PrinterSettingsPacket(const TControlState &Grid);
// A read answer into the grid: marks cleared on the rows it names, out-of-range list values shown with
// rstrOutOfRangeValue; returns the numbers of those rows.
QList<int> ParsePrinterSettings(TControlState &Grid, const QByteArray &Answer);
// Where a "^c" packet or answer carries the values of password and PIN parameters.
QList<TSecretField> PrinterSettingsSecrets(const QByteArray &Packet);
// The secret ranges of a parameter answer as the link's views mask them: in every answer that holds "^c".
QList<TSecretField> ParameterAnswerSecrets(const QByteArray &Answer);

// The parameter file: one section per row (number), keys "CHECKED" and "VALUE".
void WritePrinterSettingsFile(TIniFile &Ini, const TControlState &Grid);
// Reads every row's section; a row whose section is missing keeps its mark and value. A list row's text
// is matched against each item's Polish and shown form and shown in the current language.
void ReadPrinterSettingsFile(const TIniFile &Ini, TControlState &Grid);

// The rows from the one after Current, wrapping, whose upper-cased column-0 text (A to Z only) holds
// Text; -1 when none.
int FindParameterRow(const TControlState &Grid, int Current, const QString &Text);
// Upper-cases the letters a to z only.
QString UpperAsciiOnly(const QString &Text);

class TPrinterSettingsFrame : public TSpecSendOrReadFrame, public IPrinterSettingsPage {
    Q_OBJECT
public:
    explicit TPrinterSettingsFrame(QWidget *Parent = nullptr);

    TStringGrid *Grid;
    QToolButton *Find, *RepeatFind;

    // IPrinterSettingsPage
    bool SettingsRead() const override;
    void ReadSettings() override;

    void SetCommunicationObject(TQX210 *Link) override;
    void ProcessAnswer(const QByteArray &Answer) override;

    // The search: with a prompt asks for the text first.
    void Search(bool Prompt);
    // Closes the open editor (its value stays).
    void HideEditors();
    // The editor open over a value cell, nullptr when none is.
    QWidget *ValueEditor() const;
    // The Wi-Fi names the SSID editor offers; by default the computer's visible networks.
    static std::function<QByteArrayList()> WiFiNetworks;
    // The search prompt: the text to look for, false when cancelled. By default an input box.
    static std::function<bool(QString &Text)> SearchPrompt;

protected:
    void ButtonClicked(const QString &Name) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void SaveFile();
    void LoadFile();
    void ToggleRow(int Row);
    void ToggleAll();
    void PlaceFindButtons();
    void LayoutColumns();
    void ShowHeaderMark();
    void MaskAccessibleSecrets(int From, int To);
    QString FSearchText;
    int FCol0 = 0, FCol1 = 0, FCol2 = 0, FGridWidth = 0;
    TQX210 *FRuleLink = nullptr;
};

} // namespace console
