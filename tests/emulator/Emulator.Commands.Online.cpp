// The online functions' settings:
//   "@SERW"  the address of a server: address CR number "/" (1 to 5; any other number is refused with
//            error 4), kept in values["serw " + number];
//   "?SERW"  answers "?SERW" number "/" address CR for server 1 or 2 (default addresses
//            "https://repozytorium.example.gov.pl:443" and "https://api.example.pl:443"); other numbers are
//            refused with error 4; values["serw.answer"], when set, replaces the fields after "?SERW";
//   "@EFT"   the ECR-EFT link settings, kept as sent in values["eft.settings"] (port "/" MAC CR mode "/"
//   server
//            CR speed "/" flow control "/" monitor "/");
//   "?EFT"   answers "?EFT" + the kept settings ("0/00:00:00:00:00:00\r0/\r6/-1/0/" when unset);
//   "^n"     the IP settings, kept as sent in values["net.ip"];
//   "T;S^U"  a network service: "T;S" into values["net.service"], the rest into values["net.service.rest"];
//   "?ifi"   one interface: "0?ifi" n "/" (0 eth0, 1 wlan0, 2 ppp0), "2?ifi" name CR, "4?ifi" the cable; the
//            request after the identifier into values["ifi.request"]; answers n "$ifi" name CR state "/"
//            (eth0 1, wlan0 0, others -1; the cable values["ifi.cable"], "1" when unset);
//            values["ifi.answer"], when set, replaces the fields;
//   "?dns"   answers values["dns"] ("2$dns9.9.9.9\r1.1.1.1\r" when unset) as the whole answer text;
//   "A@usb"  the USB configuration (A 0 sets, 1 removes it): the fields of the write order (both PIDs, both
//            VIDs, types, interfaces, protocols) kept in the answer's order in values["usb"];
//   "@CERT"  a certificate chunk: type "/" size "/" offset "/" hex CR; the chunks are assembled in
//            values["cert " + type] (hexadecimal); a chunk whose offset is not the length assembled so far (0
//            starts anew), or that would pass the size, is refused with error 4; the offsets of the chunks
//            taken are appended to values["cert.offsets"] (";" after each); the chunk at the offset
//            values["cert.refuse"] is refused with error 17;
//   "?CERT"  answers "?CERT" + the SHA-256 (lower-case hex) of the assembled bytes of the type + CR;
//   "@SCER"  pasted certificates: the text into values["scer"], the date parameters of "@SCERX" into
//            values["scer.date"] (the whole "Y;M;D;H;N;S");
//   "@GKEY"  answers "@GKEY" + values["gkey"] + CR ("PUBKEY" with a NUL and a CAN in it when unset) (the
//            generation is slow on a device: tests add a late fault);
//   "0?gsKey" answers "0$gsKey" + values["gskey"] ("2025-01-01\r2025-02-01\r2025-03-01\r" when unset);
//   "0@NA"   the API service's general settings "state/protocol/logger/" into values["na.general"];
//   "1@NA"   one server's settings "id/port/MAC CR" into values["na.server " + id];
//   "0?NA"   answers "0?NA" + values["na.general"] + "2/60/10/30/" ("1/0/0/" when unset);
//   "1?NA"   answers "1?NA" + the kept settings of the server id ("id/0/00:00:00:00:00:00 CR" when unset);
//            values["na.answer"], when set, replaces the fields of either read;
//   "?NAAK"  answers "@NAAK" + base64 of values["naak.key"] (the test key
//            "0123456789abcdef0123456789ABCDEF" when unset) + CR;
//   "@NASCP" the HTTPS certificate: PFX CR password CR IV CR, all base64; the password is decrypted with the
//            key's first 32 bytes (AES-256-CBC) and kept without its NULs in values["nascp.password"], the
//            PFX bytes in values["nascp.pfx"]; refused with error values["nascp.refuse"] when set, and with
//            error 4 when the password does not decrypt;
//   "#FWUPD" starts the update check: the command number into values["fwupd.command"];
//   "?FWUPD" answers "?FWUPD" + values["fwupd"] ("0/-1/0/2025-01-02 03:04:05\r\r\r" when unset);
//   "#LOG", "@LOG" the update log and the modules' log, one line per request from values["log.lines"] (lines
//            "\n" between, each "text CR status /"); the first request ("#LOG1/", "@LOG...0/") starts at
//            the first line, and after the last one every answer is the end "CR 2/"; values["log.endless"]
//            "1" answers "line CR 1/" for ever, "0" "CR 0/" (no line ready) for ever; the "@LOG" request
//            after the identifier goes into values["log.request"];
//   "$DRep", "$DLOG" forced tasks: the key into values["forced"] (";" after each); values["forced.refuse"]
//            refuses with that error;
//   "?usb"   answers "?usb" + values["usb"] ("\r\r\r\r0/0/\r\r\r\r" when unset or removed).
#include "Emulator.Commands.h"

#include <QCryptographicHash>
#include <openssl/evp.h>

namespace {

const QByteArray onlineDefaultEFT = "0/00:00:00:00:00:00\r0/\r6/-1/0/";
const QByteArray onlineDefaultUSB = "\r\r\r\r0/0/\r\r\r\r";

// The fields of a text, each ended by one of the separators in turn (missing ones empty).
QList<QByteArray> onlineFields(const QByteArray &Text, const QByteArray &Separators)
{
    QList<QByteArray> fields;
    qsizetype at = 0;
    for (const char separator : Separators) {
        qsizetype end = Text.indexOf(separator, at);
        if (end < 0)
            end = Text.size();
        fields.append(Text.mid(at, end - at));
        at = end + 1;
    }
    return fields;
}

QByteArray onlineDefaultServer(int Number)
{
    return Number == 1 ? QByteArray("https://repozytorium.example.gov.pl:443")
                       : QByteArray("https://api.example.pl:443");
}

const QByteArray onlineTestKey = "0123456789abcdef0123456789ABCDEF";

// AES-256-CBC with PKCS#7 padding undone; false when the cipher text does not decrypt.
bool onlineDecrypt(const QByteArray &Cipher, const QByteArray &Key, const QByteArray &IV, QByteArray &Plain)
{
    if (Key.size() < 32 || IV.size() != 16)
        return false;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    Plain.resize(Cipher.size() + 16);
    int n = 0, last = 0;
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                                       reinterpret_cast<const unsigned char *>(Key.constData()),
                                       reinterpret_cast<const unsigned char *>(IV.constData())) == 1 &&
                    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(Plain.data()), &n,
                                      reinterpret_cast<const unsigned char *>(Cipher.constData()),
                                      int(Cipher.size())) == 1 &&
                    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(Plain.data()) + n, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    Plain.resize(ok ? n + last : 0);
    return ok;
}

} // namespace

EMULATOR_COMMANDS(Online)
{
    table.add(EmulatorCommand::onIdentifier("@SERW", [](EmulatorExchange &x) {
        const QByteArray rest = identifierRest(x.request, "@SERW");
        const qsizetype cr = rest.indexOf(emulator::CR);
        if (cr < 0 || !rest.endsWith('/'))
            return x.fail(4);
        bool ok = false;
        const int number = rest.mid(cr + 1, rest.size() - cr - 2).toInt(&ok);
        if (!ok || number < 1 || number > 5)
            return x.fail(4);
        x.state.values["serw " + QByteArray::number(number)] = rest.left(cr);
    }));
    table.add(EmulatorCommand::onIdentifier("?SERW", [](EmulatorExchange &x) {
        const QByteArray rest = identifierRest(x.request, "?SERW");
        const int number = rest.chopped(rest.endsWith('/') ? 1 : 0).toInt();
        if (number != 1 && number != 2)
            return x.fail(4);
        const QByteArray key = "serw " + QByteArray::number(number);
        x.sendFrame("?SERW" + x.state.values.value(
                                  "serw.answer", QByteArray::number(number) + '/' +
                                                     x.state.values.value(key, onlineDefaultServer(number)) +
                                                     emulator::CR));
    }));
    table.add(EmulatorCommand::onIdentifier("@EFT", [](EmulatorExchange &x) {
        x.state.values["eft.settings"] = identifierRest(x.request, "@EFT");
    }));
    table.add(EmulatorCommand::onFrame("", "?EFT", [](EmulatorExchange &x) {
        x.sendFrame("?EFT" + x.state.values.value("eft.settings", onlineDefaultEFT));
    }));

    table.add(EmulatorCommand::onIdentifier(
        "^n", [](EmulatorExchange &x) { x.state.values["net.ip"] = identifierRest(x.request, "^n"); }));
    table.add(EmulatorCommand::onIdentifier("^U", [](EmulatorExchange &x) {
        x.state.values["net.service"] = x.request.params;
        x.state.values["net.service.rest"] = identifierRest(x.request, "^U");
    }));
    table.add(EmulatorCommand::onIdentifier("?ifi", [](EmulatorExchange &x) {
        auto &v = x.state.values;
        const QByteArray rest = identifierRest(x.request, "?ifi");
        v["ifi.request"] = rest;
        QByteArray name;
        if (x.request.params == "0")
            name = QList<QByteArray>{"eth0", "wlan0", "ppp0"}.value(
                rest.chopped(rest.endsWith('/') ? 1 : 0).toInt());
        else if (x.request.params == "2")
            name = rest.left(rest.indexOf(emulator::CR));
        else if (x.request.params != "4")
            return x.fail(4);
        const QByteArray state = x.request.params == "4" ? v.value("ifi.cable", "1")
                                 : name == "eth0"        ? QByteArray("1")
                                 : name == "wlan0"       ? QByteArray("0")
                                                         : QByteArray("-1");
        x.sendFrame(x.request.params + "$ifi" + v.value("ifi.answer", name + emulator::CR + state + '/'));
    }));
    table.add(EmulatorCommand::onFrame("", "?dns", [](EmulatorExchange &x) {
        x.sendFrame(x.state.values.value("dns", "2$dns9.9.9.9\r1.1.1.1\r"));
    }));
    table.add(EmulatorCommand::onIdentifier("@usb", [](EmulatorExchange &x) {
        if (x.request.params == "1") {
            x.state.values.remove("usb");
            return;
        }
        if (x.request.params != "0")
            return x.fail(4);
        const QList<QByteArray> f = onlineFields(identifierRest(x.request, "@usb"), "\r\r\r\r//////");
        // Written per kind (PIDs, VIDs), kept per port as the answer gives them.
        x.state.values["usb"] = f[0] + emulator::CR + f[2] + emulator::CR + f[1] + emulator::CR + f[3] +
                                emulator::CR + f[4] + '/' + f[5] + '/' + f[6] + emulator::CR + f[7] +
                                emulator::CR + f[8] + emulator::CR + f[9] + emulator::CR;
    }));
    table.add(EmulatorCommand::onFrame("", "?usb", [](EmulatorExchange &x) {
        x.sendFrame("?usb" + x.state.values.value("usb", onlineDefaultUSB));
    }));

    table.add(EmulatorCommand::onIdentifier("@CERT", [](EmulatorExchange &x) {
        const QList<QByteArray> f = onlineFields(identifierRest(x.request, "@CERT"), "///\r");
        auto &v = x.state.values;
        const QByteArray key = "cert " + f[0];
        QByteArray assembled = f[2] == "0" ? QByteArray() : v.value(key);
        bool ok = false;
        const qsizetype offset = f[2].toLongLong(&ok);
        if (ok && f[2] == v.value("cert.refuse"))
            return x.fail(17);
        if (!ok || offset != assembled.size() || assembled.size() + f[3].size() > f[1].toLongLong() * 2)
            return x.fail(4);
        v[key] = assembled + f[3];
        v["cert.offsets"] += f[2] + ';';
    }));
    table.add(EmulatorCommand::onIdentifier("?CERT", [](EmulatorExchange &x) {
        const QByteArray type = onlineFields(identifierRest(x.request, "?CERT"), "/").value(0);
        const QByteArray bytes = QByteArray::fromHex(x.state.values.value("cert " + type));
        x.sendFrame("?CERT" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() +
                    emulator::CR);
    }));
    table.add(EmulatorCommand::onIdentifier("@SCER", [](EmulatorExchange &x) {
        const QByteArray rest = identifierRest(x.request, "@SCER");
        const bool dated = rest.startsWith('X') && !x.request.params.isEmpty();
        x.state.values["scer"] = dated ? rest.mid(1) : rest;
        x.state.values["scer.date"] = dated ? x.request.params : QByteArray();
    }));
    table.add(EmulatorCommand::onFrame("", "@GKEY", [](EmulatorExchange &x) {
        x.sendFrame("@GKEY" +
                    x.state.values.value("gkey", QByteArray("PUB\0KEY\x18"
                                                            "AB",
                                                            10)) +
                    emulator::CR);
    }));
    table.add(EmulatorCommand::onFrame("0", "?gsKey", [](EmulatorExchange &x) {
        x.sendFrame("0$gsKey" + x.state.values.value("gskey", "2025-01-01\r2025-02-01\r2025-03-01\r"));
    }));

    table.add(EmulatorCommand::onIdentifier("@NA", [](EmulatorExchange &x) {
        const QByteArray rest = identifierRest(x.request, "@NA");
        if (x.request.params == "0")
            x.state.values["na.general"] = rest;
        else if (x.request.params == "1")
            x.state.values["na.server " + rest.left(rest.indexOf('/'))] = rest;
        else
            x.fail(4);
    }));
    table.add(EmulatorCommand::onIdentifier("?NA", [](EmulatorExchange &x) {
        auto &v = x.state.values;
        const QByteArray rest = identifierRest(x.request, "?NA");
        if (x.request.params == "0")
            x.sendFrame("0?NA" + v.value("na.answer", v.value("na.general", "1/0/0/") + "2/60/10/30/"));
        else if (x.request.params == "1") {
            const QByteArray id = rest.left(rest.indexOf('/'));
            x.sendFrame("1?NA" +
                        v.value("na.answer", v.value("na.server " + id, id + "/0/00:00:00:00:00:00\r")));
        } else
            x.fail(4);
    }));
    table.addFirst(EmulatorCommand::onFrame("", "?NAAK", [](EmulatorExchange &x) {
        x.sendFrame("@NAAK" + x.state.values.value("naak.key", onlineTestKey).toBase64() + emulator::CR);
    }));
    table.addFirst(EmulatorCommand::onIdentifier("@NASCP", [](EmulatorExchange &x) {
        auto &v = x.state.values;
        if (v.contains("nascp.refuse"))
            return x.fail(v.value("nascp.refuse").toInt());
        const QList<QByteArray> f = onlineFields(identifierRest(x.request, "@NASCP"), "\r\r\r");
        QByteArray password;
        if (!onlineDecrypt(QByteArray::fromBase64(f[1]), v.value("naak.key", onlineTestKey).left(32),
                           QByteArray::fromBase64(f[2]), password))
            return x.fail(4);
        while (password.endsWith('\0'))
            password.chop(1);
        v["nascp.password"] = password;
        v["nascp.pfx"] = QByteArray::fromBase64(f[0]);
    }));

    table.add(EmulatorCommand::onIdentifier("#FWUPD", [](EmulatorExchange &x) {
        x.state.values["fwupd.command"] = identifierRest(x.request, "#FWUPD");
    }));
    table.add(EmulatorCommand::onFrame("", "?FWUPD", [](EmulatorExchange &x) {
        x.sendFrame("?FWUPD" + x.state.values.value("fwupd", "0/-1/0/2025-01-02 03:04:05\r\r\r"));
    }));
    for (const char *name : {"#LOG", "@LOG"}) {
        const QByteArray id = name;
        table.add(EmulatorCommand::onIdentifier(id, [id](EmulatorExchange &x) {
            auto &v = x.state.values;
            const QByteArray rest = identifierRest(x.request, id);
            if (id == "@LOG")
                v["log.request"] = rest;
            if (rest.endsWith(id == "#LOG" ? "1/" : "\r0/"))
                v["log.next"] = "0";
            if (v.value("log.endless") == "1")
                return x.sendFrame(id + "line\r1/");
            if (v.value("log.endless") == "0")
                return x.sendFrame(id + "\r0/");
            const QList<QByteArray> lines = v.value("log.lines").split('\n');
            const int next = v.value("log.next", "0").toInt();
            v["log.next"] = QByteArray::number(next + 1);
            x.sendFrame(id + (next < lines.size() && !v.value("log.lines").isEmpty() ? lines[next] : "\r2/"));
        }));
    }
    for (const char *id : {"$DRep", "$DLOG"}) {
        table.add(EmulatorCommand::onFrame(QByteArray(id), [](EmulatorExchange &x) {
            if (x.state.values.contains("forced.refuse"))
                return x.fail(x.state.values.value("forced.refuse").toInt());
            x.state.values["forced"] += x.request.key() + ';';
        }));
    }
}
