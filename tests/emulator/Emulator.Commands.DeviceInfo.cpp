// Device information queries of an online fiscal printer: "23#s", "0$i", "3$i", "6$i", "8$i", "10$i", "11$i",
// "20$i", "51$i", "210#s", "?PROC", "12^t", "2?EPAR", "0?NA" (with "50$i" of the identity area and
// "#c" of the clock area and "11^t" of the inspection area they make up the whole read). The standard device
// stays silent to the XML probe of a device-kind check; a test that wants an XML device adds its own text
// row.
//
// Each answer is the answer identifier followed by a body. A test replaces the body of one answer by setting
// state.values["deviceinfo " + request key] (for example "deviceinfo 3$i"). The unique number that "23#s",
// "10$i" and "51$i" report is state.values["uniqueNumber"] ("ABC12345678" when unset), so two emulators can
// be two devices.
#include "Emulator.Commands.h"

namespace {

constexpr char CR = emulator::CR;

QByteArray lines(std::initializer_list<QByteArray> fields)
{
    QByteArray out;
    for (const QByteArray &f : fields)
        out += f + CR;
    return out;
}

QByteArray joined(const QList<QByteArray> &fields, char separator)
{
    QByteArray out;
    for (const QByteArray &f : fields)
        out += f + separator;
    return out;
}

// The body of each answer as a realistic printer gives it.
QByteArray defaultBody(const QByteArray &key, const EmulatorState &s)
{
    const QByteArray mode = s.fiscal ? "1" : "0";
    const QByteArray unique = s.values.value("uniqueNumber", "ABC12345678");
    if (key == "23#s") {
        QByteArray body = QByteArray::number(s.lastError) + ';' + mode + ';' + (s.receiptOpen ? "1" : "0") +
                          ';' + (s.lastReceiptOK ? "1" : "0") + ";0;2;2025;6;29/";
        body += joined(s.taxRates, '/');
        body += "777/";
        // The sample totals until the totalizers area has kept amounts of its own.
        const QList<QByteArray> sample = {"1234.56", "100.00", "10.50", "0.00", "0.01", "0.00", "0.00"};
        for (qsizetype i = 0; i < sample.size(); ++i)
            body += s.values.value("totalizer " + QByteArray(1, static_cast<char>('A' + i)), sample[i]) + '/';
        body += "500.00/";
        return body + unique + CR;
    }
    if (key == "0$i")
        return lines({s.deviceName, s.deviceVersion, "1.12", "QOS", "4.1", "X", "56", "0", "67108864"});
    if (key == "3$i")
        return lines({"1.13", "48", "80", "0", "1", "1"});
    if (key == "6$i")
        return lines({"1500"});
    if (key == "8$i")
        return lines({"2345", "65535", "3", "2", "4", "200", "123456", "4194304", "0"});
    if (key == "10$i")
        return lines({"67108864",
                      "64",
                      mode,
                      unique,
                      "5260250274",
                      "1048576",
                      "2345",
                      "2195",
                      "321",
                      "200",
                      "3",
                      "30",
                      "2",
                      "5",
                      "1",
                      "2023-01-02 10:11:12",
                      "",
                      "PLN",
                      "2025-06-29 21:00:05",
                      "2025-06-29 21:00:06"});
    if (key == "11$i")
        return lines({mode, "2023-01-02 10:11:12", "5260250274", "EW12345", "PM-0017", "0", "1", "0"});
    if (key == "20$i")
        return lines({"1", "12100", "7400", "3050", "2", "2", "95"});
    if (key == "51$i")
        return unique + QByteArray(1, CR) + "SN123456" + CR + "8/" + "00:1B:2C:3D:4E:5F" + CR +
               "cpd.example.invalid" + CR;
    if (key == "210#s")
        return "17;KARTA 17" + QByteArray(1, CR) + "4321;301;100;4000;";
    if (key == "?PROC")
        return lines({"2025-06-30 08:00:00", "2025-06-30 08:00:05"}) + "4322/4321/";
    if (key == "12^t") // the lock date, password and phone last programmed with "2^t"
        return s.values.value("inspection.lock", "27/1/15/");
    if (key == "2?EPAR")
        return "https://e.example.invalid" + QByteArray(1, CR) + "1/0/1/" + "KEY" + CR +
               "1/30/10/1/0/1/1/1/1/";
    if (key == "0?NA")
        return "1/1/1/2/3600/10/60/";
    return {};
}

void answer(EmulatorExchange &x, const QByteArray &id)
{
    const QByteArray key = x.request.key();
    const QByteArray override = x.state.values.value("deviceinfo " + key);
    x.sendFrame(id + (x.state.values.contains("deviceinfo " + key) ? override : defaultBody(key, x.state)));
}

} // namespace

EMULATOR_COMMANDS(DeviceInfo)
{
    struct Row {
        const char *params;
        const char *command;
        const char *answerId;
    };
    static const Row rows[] = {
        {"23", "#s", "2#X"},      {"210", "#s", "210#X"}, {"0", "$i", "0$I"},     {"3", "$i", "3$I"},
        {"6", "$i", "6$I"},       {"8", "$i", "8$I"},     {"10", "$i", "10$I"},   {"11", "$i", "11$I"},
        {"20", "$i", "20$I"},     {"51", "$i", "51$I"},   {"", "?PROC", "?PROC"}, {"12", "^t", "2^t"},
        {"2", "?EPAR", "2?EPAR"}, {"0", "?NA", "0?NA"},
    };
    for (const Row &row : rows) {
        const QByteArray id = row.answerId;
        table.add(
            EmulatorCommand::onFrame(row.params, row.command, [id](EmulatorExchange &x) { answer(x, id); }));
    }
}
