// halvor_emulator: serves the device emulator so that a person can point Halvor2 or HalvorPL at it.
// Prints "TCP <address>:<port>" (127.0.0.1 unless --listen names another address) and, with --pty, "PTY
// <path>", with --pc2-pty "PC2 <path>"; ends on SIGINT, SIGTERM or end of standard input.
#include "DeviceEmulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

// Returns 2 for a bad port number, 1 when a requested channel or the signalfd cannot be opened,
// and otherwise the event loop's result. The order matters: block the signals, start the emulator,
// set its state, prepare the signalfd, and only then print where it can be reached.
int main(int argc, char **argv)
{
    // SIGINT and SIGTERM stay blocked in every thread and are read from a signalfd by the event loop: no
    // handler runs, so the end does not hang on which thread the kernel picks or on a sanitizer that defers
    // handlers until that thread calls into it. Blocked before any thread starts, so that all inherit it.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("halvor_emulator"));

    QCommandLineParser cl;
    cl.setApplicationDescription(QStringLiteral("Device emulator on 127.0.0.1 and a pseudo-terminal."));
    cl.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Address to listen on (default 127.0.0.1; another one only "
                       "inside a network namespace of the caller's own)."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption noTcp(QStringLiteral("no-tcp"), QStringLiteral("Do not listen on TCP."));
    const QCommandLineOption pty(QStringLiteral("pty"), QStringLiteral("Serve a pseudo-terminal too."));
    const QCommandLineOption pc2Pty(QStringLiteral("pc2-pty"),
                                    QStringLiteral("Serve a second pseudo-terminal: the PC2 port."));
    const QCommandLineOption pc2Self(QStringLiteral("pc2-answers-on-pc2"),
                                     QStringLiteral("Answer what comes on the PC2 port there (default: on "
                                                    "the printer channel)."));
    const QCommandLineOption speed(QStringLiteral("speed"),
                                   QStringLiteral("Answer on the pty only at this speed (0: any)."),
                                   QStringLiteral("baud"), QStringLiteral("0"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Device name answered to #v."),
                                  QStringLiteral("text"));
    const QCommandLineOption version(QStringLiteral("device-version"),
                                     QStringLiteral("Firmware version answered to #v."),
                                     QStringLiteral("text"));
    const QCommandLineOption channel(QStringLiteral("channel"),
                                     QStringLiteral("Channel answered to 50$i (PC1 or PC2)."),
                                     QStringLiteral("text"));
    const QCommandLineOption fiscal(QStringLiteral("fiscal"),
                                    QStringLiteral("The device is in fiscal mode."));
    cl.addOptions({port, listen, noTcp, pty, pc2Pty, pc2Self, speed, name, version, channel, fiscal});
    // process() ends the program itself for --help and for options it does not know, so the code
    // below sees a command line that parsed.
    cl.process(app);

    bool ok = false;
    const uint portNumber = cl.value(port).toUInt(&ok);
    // The range is tested before the cast to quint16 further down, which would turn 70000 into
    // 4464. Text that is no unsigned number leaves `ok` false.
    if (!ok || portNumber > 65535) {
        std::fprintf(stderr, "halvor_emulator: bad port %s\n", qPrintable(cl.value(port)));
        return 2;
    }

    DeviceEmulator::Options options;
    options.tcp = !cl.isSet(noTcp);
    options.tcpPort = static_cast<quint16>(portNumber);
    options.listenAddress = cl.value(listen);
    options.pty = cl.isSet(pty);
    options.pc2Pty = cl.isSet(pc2Pty);
    DeviceEmulator emulator(options);
    // The constructor returns no result, so a channel that was asked for and did not open shows as
    // port 0 or an empty path. With --port 0 the emulator's own port is looked at, not the
    // requested number. Channels that were not asked for are not tested.
    if ((options.tcp && emulator.tcpPort() == 0) || (options.pty && emulator.ptyPath().isEmpty()) ||
        (options.pc2Pty && emulator.pc2PtyPath().isEmpty())) {
        std::fprintf(stderr, "halvor_emulator: cannot listen on %s:%u or open a pty\n",
                     qPrintable(options.listenAddress), portNumber);
        return 1;
    }
    // toInt() gives 0 for text that is no number, the same value as the option's default.
    emulator.setAnswerSpeed(cl.value(speed).toInt());
    // Done before the addresses are printed, so a program that waits for those lines meets the
    // configured device. The three texts are written only when given, which keeps the defaults of
    // EmulatorState; the two switches are written either way.
    emulator.withState([&](EmulatorState &s) {
        if (cl.isSet(name))
            s.deviceName = cl.value(name).toLatin1();
        if (cl.isSet(version))
            s.deviceVersion = cl.value(version).toLatin1();
        if (cl.isSet(channel))
            s.channel = cl.value(channel).toLatin1();
        s.fiscal = cl.isSet(fiscal);
        s.pc2AnswersOnItself = cl.isSet(pc2Self);
    });

    // Ready for the signals before anyone learns where to find us.
    const int signalFd = ::signalfd(-1, &endSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalFd < 0) {
        std::perror("halvor_emulator: signalfd");
        return 1;
    }
    // A signal that came after the mask was set is still pending and makes the descriptor readable
    // at once, so one sent during start-up also ends the program.
    QSocketNotifier signalNotifier(signalFd, QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&signalNotifier] {
        // The signal is not read from the descriptor, which therefore stays readable; without this
        // the notifier could fire again until the loop ends.
        signalNotifier.setEnabled(false);
        QCoreApplication::quit();
    });

    // The port printed is the one the emulator reports, since with --port 0 the requested number
    // says nothing about where it listens.
    if (options.tcp)
        std::printf("TCP %s:%u\n", qPrintable(options.listenAddress), unsigned(emulator.tcpPort()));
    if (options.pty)
        std::printf("PTY %s\n", qPrintable(emulator.ptyPath()));
    if (options.pc2Pty)
        std::printf("PC2 %s\n", qPrintable(emulator.pc2PtyPath()));
    // Standard output is fully buffered when it goes to a pipe; without the flush a program that
    // started this one could wait for the addresses until the end.
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[256];
        // What arrives is thrown away, but it has to be read, or the descriptor stays readable and
        // the notifier keeps firing.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // 0 is end of input and a negative result an error; both end the program. End of input
        // also leaves the descriptor readable, hence the notifier is switched off.
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });

    const int rc = app.exec();
    // The transcript goes to standard error, so standard output holds just the address lines. Each
    // entry gives the request's raw bytes in hex and its note; an ENQ starts with "05".
    for (const EmulatorTranscriptEntry &e : emulator.transcript())
        std::fprintf(stderr, "%s %s\n", e.request.raw.toHex(' ').constData(), e.note.constData());
    return rc;
}
