#pragma once

// The reader of a periodical report that an online device generates instead of printing it ("!r"): the
// start request, a wait while the device's status says it generates the report, then the report in base64
// portions (a damaged one asked for again, ten times in a row at most), shown as the device's PNG picture,
// as a textual printout drawn by the printout-rendering library, or as indented JSON.

#include "FrameDescription.h"
#include "FrameRecordLoop.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QScrollArea;

namespace console {

class TJsonView;

// "Urządzenie nie wygenerowało raportu w wyznaczonym czasie."
extern QString rstrReportNotGenerated;
// "... (status %s); raport nie został pokazany."
extern QString rstrReportTransferEnded;
// "Brak biblioteki %s." with the library's full path.
extern QString rstrRenderingLibraryMissing;
// "Biblioteka %s nie narysowała raportu.": the library refused the text (%s its path).
extern QString rstrReportNotDrawn;
extern QString rstrReportPictureInvalid;
extern QString rstrSaveReportJsonTitle;
extern QString rstrReportJsonFilter;
extern QString rstrReportJsonNotSaved;

// Rounds of the generation wait (and answers "still working" in a row) before the read gives up: an hour at
// one round a second.
inline constexpr int kMaxGenerationRounds = 3600;
// Time in which the device answers no status query before the generation wait gives up.
inline constexpr qint64 kGenerationSilenceMs = 60000;
// Damaged answers in a row that are asked for again; the next one ends the read.
inline constexpr int kMaxDamagedReportAnswers = 10;
// The file name of the printout-rendering library in the program's folder.
inline const QString RenderingLibraryName = QStringLiteral("libQLMPrintoutRendering.so");

extern const FrameSpec TReadPeriodicalReportFrameSpec;

namespace periodicalreport {

// RequestPhase: which request the next build makes.
enum TRequestPhase { rpStart = 1, rpNext = 2, rpRepeat = 3 };
// ReadState after an answer.
enum TReportReadState { rsMore = 2, rsDamaged = 3, rsFinished = 4 };
// The data formats.
enum TDataFormat { dfPNG = 0, dfText = 1, dfJSON = 2 };

// The "!r" request for the state's controls ("RecordTypes" checks in Checks) and the phase.
QByteArray ReportRequest(const TFrameState &State, int Phase);

// One "!r" answer taken apart.
struct TReportAnswer {
    enum TKind { BadFrame, BadChecksum, Decoded } Kind = Decoded;
    // The status field: 0 more portions, 1 the last one, 3 still working, anything else the end; a missing
    // or non-numeric status, or one outside the range of int, is 9.
    int Status = 9;
    // The portion fields (status 0 and 1): format code (-1 when missing, no number or outside the range of
    // int), total size, position reached, and the base64 data up to CR.
    int Format = -1;
    qint64 Total = 0x7FFFFFFF;
    qint64 Position = 0;
    QByteArray Data;
};
TReportAnswer ParseReportAnswer(const QByteArray &Answer);

// The base64 text completed with "=" to a multiple of 4 characters.
QByteArray PadBase64(const QByteArray &Text);

// The "Generowanie raportu okresowego" bit (bit 17 of the fourth field after "@s", hexadecimal) of a SUB
// answer's last whole packet; an empty answer counts as generating. Raises EInvalidPacketFrame or
// EInvalidPacketCRC for a bad packet and the conversion error for a field that is not hexadecimal.
bool SubAnswerGenerating(const QByteArray &Answer);

// What a call of the rendering library gave.
enum class TRenderResult { LibraryMissing, ExportMissing, Failed, Rendered };
// Loads the library from Path, renders Text into Png with the options 82 and unloads it again.
TRenderResult RenderWithLibrary(const QString &Path, const QByteArray &Text, QByteArray &Png);

} // namespace periodicalreport

class TReadPeriodicalReportFrame : public TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TReadPeriodicalReportFrame(QWidget *Parent = nullptr);

    void Execute() override;
    void BuildRequestPackets(TPackets &Packets) override;
    void ProcessAnswer(const QByteArray &Answer) override;

    void CopyToClipboardClick();
    void SaveToFileClick();

    QScrollArea *ScrollBox = nullptr;
    QLabel *Image = nullptr;
    TJsonView *JSON = nullptr;
    QProgressBar *ProgressBar = nullptr;

    // The read's state.
    int RequestPhase = 0;
    int ReadState = 0;
    int FailedAnswers = 0;
    QByteArray ReportData;
    // The largest total the device announced in this read (base64 characters).
    qint64 AnnouncedTotal = -1;
    bool Generating = false;

    // What tests change: the clock of the silence limit (milliseconds, monotonic), the length of a pause,
    // the limits, and the library's full path (empty: the program's folder).
    std::function<qint64()> Clock;
    int PauseMs = 1000;
    int MaxGenerationRounds = kMaxGenerationRounds;
    int MaxPortions = kMaxMemoryRecords;
    qint64 MaxReportBytes = kMaxCollectedBytes;
    QString LibraryPath;
    QString RenderingLibraryPath() const;

protected:
    void AfterReact(const QString &Changed) override;
    void resizeEvent(QResizeEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;

private:
    void Exchange();
    void WaitForGeneration();
    // One working round: the limit checked, the bar stepped, then the pause.
    void WorkingRound();
    void Pause();
    void StepProgress();
    void ShowDocument(int Format);
    void ShowPicture(const QByteArray &Png);
    QList<bool> RecordTypeChecks() const;
    int FWorkingRounds = 0;
    int FPortions = 0;
};

} // namespace console
