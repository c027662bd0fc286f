/*
 * Describes the frames that control and read the device's firmware update, read its logs and force
 * its server tasks. The log frames share LogSpec for their setup and ParseLogLine for their
 * answers; each answer either adds a line, marks a poll or ends the read-out. That outcome is
 * passed on through the integers in TFrameState, which the record loop behind the two log frame
 * classes works with. The remaining descriptions need one packet per command and keep no such
 * state.
 */
#include "FrameFirmware.h"

#include "DateTimeSelector.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameAnswer.h"
#include "FrameEDocument.h"
#include "FrameEReceipt.h"
#include "StdUtils.h"
#include "Translation.h"

using namespace console;

namespace {

// The position in the list is the state code the device sends, 0 to 7, so entries may not be
// reordered.
const QStringList UpdateStates = {
    QStringLiteral(
        "  Oczekiwanie na sprawdzenie, w trakcie sprawdzania lub sprawdzono, że brak aktualizacji"),
    QStringLiteral("  Aktualizacja jest dostępna, sprawdzana jest homologacja w Ministerstwie Finansów"),
    QStringLiteral("  Aktualizacja jest gotowa do pobrania, oczekiwanie na reakcję użytkownika"),
    QStringLiteral("  Pobieranie aktualizacji"),
    QStringLiteral("  Weryfikacja pobranej aktualizacji"),
    QStringLiteral("  Sprawdzenie homologacji w Ministerstwie Finansów"),
    QStringLiteral("  Aktualizacja jest gotowa do zainstalowania, oczekiwanie na reakcję użytkownika"),
    QStringLiteral("  Aktualizacja jest instalowana")};
// A map and not a list, because the codes start at -1 and skip 2. A code without an entry, such as
// 2, is shown as an unknown error with its number.
const QMap<int, QString> UpdateErrors = {
    {-1, QStringLiteral("  Nie wystąpił błąd")},
    {0, QStringLiteral("  Wystąpił błąd podczas sprawdzania aktualizacji")},
    {1, QStringLiteral("  Wystąpił błąd podczas sprawdzania homologacji w Ministerstwie Finansów")},
    {3, QStringLiteral("  Wystąpił błąd podczas pobierania aktualizacji")},
    {4, QStringLiteral("  Wystąpił błąd podczas weryfikacji pobranej aktualizacji")}};
// The texts as the device's documentation gives them ("otatniego" included).
const QStringList UpdateErrorKinds = {QStringLiteral("  Brak szczegółowych informacji"),
                                      QStringLiteral("  Błąd połączenia"),
                                      QStringLiteral("  Błąd weryfikacji"),
                                      QStringLiteral("  Brak homologacji"),
                                      QStringLiteral("  Serwer jest zajęty"),
                                      QStringLiteral("  Błąd przy sprawdzaniu homologacji w MF")};

// These names are what the request carries, not just what the combo shows, so changing or
// translating one changes the packet.
const QStringList LogLevels = {"DEBUG", "LOG", "ERROR", "CRITICAL"};
const QStringList LogModules = {"General", "OpenSSL", "TPM", "HTTP", "BIOS", "SPI", "FW"};

// Item i is sent as ForcePackets[i], so both tables must keep the same order and length.
const QStringList ForceTypes = {QStringLiteral("Wymuś synchronizację czasu z serwerem"),
                                QStringLiteral("Wymuś pobranie zadań"),
                                QStringLiteral("Wymuś przekazanie danych"),
                                QStringLiteral("Wymuś wyrejestrowanie"),
                                QStringLiteral("Wymuś pobranie zadań z serwera"),
                                QStringLiteral("Wymuś wysyłkę podstawowych logów na serwer"),
                                QStringLiteral("Wymuś wysyłkę rozszerzonych logów na serwer"),
                                QStringLiteral("Wymuś wysyłkę pełnych logów na serwer")};
// The log uploads start again from digit 0 after the five "$DRep" commands: item 5 sends "0$DLOG",
// not "6$DRep".
const QByteArray ForcePackets[] = {"1$DRep", "2$DRep", "3$DRep", "4$DRep",
                                   "5$DRep", "0$DLOG", "1$DLOG", "2$DLOG"};

// The plain date and time as set: the selected moment is bound to no time zone, so a time that the local
// clock skips (the spring-forward hour) is sent as set.
QByteArray LogDateTime(const TFrameState &S, const QString &Name)
{
    return SelectedMomentText(S, Name, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// One log answer: the line and its status; 1 adds a line that is not empty, 2 ends the log, any other number
// (the device has no line ready) asks for the next line: a poll, not a line of the log.
void ParseLogLine(TFrameState &S, const QByteArray &Answer, const QByteArray &Identifier)
{
    // The first call sets the text and drops the identifier; the next two continue in it, so the
    // line has to be taken before the status. What follows the identifier as "abc\r1/" gives the
    // line "abc" and status 1.
    NextToken(UnframedAnswer(Answer), Identifier);
    const QByteArray line = NextToken("\r");
    const int status = EReceiptInteger(NextToken("/"));
    if (status == 1) {
        // An empty line with status 1 is skipped without being marked as a poll.
        if (!line.isEmpty())
            S["Data"].Lines.append(line);
    } else if (status == 2) {
        S["Data"].Lines.append("--- KONIEC ODCZYTU ---");
        // This value is what tells the record loop to stop. Text that arrives together with status
        // 2 is not added to the log.
        S.Ints[ReadStateField] = rsEnd;
    } else {
        // The mark lets the loop count this answer against its waiting time and not against the
        // limit of lines.
        S.Ints[PolledField] = 1;
    }
}

// The log read-outs' options: the limit, and the marker under a log that did not reach its end.
TRecordLoopOptions LogReadOutOptions(int MaxRecords)
{
    TRecordLoopOptions o;
    o.MaxRecords = MaxRecords;
    o.IncompleteMemo = QStringLiteral("Data");
    return o;
}

FrameSpec LogSpec(const char *Class, const QString &Title)
{
    FrameSpec s;
    s.FrameClass = Class;
    s.Base = TFrameBase::SendAndRead;
    s.Flags = 1;
    s.Title = Title;
    s.AnswerCheck = TAnswerCheck::None;
    s.Stretch = QStringLiteral("Data");
    // Phase 1 makes BuildRequest send the opening request; any other phase asks for the following
    // line. Both log descriptions depend on these two starting values.
    s.Ints = {{RequestPhaseField, 1}, {ReadStateField, rsContinue}};
    return s;
}

} // namespace

const FrameSpec TActualizationControlFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TActualizationControlFrame";
    s.Base = TFrameBase::Send;
    s.Flags = 1;
    s.Title = QStringLiteral("Sterowanie procesem aktualizacji");
    s.Form = {Combo("Command", QStringLiteral("Polecenie"), {QStringLiteral("Sprawdź aktualizację")}, 0)};
    s.Build = [](TFrameState &S, const TBuildContext &) {
        const int command = S.Index("Command");
        // The device counts commands from 1, so item 0 becomes "#FWUPD1/". Without a choice the
        // packet list is empty.
        return command < 0 ? TPackets{} : TPackets{"#FWUPD" + QByteArray::number(command + 1) + '/'};
    };
    return s;
}();

const FrameSpec TReadActualizationStateFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadActualizationStateFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt informacji o stanie aktualizacji");
    s.Stretch = QStringLiteral("Data");
    s.Form = {Memo("Data", {})};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Data"].Lines.clear();
        return TPackets{"?FWUPD"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QList<QByteArray> &data = S["Data"].Lines;
        data.clear();
        // The tokens below are read in the device's order from this one answer: state, error and
        // kind end with a slash, the last three texts with a carriage return. Moving a line that
        // calls NextToken would shift all the later values.
        NextToken(UnframedAnswer(Answer), "?FWUPD");
        data.append("Status aktualizacji:");
        const int state = EReceiptInteger(NextToken("/"));
        // State 2 shows that the update is ready to download; 8 lies past the last entry and is
        // shown as unknown with its number, as is a negative one.
        data.append(ToBytes(state >= 0 && state < UpdateStates.size()
                                ? UpdateStates[state]
                                : QStringLiteral("  Nieznany status aktualizacji: %1").arg(state)));
        data.append(ToBytes(QStringLiteral("Ostatni błąd:")));
        const int error = EReceiptInteger(NextToken("/"));
        // The second argument is the text for a code that is not in the map.
        data.append(
            ToBytes(UpdateErrors.value(error, QStringLiteral("  Wystąpił nieznany błąd: %1").arg(error))));
        data.append(ToBytes(QStringLiteral("Rodzaj ostatniego błędu:")));
        const int kind = EReceiptInteger(NextToken("/"));
        // The kind is looked up by position like the state, with the same guard on both ends.
        data.append(ToBytes(kind >= 0 && kind < UpdateErrorKinds.size()
                                ? UpdateErrorKinds[kind]
                                : QStringLiteral("  Nieznany rodzaj otatniego błędu: %1").arg(kind)));
        data.append(ToBytes(QStringLiteral("Data ostatniego poprawnego sprawdzenia: ")) + NextToken("\r"));
        data.append("Numer nowej wersji: " + NextToken("\r"));
        data.append("Suma kontrolna nowej wersji: " + NextToken("\r"));
    };
    return s;
}();

const FrameSpec TReadUpgradeLogsFrameSpec = [] {
    FrameSpec s = LogSpec("TReadUpgradeLogsFrame", QStringLiteral("Odczyt logów aktualizacji"));
    s.Form = {Memo("Data", {})};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // The memo is emptied for the opening request alone; clearing it later would throw away
        // the lines gathered so far.
        if (S.Ints.value(RequestPhaseField) == 1) {
            S["Data"].Lines.clear();
            return TPackets{"#LOG1/"};
        }
        return TPackets{"#LOG2/"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) { ParseLogLine(S, Answer, "#LOG"); };
    return s;
}();

const FrameSpec TReadLogsFrameSpec = [] {
    FrameSpec s = LogSpec("TReadLogsFrame", QStringLiteral("Odczyt logów procesów"));
    TFormLine from = DateLine("FromDateAndTime", QStringLiteral("Od daty i czasu"), dtDateTime);
    // The default of a date line is given as text, so the date value is converted to a number
    // string first.
    from.Default = QString::number(EncodeDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    s.Form = {Combo("LogLevel", QStringLiteral("Poziom"), LogLevels, 0),
              Combo("Module", QStringLiteral("Moduł"), LogModules, 0), from,
              DateLine("ToDateAndTime", QStringLiteral("Do daty i czasu"), dtDateTime),
              Memo("Data", QStringLiteral("Odebrane dane"))};
    s.React = [](TFrameState &S, const QString &Changed) {
        // The end of today, as the form opens.
        if (Changed.isEmpty())
            S["ToDateAndTime"].Date = EncodeDateTime(BuildClockNow().date(), QTime(23, 59, 59, 999));
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // Every request carries the whole filter again, and the last field tells them apart: "0/"
        // starts the log and "1/" asks for its next line. The filter is read from the form state
        // each time.
        const bool first = S.Ints.value(RequestPhaseField) == 1;
        if (first)
            S["Data"].Lines.clear();
        const int level = S.Index("LogLevel"), module = S.Index("Module");
        // Without a level or module the field is left empty but its carriage return stays, so the
        // fields after it keep their places.
        return TPackets{"@LOG" + LogDateTime(S, "FromDateAndTime") + '\r' + LogDateTime(S, "ToDateAndTime") +
                        '\r' + (level >= 0 ? LogLevels[level].toLatin1() : QByteArray()) + '\r' +
                        (module >= 0 ? LogModules[module].toLatin1() : QByteArray()) + '\r' +
                        (first ? "0/" : "1/")};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) { ParseLogLine(S, Answer, "@LOG"); };
    return s;
}();

const FrameSpec TForceTasksFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TForceTasksFrame";
    s.Base = TFrameBase::Send;
    s.Flags = 4;
    s.Title = QStringLiteral("Wymuszenia");
    s.Form = {Combo("ForceType", {}, ForceTypes, 0)};
    s.Build = [](TFrameState &S, const TBuildContext &) {
        const int type = S.Index("ForceType");
        // The index is checked against ForceTypes but used on ForcePackets, a plain array without
        // a check of its own. An entry added to the first table alone would read past the end of
        // the second.
        return type >= 0 && type < ForceTypes.size() ? TPackets{ForcePackets[type]} : TPackets{};
    };
    return s;
}();

TReadUpgradeLogsFrame::TReadUpgradeLogsFrame(QWidget *Parent, int MaxRecords)
    : TRecordLoopFrame(TReadUpgradeLogsFrameSpec, LogReadOutOptions(MaxRecords), Parent)
{
}

void TReadUpgradeLogsFrame::ReadAnswer(QByteArray &Answer)
{
    TRecordLoopFrame::ReadAnswer(Answer);
    if (Answer.size() >= MaxAnswerLength && !Answer.contains("\x1b\\"))
        throw EInvalidPacketFrame(
            FormatMessage(TranslateText(rstrInvalidPacketFrame), {ShortPacketText(Answer)}));
}

// This frame takes the same loop options as the update log but keeps the inherited ReadAnswer, so
// the check for a cut-off answer does not apply to it.
TReadLogsFrame::TReadLogsFrame(QWidget *Parent, int MaxRecords)
    : TRecordLoopFrame(TReadLogsFrameSpec, LogReadOutOptions(MaxRecords), Parent)
{
}
