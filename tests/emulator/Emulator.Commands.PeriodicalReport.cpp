// A periodical report the device generates and sends in base64 portions instead of printing it ("!r").
//
// The request: [report [";" filter]] "!r" phase "/" format "/" range "/" from CR to CR; phase 0 starts the
// report, 1 asks for the next portion, 2 for the last one again. The answer: "!r" status "/" and, for status
// 0 (more follow) and 1 (the last one), format "/" total "/" position "/" "0/" data CR, with check
// characters. The start answers status 0 without data (or, with "periodicalReport.whole", the whole document
// with status 1) and sets the SUB status word's generation bit for "periodicalReport.generatingPolls"
// queries.
//
// values (all optional):
//   periodicalReport.document        the document as base64; default: a 3 x 2 PNG, a text printout or a JSON
//                                    text by the requested format
//   periodicalReport.portions        the portions the document is cut into (default 3)
//   periodicalReport.whole           "1": the start answer is the whole document with status 1
//   periodicalReport.generatingPolls SUB queries after the start that show bit 17
//   periodicalReport.working         the next k requests after the start answer status 3 (-1: all of them)
//   periodicalReport.end             a status (2, 4, 9, ...) that answers the first portion request
//   periodicalReport.damaged         the next k portion answers carry wrong check characters
//   periodicalReport.format          the format code the answers give (default: the requested one)
//   periodicalReport.endless         "1": portions never end (status 0, the document from its start
//                                    again), the total announced staying the document's size
// kept by the row: periodicalReport.position (base64 characters sent), periodicalReport.last (the last
// portion answer's text), periodicalReport.requestedFormat.
#include "Emulator.Commands.h"

namespace {

const QByteArray PeriodicalReportPng = "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAE0lEQVR4nGNgYGD4//8/"
                                       "AwRAWAA72AX7r9qGAgAAAABJRU5ErkJggg==";

QByteArray periodicalReportDocument(const EmulatorState &s, const QByteArray &format)
{
    if (s.values.contains("periodicalReport.document"))
        return s.values.value("periodicalReport.document");
    if (format == "1")
        return QByteArray("RAPORT OKRESOWY\r\nPe\xb3ny fiskalny\r\n").toBase64();
    if (format == "2")
        return QByteArray("\xEF\xBB\xBF{\"raport\":\"okresowy\",\"pozycje\":[1,2]}").toBase64();
    return PeriodicalReportPng;
}

// Counts a value down by one; false when it is absent or 0. -1 stays (for ever).
bool periodicalReportTake(EmulatorState &s, const QByteArray &key)
{
    const int left = s.values.value(key, "0").toInt();
    if (left == 0)
        return false;
    if (left > 0)
        s.values[key] = QByteArray::number(left - 1);
    return true;
}

// The portion answer from the position reached (base64 characters) on.
QByteArray periodicalReportPortion(EmulatorState &s, bool whole)
{
    const QByteArray format = s.values.value("periodicalReport.requestedFormat", "0");
    const QByteArray document = periodicalReportDocument(s, format);
    const int portions = std::max(1, s.values.value("periodicalReport.portions", "3").toInt());
    const qsizetype size = whole ? document.size() : (document.size() + portions - 1) / portions;
    const qsizetype from = s.values.value("periodicalReport.position", "0").toLongLong();
    const bool endless = s.values.value("periodicalReport.endless") == "1";
    const QByteArray data =
        document.mid(endless ? from % std::max<qsizetype>(document.size(), 1) : from, size);
    const qsizetype reached = from + data.size();
    s.values["periodicalReport.position"] = QByteArray::number(reached);
    const bool last = !endless && reached >= document.size();
    return "!r" + QByteArray(last ? "1" : "0") + '/' + s.values.value("periodicalReport.format", format) +
           '/' + QByteArray::number(document.size()) + '/' + QByteArray::number(reached) + "/0/" + data +
           '\r';
}

} // namespace

EMULATOR_COMMANDS(PeriodicalReport)
{
    table.add(EmulatorCommand::onFrame("!r", [](EmulatorExchange &x) {
        EmulatorState &s = x.state;
        const QList<QByteArray> fields = x.request.rest.split('/');
        const QByteArray phase = fields.value(0);
        QByteArray answer;
        if (phase == "0") {
            s.values["periodicalReport.requestedFormat"] = fields.value(1, "0");
            s.values["periodicalReport.position"] = "0";
            const int polls = s.values.value("periodicalReport.generatingPolls", "0").toInt();
            if (polls > 0) {
                s.reportGenerationLeft = polls;
                s.subStatusWord |= EmulatorState::ReportGenerationBit;
            }
            if (s.values.value("periodicalReport.whole") == "1") {
                answer = periodicalReportPortion(s, true);
            } else {
                const QByteArray format = s.values.value("periodicalReport.requestedFormat");
                answer = "!r0/" + format + '/' +
                         QByteArray::number(periodicalReportDocument(s, format).size()) + "/0/0/\r";
            }
        } else if (periodicalReportTake(s, "periodicalReport.working")) {
            answer = "!r3/";
        } else if (s.values.contains("periodicalReport.end")) {
            answer = "!r" + s.values.take("periodicalReport.end") + '/';
        } else if (phase == "2" && s.values.contains("periodicalReport.last")) {
            answer = s.values.value("periodicalReport.last");
        } else {
            answer = periodicalReportPortion(s, false);
        }
        s.values["periodicalReport.last"] = answer;
        QByteArray framed = x.request.answerFrame(answer);
        if (phase != "0" && periodicalReportTake(s, "periodicalReport.damaged")) {
            // Wrong check characters: one of the two before the frame's end changed.
            char &digit = framed[framed.size() - 3];
            digit = digit == '0' ? '1' : '0';
        }
        x.send(framed);
    }));
}
