#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

// What the emulated device knows and remembers. The command rows read and change it while they answer (on the
// emulator's thread, under its lock); tests read and change it through DeviceEmulator::withState and state().
struct EmulatorState {
    // Identity, as "#v" ("#R" name "/" version) and "50$i" (the answering channel) report it.
    QByteArray deviceName = "QLM-EMU";
    QByteArray deviceVersion = "1.00";
    QByteArray channel = "PC1";
    // Where the device answers what it hears on its second computer port (the PC2 pty): on the printer
    // channel (the one the program last spoke on, else the printer pty, else a TCP connection), as a program
    // that sends through PC2 and reads through the printer port expects; or, switched on, on the PC2 port.
    bool pc2AnswersOnItself = false;

    // ENQ status byte: 0x60 with these flags in bits 3..0.
    bool fiscal = false;
    bool lastCommandOK = true;
    bool receiptOpen = false;
    bool lastReceiptOK = true;

    // DLE status byte: 0x70 with these flags in bits 2..0; dleExtraBits are or-ed in (bit 3 for the
    // detector).
    bool online = true;
    bool paperOut = false;
    bool mechanismError = false;
    uint8_t dleExtraBits = 0;

    // Answers that replace the real status byte: the queue is used up one answer per query first (invalid
    // answers for retry tests); a fixed answer replaces every later one (an ACK of a cash register, say).
    std::deque<QByteArray> enqQueue;
    std::deque<QByteArray> dleQueue;
    std::optional<QByteArray> enqFixed;
    std::optional<QByteArray> dleFixed;

    // SUB status ("@s"): the status word and the two counters; the error code field is lastError.
    uint32_t subStatusWord = 0;
    int lastPrintoutNumber = 0;
    int lastReceiptNumber = 0;

    // Error handling: the mode set with "N#e" and the code "#n" reports (0 after a command that succeeded).
    int errorMode = 0;
    int lastError = 0;
    // When set, a device error stays in the register until "#n" reads it (later good commands keep it), as
    // devices do whose register holds the first error of a run; "#n" then empties it.
    bool keepErrorUntilRead = false;
    // Codes the device gives a packet with wrong check characters and a command it does not know.
    int badCheckError = 2;
    int unknownCommandError = 1022;

    // Clock: the device time is the computer's time plus this offset (so it runs on between queries).
    qint64 clockOffsetMs = 0;
    QDateTime clock() const { return QDateTime::currentDateTime().addMSecs(clockOffsetMs); }
    void setClock(const QDateTime &t) { clockOffsetMs = QDateTime::currentDateTime().msecsTo(t); }

    // Daily report required: the commands listed fail with error 8 ("Sprzedaż musi być zerowa"); Once until
    // the next daily report "#r", Always whatever is done.
    enum class DailyReport { NotRequired, Once, Always };
    DailyReport dailyReportRequired = DailyReport::NotRequired;
    QList<QByteArray> dailyReportCommands = {"$c", "$p", "#a", "!a"};

    // A device that stays busy after a command: after a frame that busyAfter selects (a key such as "7;1$p"
    // or an identifier such as "$p"; empty: none), the next busyEnqQueries ENQ queries (-1: all of them) go
    // unanswered while DLE is still answered.
    QByteArray busyAfter;
    int busyEnqQueries = -1;
    int busyEnqLeft = 0;

    // Programmed data for the command rows of the other areas.
    QList<QByteArray> taxRates = {"23.00", "8.00", "5.00", "0.00", "100.00", "101.00", "101.00"};
    QList<QByteArray> headerLines;
    QList<int> headerFieldCounts;         // per header line, the number of fields of its block
    QMap<int, QByteArray> graphics;       // graphic number -> device image text
    QMap<int, QByteArray> parameters;     // parameter number -> value text
    QHash<QByteArray, QByteArray> values; // anything else a row wants to keep, by a name of its choice

    // Fiscalization ("@f" in mode 1): the ENQ queries after the command until the device reports fiscal mode,
    // counting the one that first shows it; -1 while none is under way. In training mode the device only
    // confirms the command.
    int fiscalizationRounds = 3;
    int fiscalizationRoundsLeft = -1;
    // A fiscalization the technician rejects on the keypad: with fiscalizationRejectedAfter >= 0 the device
    // does not turn fiscal but reports the command failed (fiscalizationRejectedError) that many ENQ queries
    // after "@f" in mode 1.
    int fiscalizationRejectedAfter = -1;
    int fiscalizationRejectedError = 99;
    int fiscalizationRejectLeft = -1;
    // The fiscal confirmation printout: the SUB printout number rises fiscalPrintoutSubQueries SUB queries
    // after the device turned fiscal (counting the one that shows it; -1: it never rises). Turning fiscal
    // also clears graphic 0, as the device does.
    int fiscalPrintoutSubQueries = 2;
    int fiscalPrintoutLeft = -1;
    // Work the device finishes while it is polled; called for every ENQ before it is answered.
    void statusRound()
    {
        if (fiscalizationRejectLeft >= 0 && fiscalizationRejectLeft-- == 0) {
            lastCommandOK = false;
            lastError = fiscalizationRejectedError;
            fiscalizationRejectLeft = -1;
        }
        if (fiscalizationRoundsLeft > 0 && --fiscalizationRoundsLeft == 0) {
            fiscal = true;
            fiscalizationRoundsLeft = -1;
            graphics.remove(0);
            fiscalPrintoutLeft = fiscalPrintoutSubQueries;
        }
    }
    // A periodical report the device generates ("!r"): the SUB queries that still show the status word's bit
    // 17 ("Generowanie raportu okresowego"); the query after the last of them shows it clear. -1: none under
    // way.
    static constexpr uint32_t ReportGenerationBit = 1u << 17;
    int reportGenerationLeft = -1;
    // Called for every SUB query before it is answered.
    void subRound()
    {
        if (reportGenerationLeft == 0) {
            subStatusWord &= ~ReportGenerationBit;
            reportGenerationLeft = -1;
        } else if (reportGenerationLeft > 0) {
            subStatusWord |= ReportGenerationBit;
            --reportGenerationLeft;
        }
        if (fiscalPrintoutLeft > 0 && --fiscalPrintoutLeft == 0) {
            ++lastPrintoutNumber;
            fiscalPrintoutLeft = -1;
        }
    }

    uint8_t enqByte() const
    {
        return 0x60 | (fiscal ? 8 : 0) | (lastCommandOK ? 4 : 0) | (receiptOpen ? 2 : 0) |
               (lastReceiptOK ? 1 : 0);
    }
    uint8_t dleByte() const
    {
        return 0x70 | dleExtraBits | (online ? 4 : 0) | (paperOut ? 2 : 0) | (mechanismError ? 1 : 0);
    }
};
