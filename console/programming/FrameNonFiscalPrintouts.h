#pragma once

// "Wydruki niefiskalne": the device's catalogued non-fiscal printouts, sent as "$w" packets (a start, one
// packet per line of the grid, an end), kept in ".dwn" files and exported as XML; and the hidden frame of the
// printing option of non-fiscal documents ("#a"). The "$w" forms are plain functions, which the service
// inspection printout uses too.

#include "FrameDescription.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class QTableWidget;
class TStringGrid;

extern const console::FrameSpec TNonFiscalPrintoutsFrameSpec;
extern const console::FrameSpec TNonFiscalPrintoutsOptionsFrameSpec;

extern QString rstrNonFiscalPrintoutFilter;
extern QString rstrNonFiscalPrintoutSaveTitle;
extern QString rstrNonFiscalPrintoutLoadTitle;
extern QString rstrNonFiscalPrintoutXMLFilter;

namespace console {

// ---- the catalogue ----

struct TNonFiscalPrintout {
    int Number;
    QString Caption;     // number, blank, en dash (0x96 in Windows-1250), name
    QStringList Headers; // index = header number; names may be empty
};
// The 67 printouts in list order.
const std::vector<TNonFiscalPrintout> &NonFiscalPrintouts();
// The header names of a printout number (empty for a number without headers or not in the catalogue).
QStringList NonFiscalPrintoutHeaders(int Number);
// The leading number of a caption: trimmed, non-digits cut from its end, the rest as an integer; false
// when that is no integer.
bool CaptionNumber(const QString &Caption, int &Number);

// ---- the "$w" packets ----

// The eleven attribute columns of a line, in grid order.
enum TPrintoutAttribute {
    paLarge,        // "Duża"
    paBold,         // "Gruba"
    paThin,         // "Cienka"
    paCentred,      // "Do środka"
    paDoubleHeight, // "2x wyższa"
    paDoubleWidth,  // "2x szersza"
    paNegative,     // "Negatyw"
    paFourHeight,   // "4x wyższa"
    paFourWidth,    // "4x szersza"
    paSmall,        // "Mała"
    paRight,        // "Do prawej"
    paCount
};
using TPrintoutAttributes = std::array<bool, paCount>;

// ";" large ";" negative ";" font ";" alignment ";" mask, trailing zero values left out.
QByteArray PrintoutAttributeParams(const TPrintoutAttributes &Attributes);

// "0;" printout ";" header "$w" (the short start).
QByteArray NonFiscalStart(const QByteArray &Printout, const QByteArray &Header);
// "0;" printout ";" header ";" options ";" identifier flag ";" protocol "$w" [identifier CR].
QByteArray NonFiscalStart(const QByteArray &Printout, const QByteArray &Header, int Options,
                          bool UseTransactionId, int Protocol, const QByteArray &TransactionId);
// Printout ";" line number, the attribute parameters, "$w", then each argument and CR (arguments as they go
// out: the caller encodes them).
QByteArray NonFiscalLine(const QByteArray &Printout, const QByteArray &LineNumber, const QByteArray &Params,
                         const QByteArrayList &Arguments);
// "1;" printout "$w" (the short end).
QByteArray NonFiscalEnd(const QByteArray &Printout);
// "1;" printout ";" (or "1;255;" when Independent) flag ";" count "$w" [system number CR] {line CR}, the
// texts encoded by Context; the count is up to the last non-empty line of the three.
QByteArray NonFiscalEnd(const QByteArray &Printout, bool Independent, const QByteArray &SystemNumber,
                        const QByteArrayList &AdditionalLines, const TBuildContext &Context);

// ---- the grid ----

inline constexpr int PrintoutGridCols = 19;
inline constexpr int PrintoutGridRows = 255;
inline constexpr int PrintoutFirstAttributeCol = PrintoutGridCols - paCount; // 8

// Whether a cell of the grid is an attribute cell of a line row (one with a line number).
bool IsPrintoutCheckCell(const TControlState &Grid, int Col, int Row);
// A click on a cell: an attribute cell of a line row toggles (a checked one becomes unchecked, any other
// content checked); true when it did.
bool TogglePrintoutCell(TControlState &Grid, int Col, int Row);

// ---- files ----

// The ".dwn" file of a printout frame's state, in the order the frame writes it; reading runs the printout
// selection after the printout index, and every line cell comes from the file (empty where missing).
void WritePrintoutFile(TIniFile &Ini, const TFrameState &State);
void ReadPrintoutFile(const TIniFile &Ini, TFrameState &State);
// The XML export of the state (UTF-8).
QByteArray PrintoutXML(const TFrameState &State);

} // namespace console

class TNonFiscalPrintoutsFrame : public console::TSpecSendFrame {
    Q_OBJECT
public:
    explicit TNonFiscalPrintoutsFrame(QWidget *Parent = nullptr);
    TStringGrid *LinesGrid() const;

protected:
    void ButtonClicked(const QString &Name) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
