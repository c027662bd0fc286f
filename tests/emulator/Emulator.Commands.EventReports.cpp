// The report printouts about the device's own records, each accepted when its fields have the device's form
// (else "Błąd parametru" 3) and recorded in state.values["reportPrintouts"] (the requests' texts joined by
// "|"):
//   "n$o"      the events reports: 4, 5 numbers "a/b/" and a mask of two or more hex digits "/"; 16 numbers
//              and an optional event index "/"; 6, 7 dates YYYY-MM-DD CR twice and a mask; 15 dates and an
//              optional event index; 17 date-times YYYY-MM-DD HH:MM:SS CR twice and nothing more
//   "1@d", "#j" the descriptors report
//   "m@PR"     the reprint: range code "/" (0 dates, 1 numbers, 2 all), document kind 0-8 "/", two fields CR
//              (dates at midnight for range 0)
//   "m@PML"    the last document of a group 0-3 "/"
//   "@PMR"     document data: range 1-3 "/", kind mask 0-2047 "/", two fields CR
//   "@SPRN"    printout storage: "0/", "2/", or "1/" and a file name CR
//   "@RUN252/" the chain check; "^d0/0/" the test printout of every non-fiscal printout
// The inspection area's "$o" row takes every other "n$o".
#include "Emulator.Commands.h"

#include <QRegularExpression>

namespace {

constexpr int EventReportsParameterError = 3;

void EventReportsRecord(EmulatorExchange &x)
{
    QByteArray &kept = x.state.values["reportPrintouts"];
    if (!kept.isEmpty())
        kept += '|';
    kept += x.request.data;
}

// A row that accepts the request when its text after the identifier matches Form.
EmulatorCommand EventReportsRow(const QByteArray &Params, const QByteArray &Identifier, const QString &Form)
{
    const QRegularExpression form(QStringLiteral("^(?:") + Form + QStringLiteral(")$"));
    auto handler = [form, Identifier](EmulatorExchange &x) {
        if (!form.match(QString::fromLatin1(identifierRest(x.request, Identifier))).hasMatch())
            return x.fail(EventReportsParameterError);
        EventReportsRecord(x);
    };
    // The parameters exactly (none when Params is empty), then the identifier, whatever follows it.
    EmulatorCommand row = EmulatorCommand::onIdentifier(Identifier, handler);
    row.name = Params + Identifier;
    row.matches = [Params, Identifier](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && r.params == Params &&
               r.data.mid(Params.size()).startsWith(Identifier);
    };
    return row;
}

} // namespace

EMULATOR_COMMANDS(EventReports)
{
    const QString numbers = QStringLiteral("[^/\\r]*/[^/\\r]*/");
    const QString dates = QStringLiteral("\\d{4}-\\d{2}-\\d{2}\\r\\d{4}-\\d{2}-\\d{2}\\r");
    const QString moments = QStringLiteral("(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\r){2}");
    const QString mask = QStringLiteral("[0-9A-F]{2,}/");
    const QString event = QStringLiteral("((1[0-4]|[0-9])/)?");
    for (const auto &[params, form] : {std::pair{"4", numbers + mask},
                                       {"5", numbers + mask},
                                       {"16", numbers + event},
                                       {"6", dates + mask},
                                       {"7", dates + mask},
                                       {"15", dates + event},
                                       {"17", moments}})
        table.addFirst(EventReportsRow(params, "$o", form));

    table.add(EventReportsRow("1", "@d", {}));
    table.add(EventReportsRow({}, "#j", {}));

    const QString fields = QStringLiteral("[^\\r]*\\r[^\\r]*\\r");
    for (const char *mode : {"0", "1"}) {
        table.add(EventReportsRow(mode, "@PR",
                                  QStringLiteral("(0/[0-8]/(\\d{4}-\\d{2}-\\d{2} 00:00:00\\r){2}|"
                                                 "1/[0-8]/") +
                                      fields + QStringLiteral("|2/[0-8]/0\\r0\\r)")));
        table.add(EventReportsRow(mode, "@PML", QStringLiteral("[0-3]/")));
    }
    table.add(
        EventReportsRow({}, "@PMR",
                        QStringLiteral("1/\\d+/\\d{2}-\\d{2}-\\d{4} \\d{2}:\\d{2}\\r\\d{2}-\\d{2}-\\d{4} "
                                       "\\d{2}:\\d{2}\\r|[23]/\\d+/") +
                            fields));
    table.add(EventReportsRow({}, "@SPRN", QStringLiteral("[02]/|1/[^\\r]*\\r")));
    table.add(EventReportsRow({}, "@RUN", QStringLiteral("252/")));
    table.add(EventReportsRow({}, "^d", QStringLiteral("0/0/")));
}
