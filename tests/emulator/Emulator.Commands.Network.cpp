// Network interfaces ("0?if" first, "1?if" next) and e-receipt settings ("3?EPAR", "?EMF").
//
// State kept in EmulatorState::values:
//   "if.list"    the interfaces, one per line ("\n"), each as the fields of its answer:
//                name CR MAC CR IP CR mask CR gateway CR wireless "/" active "/"; absent: ETH0 and WLAN0
//   "if.endless" "1": the device never sends the end marker (a new interface for every request)
//   "epar"       the fields of the "3?EPAR" answer after its identifier; absent: a hub device
//   "emf"        the fields of the "?EMF" answer after its identifier
#include "Emulator.Commands.h"

namespace {

const QByteArray defaultInterfaces =
    "ETH0\r00:1B:2C:3D:4E:5F\r192.168.1.20\r255.255.255.0\r192.168.1.1\r0/1/\n"
    "WLAN0\r00:1B:2C:3D:4E:60\r10.0.0.7\r255.255.0.0\r10.0.0.1\r1/0/";
const QByteArray defaultEPAR = "e-paragony.example.pl:443\r0/2/1/\r0/2000/2000/1/0/0/0/1/1/1/";
const QByteArray defaultEMF = "hub.example.gov.pl\r65536/4/";

} // namespace

EMULATOR_COMMANDS(Network)
{
    table.add(EmulatorCommand::onFrame("?if", [](EmulatorExchange &x) {
        auto &v = x.state.values;
        if (x.request.params == "0")
            v["if.next"] = "0";
        else if (x.request.params != "1") {
            x.fail(4);
            return;
        }
        const int next = v.value("if.next", "0").toInt();
        v["if.next"] = QByteArray::number(next + 1);
        const QList<QByteArray> list = v.value("if.list", defaultInterfaces).split('\n');
        if (next < list.size() && !list[next].isEmpty())
            x.sendFrame("1$if" + list[next]);
        else if (v.value("if.endless") == "1")
            x.sendFrame("1$ifETH" + QByteArray::number(next) +
                        "\r00:00:00:00:00:00\r0.0.0.0\r0.0.0.0\r0.0.0.0\r0/0/");
        else
            x.sendFrame("0$if");
    }));

    table.add(EmulatorCommand::onFrame("3", "?EPAR", [](EmulatorExchange &x) {
        x.sendFrame("3?EPAR" + x.state.values.value("epar", defaultEPAR));
    }));

    table.add(EmulatorCommand::onFrame("", "?EMF", [](EmulatorExchange &x) {
        x.sendFrame("?EMF" + x.state.values.value("emf", defaultEMF));
    }));
}
