// The console's reports and read-outs: the closing reports ("$kX", "n#t", "n#k", "#f", "#m"; the daily
// report "#r" is the header area's row) and the periodical reports ("@y", "@b"; "#o" is the concessions
// area's), accepted and left in the transcript; the cash-register information "24#s", "99#s", "50#s",
// "51#s"; the counters "@p1/" and "@dc1/" with their resets "@p2/" and "@dc2/" (state.values "paper" and
// "drawer"); the cashier status "1#p"; the identifiers "?DevID" and "?ShortID"; "117#s"; "0;n?si" and
// "1;n?si"; "?vu"; "211#s". With state.values["checkedStatus"] = "1" the "22#s" answer carries check
// characters (the unchecked "23#s" always does).
#include "Emulator.Commands.h"

namespace {

using emulator::CR;

// "Błąd parametru".
constexpr int ReadoutsParameterError = 4;

// The answer's frame again, with check characters.
void ReadoutsWithCheck(EmulatorExchange &x)
{
    if (x.state.values.value("checkedStatus") != "1" || !x.answer.startsWith("\x1bP") ||
        !x.answer.endsWith("\x1b\\"))
        return;
    x.answer = emulator::frame(x.answer.mid(2, x.answer.size() - 4), true);
}

QByteArray ReadoutsNumber(const EmulatorState &S, const char *Key)
{
    return S.values.value(Key, "0");
}

} // namespace

EMULATOR_COMMANDS(Readouts)
{
    for (const char *identifier : {"$kX", "#t", "#k", "#f", "#m"})
        table.add(EmulatorCommand::onIdentifier(identifier, [](EmulatorExchange &) {}));
    for (const char *command : {"@y", "@b"})
        table.add(EmulatorCommand::onFrame(command, [](EmulatorExchange &) {}));

    for (const char *params : {"22"}) {
        const auto earlier = table.handlerOf(params, "#s");
        EmulatorCommand row = EmulatorCommand::onFrame(params, "#s", [earlier](EmulatorExchange &x) {
            earlier(x);
            ReadoutsWithCheck(x);
        });
        row.name = QByteArray(params) + "#s checked on request";
        row.matches = [params = QByteArray(params)](const EmulatorRequest &r) {
            return r.kind == EmulatorRequestKind::Frame && r.params == params && r.command == "#s" &&
                   r.check == emulator::CheckState::None;
        };
        table.addFirst(row.asStatusQuery().acceptingUncheckedFrames());
    }

    // Additional information: fiscalization date, daily records written and free, locked goods, the open
    // receipt's value per rate.
    table.add(EmulatorCommand::onFrame("24", "#s",
                                       [](EmulatorExchange &x) {
                                           x.sendFrame(
                                               "1#X24;5;31;120;1710;3;1.00/2.00/3.00/4.00/5.00/6.00/7.00/");
                                       })
                  .asStatusQuery()
                  .acceptingUncheckedFrames());
    // The status in euro: the seven rates as "#s" has them.
    table.add(EmulatorCommand::onFrame("99", "#s",
                                       [](EmulatorExchange &x) {
                                           QByteArray a = "1#X0;1;0;1;0;0;24;5;31/";
                                           for (const QByteArray &rate : x.state.taxRates)
                                               a += rate + '/';
                                           a += "12/";
                                           for (qsizetype i = 0; i < x.state.taxRates.size(); ++i)
                                               a += "0.00/";
                                           x.sendFrame(a + "0.00/10.00/EMU0000001");
                                       })
                  .asStatusQuery()
                  .acceptingUncheckedFrames());
    table.add(EmulatorCommand::onFrame("50", "#s", [](EmulatorExchange &x) {
                  x.sendFrame("1#X" + QByteArray::number(x.state.lastReceiptNumber) + "/1/7/");
              }).asStatusQuery());
    table.add(EmulatorCommand::onFrame("51", "#s", [](EmulatorExchange &x) {
                  QByteArray a = "1#X1/";
                  for (int i = 2; i <= 21; ++i)
                      a += QByteArray::number(100 + i) + '/';
                  x.sendFrame(a, false);
              }).asStatusQuery());

    // Printed paper in millimetres and drawer openings: "1/" reads, "2/" zeroes.
    for (const auto &[identifier, key, answer] :
         {std::tuple{"@p", "paper", "@p"}, std::tuple{"@dc", "drawer", "@dc"}}) {
        table.add(EmulatorCommand::onIdentifier(identifier, [identifier = QByteArray(identifier), key = key,
                                                             answer = answer](EmulatorExchange &x) {
            const QByteArray rest = identifierRest(x.request, identifier);
            if (rest == "1/")
                x.sendFrame("1" + QByteArray(answer) + ReadoutsNumber(x.state, key) + '/');
            else if (rest == "2/")
                x.state.values[key] = "0";
            else
                x.fail(ReadoutsParameterError);
        }));
    }

    // Before the cashier area's "#p" row, which would take "1#p" for a login.
    table.addFirst(EmulatorCommand::onFrame("1", "#p", [](EmulatorExchange &x) {
                       x.sendFrame("1#P" + x.state.values.value("cashier", "Jan Kowalski") + CR +
                                   x.state.values.value("cashDesk", "Kasa nr 2") + CR +
                                   x.state.values.value("cashierStatus", "1") + '/');
                   }).asStatusQuery());
    // Before the display area's "?D" row, which would take "?DevID" for a display query.
    for (const char *identifier : {"?DevID", "?ShortID"})
        table.addFirst(EmulatorCommand::onIdentifier(identifier, [identifier](EmulatorExchange &x) {
                           x.sendFrame(QByteArray(identifier) +
                                           (QByteArray(identifier) == "?DevID" ? "EMU-DEV-0001" : "E01") + CR,
                                       false);
                       }).asStatusQuery());
    table.add(EmulatorCommand::onFrame("117", "#s", [](EmulatorExchange &x) {
                  x.sendFrame("117#X" + x.state.values.value("concessionsNumber") + CR);
              }).asStatusQuery());
    // Program version and checksum: "0;n?si" answers, "1;n?si" shows them on the display for n seconds.
    table.add(EmulatorCommand::onIdentifier("?si", [](EmulatorExchange &x) {
        const QList<QByteArray> p = x.request.params.split(';');
        if (p.size() != 2 || p[1].toInt() < 5 || p[1].toInt() > 60) {
            x.fail(ReadoutsParameterError);
            return;
        }
        x.state.values["displaySeconds"] = p[1];
        if (p[0] == "0")
            x.sendFrame("$siQLM-EMU" + QByteArray(1, CR) + "1.00" + CR + "A1B2" + CR);
    }));
    table.add(EmulatorCommand::onIdentifier("?vu", [](EmulatorExchange &x) {
                  x.sendFrame("$vu2.10/");
              }).asStatusQuery());
    table.add(EmulatorCommand::onFrame("211", "#s", [](EmulatorExchange &x) {
                  x.sendFrame("211#X" + x.state.values.value("ownership", "1/") + "2027-12-31" + CR);
              }).asStatusQuery());
}
