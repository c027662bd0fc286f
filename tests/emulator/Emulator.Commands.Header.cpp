// The receipt header and what goes with it: "#a"/"!a" programs the header, "^h" reads it back, "N;YY;MM;DD#r"
// is the daily report that a header write may need first, and "$w" of type 200 is the non-fiscal printout on
// which the header is test-printed.
//
// state.headerLines keeps the header as the device got it: one entry per line, the line's block of the header
// packet (alignment "/" attributes "/" kinds each followed by "/", texts each followed by CR), in device
// bytes; state.headerFieldCounts the number of fields of each line. The printout keeps its lines in
// state.values: "printout.open" ("1" while one is open), "printout.current" (the lines of the open printout)
// and "printout" (those of the last finished one), each line its parameters,
// "|" and its text, lines separated by LF.
#include "Emulator.Commands.h"

#include <QDate>

#include <algorithm>
#include <optional>

namespace {

constexpr int ERROR_PARAMETER = 4;        // "Błąd parametru"
constexpr int ERROR_HEADER = 12;          // "Błąd nagłówka"
constexpr int ERROR_NOT_ALLOWED_NOW = 82; // "Rozkaz niedozwolony w bieżącym stanie urządzenia"
constexpr int MAX_HEADER_LINES = 10;

std::optional<int> number(const QByteArray &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return n;
}

// Cuts the next piece up to `separator` off `rest`; nothing when the separator does not follow.
std::optional<QByteArray> take(QByteArray &rest, char separator)
{
    const qsizetype at = rest.indexOf(separator);
    if (at < 0)
        return std::nullopt;
    QByteArray piece = rest.left(at);
    rest.remove(0, at + 1);
    return piece;
}

// The line blocks of a header packet, or nothing when the packet is malformed.
struct Header {
    QList<QByteArray> blocks;
    QList<int> fieldCounts;
};

std::optional<Header> parseHeader(const EmulatorRequest &r)
{
    // "n;" then the n field counts joined by ";" ("0;" for no lines).
    QList<QByteArray> counts = r.params.split(';');
    const std::optional<int> n = number(counts[0]);
    if (n == 0 && counts.size() == 2 && counts[1].isEmpty())
        counts.removeLast();
    if (!n || *n > MAX_HEADER_LINES || counts.size() != *n + 1)
        return std::nullopt;
    // "#a" programs the eight lines of 8-line devices, "!a" any number of the ten of 10-line ones.
    if (r.command == "#a" ? *n > 8 : r.command != "!a")
        return std::nullopt;
    Header header;
    QByteArray rest = r.rest;
    for (int i = 1; i <= *n; ++i) {
        const std::optional<int> fields = number(counts[i]);
        if (!fields)
            return std::nullopt;
        const qsizetype before = rest.size();
        const auto alignment = take(rest, '/');
        const auto attributes = take(rest, '/');
        if (!alignment || !attributes || !number(*alignment) || !number(*attributes) ||
            number(*alignment) > 2 || number(*attributes) > 63)
            return std::nullopt;
        for (int f = 0; f < *fields; ++f) {
            const auto kind = take(rest, '/');
            if (!kind || !number(*kind) || number(*kind) > 8)
                return std::nullopt;
        }
        for (int f = 0; f < *fields; ++f)
            if (!take(rest, emulator::CR))
                return std::nullopt;
        header.blocks << r.rest.mid(r.rest.size() - before, before - rest.size());
        header.fieldCounts << *fields;
    }
    if (!rest.isEmpty())
        return std::nullopt;
    return header;
}

QByteArray headerAnswer(const EmulatorState &s)
{
    const qsizetype n = s.headerLines.size();
    QByteArray data = QByteArray::number(n) + ';';
    QList<QByteArray> counts;
    for (qsizetype i = 0; i < n; ++i)
        counts << QByteArray::number(s.headerFieldCounts.value(i));
    data += counts.join(';');
    data += n < 9 ? "#a" : "!a";
    for (const QByteArray &b : s.headerLines)
        data += b;
    return data;
}

} // namespace

EMULATOR_COMMANDS(Header)
{
    auto program = [](EmulatorExchange &x) {
        const std::optional<Header> header = parseHeader(x.request);
        if (!header) {
            x.fail(ERROR_HEADER);
            return;
        }
        x.state.headerLines = header->blocks;
        x.state.headerFieldCounts = header->fieldCounts;
    };
    table.add(EmulatorCommand::onFrame("#a", program));
    table.add(EmulatorCommand::onFrame("!a", program));

    table.add(EmulatorCommand::onFrame("^h", [](EmulatorExchange &x) {
        if (!x.request.params.isEmpty() || !x.request.rest.isEmpty()) {
            x.fail(ERROR_PARAMETER);
            return;
        }
        x.sendFrame(headerAnswer(x.state));
    }));

    // Daily report: "#r" (confirmed on the device's keyboard) or "1;YY;MM;DD#r" (the date must be a real
    // one) with the optional cash-register and cashier lines.
    table.add(EmulatorCommand::onFrame("#r", [](EmulatorExchange &x) {
        const QList<QByteArray> p = x.request.params.split(';');
        const bool keyboard = x.request.params.isEmpty() && x.request.rest.isEmpty();
        const bool dated = p.size() == 4 && p[0] == "1" && p[1].size() == 2 && p[2].size() == 2 &&
                           p[3].size() == 2 && number(p[1]) && number(p[2]) && number(p[3]) &&
                           QDate(2000 + *number(p[1]), *number(p[2]), *number(p[3])).isValid();
        const QByteArray &rest = x.request.rest;
        const bool optionalLines = rest.isEmpty() || (rest.count('\r') == 2 && rest.endsWith('\r'));
        if (!keyboard && !(dated && optionalLines)) {
            x.fail(ERROR_PARAMETER);
            return;
        }
        x.state.values["dailyReports"] = QByteArray::number(x.state.values.value("dailyReports").toInt() + 1);
    }));

    // Non-fiscal printout of type 200: "0;200;1;12$w" opens, "200;1[;P1..P5]$w" text CR prints a line,
    // "1;200$w" closes.
    auto isPrintout = [](const EmulatorRequest &r) {
        // The text of a line follows "$w" at once, so the command identifier read off the frame may run on
        // into the text's letters.
        return r.kind == EmulatorRequestKind::Frame && r.command.startsWith("$w") &&
               (r.params.startsWith("200") || r.params.startsWith("0;200") || r.params.startsWith("1;200"));
    };
    auto printout = [](EmulatorExchange &x) {
        QHash<QByteArray, QByteArray> &v = x.state.values;
        const bool open = v.value("printout.open") == "1";
        const QByteArray &params = x.request.params;
        const QByteArray text = x.request.data.mid(params.size() + 2);
        const QList<QByteArray> p = params.split(';');
        const bool numbers =
            std::all_of(p.begin(), p.end(), [](const QByteArray &n) { return number(n).has_value(); });
        // The start with or without its options ("0;200;1;12", the console's "0;200;1"), the end with or
        // without its system-number flag and line count.
        if (numbers && p.size() >= 3 && p.size() <= 6 && p.size() != 5 && p[0] == "0" && p[1] == "200" &&
            text.isEmpty()) {
            if (open)
                return x.fail(ERROR_NOT_ALLOWED_NOW);
            v["printout.open"] = "1";
            v["printout.current"].clear();
            return;
        }
        if (numbers && (p.size() == 2 || p.size() == 4) && p[0] == "1" && p[1] == "200" &&
            (p.size() == 4 || text.isEmpty())) {
            if (!open)
                return x.fail(ERROR_NOT_ALLOWED_NOW);
            v["printout.open"].clear();
            v["printout"] = v.value("printout.current");
            return;
        }
        // A line: its number (1 the configurator's header lines, any other the console's) and its texts.
        bool good = p.size() >= 2 && p.size() <= 7 && p[0] == "200" && number(p[1]) &&
                    (text.isEmpty() || text.endsWith(emulator::CR));
        for (qsizetype i = 2; good && i < p.size(); ++i)
            good = number(p[i]).has_value();
        if (!good)
            return x.fail(ERROR_PARAMETER);
        if (!open)
            return x.fail(ERROR_NOT_ALLOWED_NOW);
        QByteArray &lines = v["printout.current"];
        if (!lines.isEmpty())
            lines += '\n';
        lines += params + '|' + text.left(std::max<qsizetype>(0, text.size() - 1));
    };
    table.add(EmulatorCommand{"$w 200", isPrintout, printout, false});
}
