// Animations and advertisement clips of a device with a graphic display.
// "@A" with the operation and a flag as parameters: 0 (first block) and 1 (further block) upload a named
// animation in base64 blocks ("S/N/name" CR data CR; the block's length must be N, the blocks must not pass
// the size S); 20 activates the named one (no name: switches the showing off), 9 deletes it, 10 answers its
// CRC
// ("@A" crc "/"), 30 the list ("@A" names ";" CR), 21 the active one's name ("@A" name "/"), 99 deletes all.
// An unknown name fails with 4. Animations are kept in state.values["animation <name>"] (the bytes), the list
// order in values["animations"] (names joined by ";"), the active one in values["animation.active"], an
// upload under way in values["animation.upload <name>"].
// Clip processes "@AP" are appended to values["clip.processes"] (one line each, the fields after the
// identifier), play-list entries "@ALI" to values["playlist.items"] and the header "@AL" replaces
// values["playlist"]; "1@AC" deletes the processes, "2@AC" the play list.
#include "Emulator.Commands.h"

#include <QByteArrayList>

namespace {

QByteArray AnimationsLine(const QByteArray &Rest)
{
    const qsizetype cr = Rest.indexOf('\r');
    return cr < 0 ? Rest : Rest.left(cr);
}

QByteArrayList AnimationsNames(const EmulatorState &State)
{
    const QByteArray list = State.values.value("animations");
    return list.isEmpty() ? QByteArrayList() : list.split(';');
}

void AnimationsSetNames(EmulatorState &State, const QByteArrayList &Names)
{
    State.values["animations"] = Names.join(';');
}

// The name field of a "0/0/name" request.
QByteArray AnimationsName(const QByteArray &Rest)
{
    const QByteArrayList f = AnimationsLine(Rest).split('/');
    return f.size() >= 3 ? f.mid(2).join('/') : QByteArray();
}

void AnimationsUpload(EmulatorExchange &x, bool First)
{
    const QByteArray &rest = x.request.rest;
    const qsizetype cr = rest.indexOf('\r');
    const QByteArrayList f = AnimationsLine(rest).split('/');
    bool sizeOk = false, lengthOk = false;
    const int size = f.value(0).toInt(&sizeOk);
    const int length = f.value(1).toInt(&lengthOk);
    const QByteArray name = f.size() >= 3 ? f.mid(2).join('/') : QByteArray();
    QByteArray data = cr < 0 ? QByteArray() : rest.mid(cr + 1);
    if (data.endsWith('\r'))
        data.chop(1);
    if (!sizeOk || !lengthOk || name.isEmpty() || data.size() != length) {
        x.fail(3);
        return;
    }
    const QByteArray key = "animation.upload " + name;
    if (First)
        x.state.values[key].clear();
    else if (!x.state.values.contains(key)) {
        x.fail(4);
        return;
    }
    QByteArray &kept = x.state.values[key];
    kept += QByteArray::fromBase64(data);
    if (kept.size() > size) {
        x.state.values.remove(key);
        x.fail(3);
        return;
    }
    if (kept.size() == size) {
        x.state.values["animation " + name] = kept;
        x.state.values.remove(key);
        QByteArrayList names = AnimationsNames(x.state);
        if (!names.contains(name))
            names.append(name);
        AnimationsSetNames(x.state, names);
    }
}

} // namespace

EMULATOR_COMMANDS(Animations)
{
    table.add(EmulatorCommand::onFrame("@A", [](EmulatorExchange &x) {
        const QByteArrayList p = x.request.params.split(';');
        bool ok = false;
        const int operation = p.value(0).toInt(&ok);
        if (!ok || p.size() != 2) {
            x.fail(3);
            return;
        }
        const QByteArray name = AnimationsName(x.request.rest);
        const bool known = x.state.values.contains("animation " + name);
        switch (operation) {
        case 0:
        case 1:
            AnimationsUpload(x, operation == 0);
            break;
        case 20:
            if (name.isEmpty())
                x.state.values["animation.active"].clear();
            else if (known)
                x.state.values["animation.active"] = name;
            else
                x.fail(4);
            break;
        case 9: {
            if (!known) {
                x.fail(4);
                break;
            }
            x.state.values.remove("animation " + name);
            QByteArrayList names = AnimationsNames(x.state);
            names.removeAll(name);
            AnimationsSetNames(x.state, names);
            if (x.state.values.value("animation.active") == name)
                x.state.values["animation.active"].clear();
            break;
        }
        case 10:
            if (!known) {
                x.fail(4);
                break;
            }
            x.sendFrame("10;0@A" +
                        QByteArray::number(qChecksum(x.state.values.value("animation " + name)), 16)
                            .toUpper()
                            .rightJustified(4, '0') +
                        '/');
            break;
        case 30:
            x.sendFrame("30;0@A" + x.state.values.value("animations") + '\r');
            break;
        case 21:
            x.sendFrame("21;0@A" + x.state.values.value("animation.active") + '/');
            break;
        case 99:
            for (const QByteArray &each : AnimationsNames(x.state))
                x.state.values.remove("animation " + each);
            x.state.values.remove("animations");
            x.state.values["animation.active"].clear();
            break;
        default:
            x.fail(4);
        }
    }));

    table.add(EmulatorCommand::onFrame("@AP", [](EmulatorExchange &x) {
        if (AnimationsLine(x.request.rest).count('/') != 13) {
            x.fail(3);
            return;
        }
        x.state.values["clip.processes"] += x.request.params + "@AP" + x.request.rest + '\n';
    }));
    table.add(EmulatorCommand::onFrame("@ALI", [](EmulatorExchange &x) {
        x.state.values["playlist.items"] += x.request.params + "@ALI" + x.request.rest + '\n';
    }));
    table.add(EmulatorCommand::onFrame("@AL", [](EmulatorExchange &x) {
        x.state.values["playlist"] = x.request.params + "@AL" + x.request.rest;
    }));
    table.add(EmulatorCommand::onFrame("@AC", [](EmulatorExchange &x) {
        if (x.request.params == "1")
            x.state.values.remove("clip.processes");
        else if (x.request.params == "2") {
            x.state.values.remove("playlist.items");
            x.state.values.remove("playlist");
        } else
            x.fail(4);
    }));
}
