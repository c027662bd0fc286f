/*
 * Asks nmcli for the known wireless networks and parses one name from each line of its output. The
 * list is cleared before anything can fail, so each early return leaves it empty.
 */
#include "Communication.WiFiScanner.h"

#include <QProcess>
#include <QStandardPaths>

QStringList ParseTerseSSIDList(const QByteArray &Output)
{
    QList<QByteArray> lines = Output.split('\n');
    // The text ends with a line end, which leaves one empty piece after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList names;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        QByteArray name;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // The byte after a backslash is kept as it stands: "a\:b" gives "a:b". A backslash
            // that ends the line is kept itself.
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            name.append(line[i]);
        }
        names.append(QString::fromUtf8(name));
    }
    return names;
}

void GetAvailableWiFiList(QStringList &Strings, int TimeoutMs)
{
    Strings.clear();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("nmcli"));
    if (program.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, {QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("SSID"),
                            QStringLiteral("device"), QStringLiteral("wifi"), QStringLiteral("list"),
                            QStringLiteral("--rescan"), QStringLiteral("no")});
    if (!process.waitForStarted(TimeoutMs))
        return;
    // The limit applies to the start and to the run separately, so a call may take nearly twice
    // TimeoutMs, plus a second for the killed process to end.
    if (!process.waitForFinished(TimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return;
    Strings = ParseTerseSSIDList(process.readAllStandardOutput());
}
