#pragma once

// The root of every command frame of the console: the link it borrows, the port and send flags of its
// packets, the ENQ check and the last-error read that the run loops share, and the helpers that frames call
// on their packets, answers, edits and grids. Routines that need no widget are plain functions.

#include "Common.Exception.h"
#include "Communication.Logger.h"
#include "FiscalPrinter.DataReader.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QLabel;
class QLineEdit;
class TIniFile;
class TQX210;
class TStringGrid;

// TPackets, AddPacket, ECommunicationObjectNotAssigned, EInvalidPacketFrame and EInvalidPacketCRC with their
// messages are the link library's (FiscalPrinter.DataReader.h), shared with the configurator.
using TLefts = std::vector<int>;

HALVOR_DECLARE_EXCEPTION(ENoDataRead, Exception);

extern QString rstrNoDataRead;
extern QString rstrDeviceReportedError;
extern QString rstrDataProgrammed;
extern QString rstrOnlyAllowedChars;
extern QString rstrInvalidNIPCaption;
extern QString rstrNIPFirstDigitZero;
extern QString rstrNIPSecondThirdZero;
extern QString rstrNIPBadControlDigit;
// "%d" is kMaxDeviceRecords.
extern QString rstrReadLimitReached;

// The most records a loop over a device's list reads before it stops with rstrReadLimitReached: a device
// that never sends the end of its list must not keep the console reading for ever.
inline constexpr int kMaxDeviceRecords = 10000;

// The light red that edits with a bad value get.
inline const QColor ErrorColor(255, 200, 200);

// ---- packets and answers ----

// FF XOR every byte.
unsigned char PacketChecksum(const QByteArray &Text);
QByteArray ChecksumHex(const QByteArray &Text);
// Starts with ESC "P" and its first ESC "\" ends it.
bool IsFramed(const QByteArray &Text);
void RemoveFrame(QByteArray &Text);
// The two digits before the end (before ESC "\" when framed) against the checksum of the body, any case.
bool ChecksumIsValid(const QByteArray &Packet);
void RemoveChecksum(QByteArray &Packet);
// The whole framed packets of a received text, in order.
QByteArrayList SplitPackets(const QByteArray &Text);
QByteArray LastPacket(const QByteArray &Text);
// The code text of a "#n" answer: after the first "E" up to ESC (ETX in protocol 2).
QByteArray LastErrorCodeText(const QByteArray &Answer, int ProtocolVersion);
// "Urządzenie zgłosiło błąd:..." for the code text; a text that is no integer shows -1 and no description.
QString DeviceReportedErrorMessage(const QByteArray &CodeText);

// ---- layout ----

// Count equal columns across FrameWidth with gaps of 4 pixels.
void ColumnLayout(int FrameWidth, int Count, int &Width, TLefts &Lefts);

// ---- texts and NIP ----

QString IfThenStr(bool Condition, const QString &WhenFalse, const QString &WhenTrue);
// Weighted sum of the first nine digits mod 11 mod 10 against the tenth digit.
bool NIPControlDigitMatches(const QString &NIP);
bool CheckNIPPrefix(const QString &NIP, bool Ask);
bool CheckNIPControlDigit(const QString &NIP, bool Ask, const QString &Typed = {});
bool IsValidNIP(const QString &NIP, bool Ask);

// ---- controls ----

// Sets Visible, then Enabled; other than labels, check boxes, radio buttons and groups the control gets the
// window colour when enabled, its parent's when not.
void SetControlState(QWidget *Control, bool Enabled, bool Visible, bool Focus);
void SetControlColor(QWidget *Control, const QColor &Color);
QColor ControlColor(const QWidget *Control);
void CheckEditChars(QLineEdit *Edit, bool AllowEmpty, const QString &AllowedChars, const QColor &Error,
                    bool ShowWarning, bool ForceUpperCase);
void MarkComboSelection(QComboBox *Combo, bool Force, const QColor &Error);
void CheckNIPEdit(QLineEdit *Edit, const QColor &Error, bool ShowWarning);

// ---- the frame ----

class TBasicFrame : public QWidget {
    Q_OBJECT
public:
    explicit TBasicFrame(QWidget *Parent = nullptr);
    ~TBasicFrame() override;

    QLabel *Title;
    // The frame's controls go here (TFormBuilder's Into); the buttons stand in a row below it.
    QBoxLayout *Content;
    TQX210 *CommunicationObject = nullptr;
    unsigned char SendPort = 0;
    int Flags = 0;
    int ProtocolFlags = 3;
    // Every run calls the link's AfterExchange at its end (also after an exception) and after each read.
    bool CallAfterExchange = false;
    // The frame tells the user that its command succeeded; the send runs then check the device after the
    // last packet too, so a refused packet is never reported as done.
    bool ShowsSuccessText = false;

    virtual void SetCommunicationObject(TQX210 *Link);
    virtual void Translate();
    virtual void Execute() {}
    virtual void SaveSettings() {}
    virtual void LoadSettings() {}
    virtual void SaveToIni(TIniFile &) {}
    virtual void LoadFromIni(TIniFile &) {}
    virtual void ResetControls() {}
    // Ranges of one unframed packet that are secrets (masked in every view of the link).
    virtual QList<TSecretField> SecretRanges(const QByteArray &) const { return {}; }

    void SendPacket(const QByteArray &Packet);
    void ColumnLayout(int Count, int &Width, TLefts &Lefts) const;

    static void ClearGrid(TStringGrid *Grid);
    static int LastFilledRow(const TStringGrid *Grid);
    static void AutoSizeGridColumns(TStringGrid *Grid);

    // The dialog settings of a grid file; the caller's extension has no dot.
    struct TGridFile {
        QString FileName;
        QString DefaultExt;
        QString Filter;
        QString Title;
        QString ErrorText;
        // The grid keeps its rows: a file's rows beyond them are dropped, with a notice, instead of growing
        // it.
        bool FixedRows = false;
    };
    // A save dialog, then one "Column_k" section per non-fixed column with "Row_j" keys; false when
    // cancelled. A file that cannot be written raises.
    static bool SaveGridToFile(TStringGrid *Grid, const TGridFile &File);
    // An open dialog, then each column from its section in key order; rows beyond the grid's grow it (or, for
    // FixedRows, are dropped with a notice).
    static bool LoadGridFromFile(TStringGrid *Grid, const TGridFile &File);
    // The "Load" and "Save" buttons of a grid with a file: false when Name is another button. File gives
    // the dialog's settings (true: saving); a file that cannot be read or written raises its ErrorText.
    static bool RunGridFileButton(TStringGrid *Grid, const QString &Name,
                                  const std::function<TGridFile(bool)> &File);
    // For an event filter on the grid's viewport: the columns follow the viewport's size, which the
    // layout sets after the frame's.
    static void FitGridColumnsOnResize(TStringGrid *Grid, const QObject *Watched, const QEvent *Event);

    enum class TStatus { NoByte, Correct };
    // ENQ without frame; a byte whose bit 2 is clear raises the device's last error.
    TStatus CheckLastCommandStatus();
    [[noreturn]] void RaiseLastDeviceError();

protected:
    // A run button of the bottom row (Tag 1); First puts it left of those placed before.
    QPushButton *AddRunButton(const QString &Caption, bool First, std::function<void()> Handler);
    void RequireLink() const;
    // The link, then a selected printer port.
    void RequireLinkAndPort() const;
    // "#n" read: the device's last-error register emptied (or read).
    QByteArray ReadLastError();
    void CallLinkAfterExchange();
    void ClearSentView();
    // Runs Body after the link and port checks with the after-exchange hook at its end, also on failure.
    void RunExchange(const std::function<void()> &Body);
    // A whole run: the busy guard (a run started during another is refused), then RunExchange.
    void Run(const std::function<void()> &Body);
    // What the packet builders of the bases do: the link is required, the list emptied.
    void StartPackets(TPackets &Packets) const;
    using TProgress = std::function<void(int Min, int Max, int Position)>;
    // Sends each packet to the printer port with progress before it and After(i, last) behind it; the
    // progress goes back to 0 at the end.
    void SendEach(const TPackets &Packets, const TProgress &OnProgress,
                  const std::function<void(int Index, bool Last)> &After);
    // The run button "Wyślij" of the send frames.
    QPushButton *AddSendButton(bool First, std::function<void()> Handler);
    bool Capturing() const;

private:
    QHBoxLayout *FButtons;
};
