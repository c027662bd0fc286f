// The console's programming commands:
//   "^c" alone        answers every stored parameter (count "^c", number CR value CR each), as "0;1^c" does
//                     for a range;
//   "$p"              the console's forms of the tax-rate change: no prefix (4 rates), "6", "7" or n rates,
//                     ";" before "1$p" and a date "yyyy-MM-dd;" at the end when dated, the optional name
//                     lines after the identifier, the Kosowska precision field "0/" or "2/" after the rates
//                     (values["ptu.precision"]); the rates are kept in state.taxRates (the exempt and unused
//                     codes 98.99 and 99.99 as 100.00 and 101.00). The configurator's "7;1$p" without names
//                     stays the TaxRates area's row;
//   "$P" / "0$P"      schedule an automatic rate change ("1;YY;MM;DD;HH;NN;SS;confirmation$P" and seven
//   rates,
//                     kept in values["ptu.schedule"]) or switch it off; "$R" answers the schedule
//                     ("YY;MM;DD;HH;NN;SS;confirmation$P" rates, with check characters) or "$R0";
//   "1@a", "2@a"      end the fiscal mode (the report form date CR date CR type "/"); afterwards every
//                     programming command ("$p", "$P", "$c", "^c" writes, "@a", "$$", "$u", "^p", "#XD")
//                     fails with 1021, "Urządzenie jest w trybie tylko do odczytu" (values["fiscal.ended"] =
//                     "1");
//   "1$$", "#XD", "$u", "^p"   the producer data, initial data, MAC and serial number, kept in
//                     values["producer"], values["initialData"], values["mac"], values["serialNumber"].
#include "Emulator.Commands.h"

#include <QDate>

namespace {

// Set while the read-only row looks for the row it stands in front of.
thread_local bool Delegating = false;

bool ReadOnly(const EmulatorState &State)
{
    return State.values.value("fiscal.ended") == "1";
}

bool IsProgramming(const EmulatorRequest &R)
{
    if (R.kind != EmulatorRequestKind::Frame)
        return false;
    const QByteArray text = R.data.mid(R.params.size());
    for (const char *id : {"$p", "$P", "$c", "@a", "$$", "$u", "^p", "#XD"})
        if (text.startsWith(id))
            return true;
    return text.startsWith("^c") && !R.params.isEmpty() && R.params != "0;1";
}

// Takes the text up to End from Text at Pos; false when End does not follow.
bool Take(const QByteArray &Text, qsizetype &Pos, char End, QByteArray &Field)
{
    const qsizetype stop = Text.indexOf(End, Pos);
    if (stop < 0)
        return false;
    Field = Text.mid(Pos, stop - Pos);
    Pos = stop + 1;
    return true;
}

// A rate as the device keeps it, or nothing for a value it refuses.
std::optional<QByteArray> KeptRate(const QByteArray &Field)
{
    bool ok = false;
    const double rate = Field.toDouble(&ok);
    if (!ok || rate < 0)
        return std::nullopt;
    if (rate == 98.99 || rate == 100)
        return QByteArray("100.00");
    if (rate == 99.99 || rate == 101)
        return QByteArray("101.00");
    if (rate >= 100)
        return std::nullopt;
    return QByteArray::number(rate, 'f', 2);
}

void SetRates(EmulatorExchange &x)
{
    const EmulatorRequest &r = x.request;
    const QByteArray rest = identifierRest(r, "$p");
    const bool dated = rest.endsWith(';');
    QList<QByteArray> params = r.params.split(';');
    if (r.params.isEmpty())
        params.clear();
    // Dated forms end their parameters with "1" (the identifier "1$p").
    if (dated) {
        if (params.isEmpty() || params.back() != "1") {
            x.fail(3);
            return;
        }
        params.removeLast();
    }
    int count = 4;
    if (!params.isEmpty()) {
        bool ok = false;
        count = params.front().toInt(&ok);
        if (!ok || params.size() > 1 || count < 0 || count > 7) {
            x.fail(3);
            return;
        }
        if (count == 0)
            count = 4;
    }
    qsizetype pos = 0;
    // The optional names: two lines before the first rate.
    const qsizetype firstSlash = rest.indexOf('/');
    if (const qsizetype cr = rest.indexOf('\r'); cr >= 0 && (firstSlash < 0 || cr < firstSlash)) {
        QByteArray line;
        if (!Take(rest, pos, '\r', line) || !Take(rest, pos, '\r', line)) {
            x.fail(3);
            return;
        }
    }
    QList<QByteArray> rates = x.state.taxRates;
    for (int i = 0; i < count; ++i) {
        QByteArray field;
        if (!Take(rest, pos, '/', field)) {
            x.fail(3);
            return;
        }
        const std::optional<QByteArray> rate = KeptRate(field);
        if (!rate) {
            x.fail(1532); // "Błąd wartości stawki PTU"
            return;
        }
        rates[i] = *rate;
    }
    QByteArray tail = rest.mid(pos);
    if (tail.startsWith("0/") || tail.startsWith("2/")) {
        x.state.values.insert("ptu.precision", tail.left(1));
        tail.remove(0, 2);
    }
    if (dated
            ? !QDate::fromString(QString::fromLatin1(tail.chopped(1)), QStringLiteral("yyyy-MM-dd")).isValid()
            : !tail.isEmpty()) {
        x.fail(3);
        return;
    }
    x.state.taxRates = rates;
}

void ScheduleRates(EmulatorExchange &x)
{
    const EmulatorRequest &r = x.request;
    const QByteArray rest = identifierRest(r, "$P");
    if (r.params == "0") {
        x.state.values.remove("ptu.schedule");
        return;
    }
    const QList<QByteArray> params = r.params.split(';');
    if (params.size() != 8 || params.front() != "1") {
        x.fail(3);
        return;
    }
    qsizetype pos = 0;
    QByteArray rates;
    for (int i = 0; i < 7; ++i) {
        QByteArray field;
        if (!Take(rest, pos, '/', field)) {
            x.fail(3);
            return;
        }
        rates += field + '/';
    }
    x.state.values.insert("ptu.schedule", r.params.mid(2) + "$P" + rates);
}

void EndFiscalMode(EmulatorExchange &x)
{
    const EmulatorRequest &r = x.request;
    if (r.params == "2") {
        const QList<QByteArray> parts = r.rest.split('\r');
        const auto day = [](const QByteArray &T) {
            return QDate::fromString(QString::fromLatin1(T), QStringLiteral("yyyy-MM-dd")).isValid();
        };
        if (parts.size() != 3 || !day(parts[0]) || !day(parts[1]) || (parts[2] != "0/" && parts[2] != "1/")) {
            x.fail(3);
            return;
        }
    } else if (r.params != "1" || !r.rest.isEmpty()) {
        x.fail(3);
        return;
    }
    x.state.values.insert("fiscal.ended", "1");
}

void Keep(EmulatorExchange &x, const char *Name, const QByteArray &Identifier)
{
    x.state.values.insert(Name, identifierRest(x.request, Identifier));
}

} // namespace

EMULATOR_COMMANDS(PrinterProgramming)
{
    // In front of the standard rows, the last added standing first.
    table.addFirst(
        EmulatorCommand::onIdentifier("^p", [](EmulatorExchange &x) { Keep(x, "serialNumber", "^p"); }));
    table.addFirst(EmulatorCommand::onIdentifier("$u", [](EmulatorExchange &x) { Keep(x, "mac", "$u"); }));
    table.addFirst(
        EmulatorCommand::onIdentifier("#XD", [](EmulatorExchange &x) { Keep(x, "initialData", "#XD"); }));
    table.addFirst(EmulatorCommand::onIdentifier("$$", [](EmulatorExchange &x) {
        if (x.request.params != "1")
            x.fail(3);
        else
            Keep(x, "producer", "$$");
    }));
    table.addFirst(EmulatorCommand::onFrame("@a", EndFiscalMode));
    table.addFirst(EmulatorCommand::onFrame("", "$R", [](EmulatorExchange &x) {
        const QByteArray schedule = x.state.values.value("ptu.schedule");
        x.sendFrame(schedule.isEmpty() ? QByteArray("$R0") : schedule);
    }));
    table.addFirst(EmulatorCommand::onIdentifier("$P", ScheduleRates));
    {
        EmulatorCommand rates = EmulatorCommand::onIdentifier("$p", SetRates);
        const auto identifier = rates.matches;
        // The configurator's own form stays the TaxRates area's row.
        rates.matches = [identifier](const EmulatorRequest &R) {
            if (!identifier(R))
                return false;
            const QByteArray rest = identifierRest(R, "$p");
            return !(R.params == "7;1" && !rest.contains('\r'));
        };
        table.addFirst(rates);
    }
    table.addFirst(EmulatorCommand::onFrame("", "^c", [](EmulatorExchange &x) {
        if (!x.request.rest.isEmpty()) {
            x.fail(4);
            return;
        }
        QByteArray body;
        for (auto it = x.state.parameters.cbegin(); it != x.state.parameters.cend(); ++it)
            body += QByteArray::number(it.key()) + emulator::CR + it.value() + emulator::CR;
        x.sendFrame(QByteArray::number(x.state.parameters.size()) + "^c" + body);
    }));
    // Once the fiscal mode has ended, programming fails. While the device still programs, the row hands
    // the request to the row that would have answered it without this one.
    EmulatorCommand readOnly;
    readOnly.name = "read-only";
    readOnly.matches = [](const EmulatorRequest &R) { return !Delegating && IsProgramming(R); };
    readOnly.handler = [](EmulatorExchange &x) {
        if (ReadOnly(x.state)) {
            x.fail(1021);
            return;
        }
        static const EmulatorCommandTable others = EmulatorCommandTable::standard();
        Delegating = true;
        const EmulatorCommand *row = others.find(x.request);
        Delegating = false;
        if (!row) {
            x.fail(x.state.unknownCommandError);
            return;
        }
        row->handler(x);
    };
    table.addFirst(readOnly);
}
