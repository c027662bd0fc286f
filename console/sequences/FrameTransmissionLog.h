#pragma once

// The device's record of the traffic on one of its ports: read transfer by transfer ("?m"), shown, stored in
// and loaded from ".log" files, cleared in the device and replayed with the recorded pauses.

#include "FrameRecordLoop.h"

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QStringList>
#include <memory>
#include <vector>

class QEventLoop;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TIniFile;

namespace console {

extern QString rstrLogIsEmpty;
extern QString rstrLogFileIsEmpty;
extern QString rstrInvalidRequestKind;
extern QString rstrChooseLog;

// Day 0 of the log's dates: 30 December 1899, midnight.
QDateTime LogDateZero();
// "YYYY-MM-DD HH:NN:SS:ZZZ" by the positions of its fields (separators not looked at); day 0 when a field is
// no number or the date or time is not valid.
QDateTime ParseLogDate(const QByteArray &Text);
QByteArray LogDateText(const QDateTime &Date);

// The longest pause a replay makes between two items (2^31 - 1 ms, about 24.8 days): a longer recorded gap,
// as between a date edited by hand or read as day 0 and a real one, is waited as this, not for a century.
inline constexpr qint64 MaxReplayGapMs = 2147483647;
// The pause of a replay between two items dated Previous and Next: the time between them in either order,
// at most MaxReplayGapMs.
qint64 ReplayGapMs(const QDateTime &Previous, const QDateTime &Next);

class TLogItem {
public:
    TLogItem() = default;
    // The data come as hexadecimal digits.
    TLogItem(int Port, int Direction, const QByteArray &DataHex, const QDateTime &Date);
    TLogItem(const TIniFile &IniFile, const QString &Section, int Index);

    int Port = 0;
    unsigned char Direction = 0; // 0 written ("W"), 1 read ("R")
    QDateTime Date = LogDateZero();
    QByteArray Data;

    int Size() const { return static_cast<int>(Data.size()); }
    QString PortName() const { return QStringLiteral("COM") + QString::number(Port); }
    QByteArray DateText() const { return LogDateText(Date); }
    QByteArray DataHex() const;
    // Header line, CR LF, the data in printable form.
    QString DisplayText() const;

    void SaveToIni(TIniFile &IniFile, const QString &Section, int Index) const;
    // Missing keys keep the defaults; "Log" digits that are no hexadecimal raise "Invalid hex string(...)".
    void LoadFromIni(const TIniFile &IniFile, const QString &Section, int Index);
    // Port, direction and date replaced, the data appended.
    void Append(int Port, int Direction, const QByteArray &DataHex, const QDateTime &Date);
};

class TLog {
public:
    std::vector<std::unique_ptr<TLogItem>> Items;
    int LastShown = -1;
    // The read that filled the log ended before the device's end: the view and the file say so.
    bool Partial = false;

    int Count() const { return static_cast<int>(Items.size()); }
    const TLogItem &operator[](int Index) const { return *Items[Index]; }
    void Clear();
    void Add(int Port, int Direction, const QByteArray &DataHex, const QDateTime &Date);
    void AppendToLast(int Port, int Direction, const QByteArray &DataHex, const QDateTime &Date);
    void AddFromIni(const TIniFile &IniFile, const QString &Section, int Index);
    // Appends the items not shown yet (the whole log after a Clear), and the marker of a partial read.
    void ShowIn(QPlainTextEdit *Memo);
    // The section of the first item's date and port name.
    QString SectionName() const;
    void SaveToFile(const QString &FileName) const;
    // The section's items in place of the log's; false when the file holds no section or none was chosen.
    bool LoadFromFile(const QString &FileName);
};

// One answer to "?m".
struct TLogAnswer {
    int Port = -1;
    int Direction = 1;
    QDateTime Date = LogDateZero();
    int RecordFlag = 0;
    int Continuation = 0;
    int Length = 0;
    QByteArray DataHex;
};
TLogAnswer DecodeLogAnswer(const QByteArray &Answer);
// Stores an answer with a record in the log; false for the end answer (record flag 0 or less).
bool StoreLogAnswer(TLog &Log, const QByteArray &Answer);
// "0;", "1;" or "2;" for the request kinds 1 to 3, the port number and "?m".
QByteArray LogRequest(int RequestKind, int PortNumber);

extern const FrameSpec TTransmissionLogFrameSpec;

// A chooser among names.
class TListDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TListDialogForm(QWidget *Owner = nullptr);
    QListWidget *ItemLB;
    QPushButton *OKBT;
    // The chosen index, -1 when closed without "&Wczytaj" or when Items is empty.
    static int Execute(const QString &Caption, const QStringList &Items, QWidget *Owner = nullptr);
};

class TTransmissionLogFrame : public TRecordLoopFrame {
    Q_OBJECT
public:
    explicit TTransmissionLogFrame(QWidget *Parent = nullptr, int MaxRecords = kMaxMemoryRecords);

    TLog Log;
    bool Playing = false;

    void Execute() override;
    void SaveSettings() override;
    void LoadSettings() override;

    void PlayLogClick();
    void StopPlayingLogClick();
    void SaveLogClick();
    void LoadLogClick();
    void DeleteLogClick();

    QPlainTextEdit *DataMemo() const;
    void UpdateButtons();

protected:
    void ButtonClicked(const QString &Name) override;

private:
    void ShowLog(bool Rebuild);
    void CollectAnswers();
    void PortSetup();
    // Waits Milliseconds in a local event loop; the stop button ends the wait.
    void Pause(qint64 Milliseconds);
    QEventLoop *FPause = nullptr;
};

} // namespace console
