#pragma once

// For the tests of Halvor2 on a real X display (Xvfb with openbox, started by scripts/test.sh): keys and the
// mouse go through the X server by xdotool, screenshots are of the whole screen. Main() picks the display
// of --screen=small (HALVOR_GUI_DISPLAY_SMALL) or --screen=large (HALVOR_GUI_DISPLAY_LARGE) before the
// application object exists and runs offscreen, skipping the real-display checks, where none answers.
// MainOnAccessibilityBus() runs Main() inside a session bus of its own, so that AccessibleControls() can read
// the window's controls as a screen reader finds them over AT-SPI.

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace realdisplay {

inline bool GRealDisplay = false;
inline QString GScreen = QStringLiteral("small");

// Whether an X server listens on the local socket of a display name such as ":99".
inline bool DisplayAnswers(const QByteArray &display)
{
    if (!display.startsWith(':'))
        return false;
    const QByteArray number = display.mid(1).split('.').value(0);
    const QByteArray path = "/tmp/.X11-unix/X" + number;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof(address.sun_path)) {
        ::close(fd);
        return false;
    }
    memcpy(address.sun_path, path.constData(), path.size());
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

// Waits, processing events, until the condition holds; false after the time-out.
inline bool WaitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Sends keys or mouse actions through the X server, as a person's keyboard and mouse do.
inline void Xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(10000)) << "xdotool did not finish";
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

inline void Key(const QString &key)
{
    Xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), key});
}

// The whole screen, saved for a person to look at.
inline QImage Shot(const QString &name)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QImage image = screen->grabWindow(0).toImage();
    const QString file = testsupport::outputDir(QStringLiteral("gui")) + QLatin1Char('/') + name + ".png";
    EXPECT_TRUE(image.save(file)) << file.toStdString();
    return image;
}

inline QString ScreenSize()
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

inline QString NameOf(QWidget *w)
{
    if (!w)
        return QStringLiteral("<none>");
    return w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName();
}

// A key through the X server, then the events it brought.
inline void PressAndWait(const QString &key)
{
    Key(key);
    QTest::qWait(60);
}

// The widget with the focus, or the control it is the focus proxy of.
inline QWidget *FocusedControl()
{
    QWidget *w = QApplication::focusWidget();
    while (w && w->parentWidget() && w->parentWidget()->focusProxy() == w)
        w = w->parentWidget();
    return w;
}

// A control is seen: it overlaps every parent on the screen (a scroll area has scrolled to it).
inline bool SeenOnScreen(QWidget *w)
{
    const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (!QRect(p->mapToGlobal(QPoint(0, 0)), p->size()).intersects(global))
            return false;
    return true;
}

// Chooses the display and the platform, then runs the tests.
inline int Main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--screen="))
            GScreen = QString::fromLatin1(QByteArray(argv[i]).mid(9));
    const QByteArray variable =
        GScreen == QLatin1String("large") ? "HALVOR_GUI_DISPLAY_LARGE" : "HALVOR_GUI_DISPLAY_SMALL";
    const QByteArray display = qgetenv(variable.constData());
    const bool xdotool = !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    GRealDisplay = !display.isEmpty() && DisplayAnswers(display) && xdotool;
    if (GRealDisplay) {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        fprintf(stderr, "Real display %s (%s screen)\n", display.constData(), qPrintable(GScreen));
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        fprintf(stderr,
                "No real display: %s %s; running offscreen, the real-display checks are skipped.\n"
                "(scripts/test.sh starts Xvfb and openbox for them.)\n",
                variable.constData(),
                display.isEmpty() ? "is not set"
                : !xdotool        ? "is set, but xdotool is missing"
                                  : "names a display that does not answer");
    }
    static QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // A steady caret: a focused edit looks the same in every screenshot.
    QApplication::setCursorFlashTime(0);
    return RUN_ALL_TESTS();
}

#ifdef HALVOR_ATSPI_SCRIPT
// (The programs that read the accessibility bus name the reader's path in HALVOR_ATSPI_SCRIPT.)

// A control that shows and takes the keyboard focus, as the AT-SPI bus tells it.
struct TAccessibleControl {
    QString Role, Name, Description;
};

// Whether AccessibleControls() can work: a session bus and Debian's Python with pyatspi.
inline bool AccessibilityBusUp()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
           !QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")}).isEmpty();
}

// The controls of this program's shown windows on the accessibility bus (tests/support/atspi_names.py);
// Ok is false, with the reader's error in Error, when it could not read them.
inline QList<TAccessibleControl> AccessibleControls(bool &Ok, QString &Error)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(HALVOR_ATSPI_SCRIPT), QString::number(QCoreApplication::applicationPid())});
    QElapsedTimer waited;
    waited.start();
    while (reader.state() != QProcess::NotRunning && waited.elapsed() < 60000)
        QTest::qWait(20);
    QList<TAccessibleControl> controls;
    Ok = reader.state() == QProcess::NotRunning && reader.exitCode() == 0;
    if (!Ok) {
        if (reader.state() != QProcess::NotRunning) {
            reader.kill();
            reader.waitForFinished();
        }
        Error = QString::fromUtf8(reader.readAllStandardError());
        return controls;
    }
    // Each line: role TAB name TAB description.
    for (const QString &line :
         QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        controls.append({f.value(0), f.value(1), f.value(2)});
    }
    return controls;
}
#endif

// Main() inside dbus-run-session: without a session bus the program runs itself again inside one, as a
// child it waits for, with a runtime folder of its own that it removes after (the accessibility bus keeps its
// socket there, and the program may run on both displays at once). Then the accessibility bus is started
// before the application object, which registers on it when it starts.
inline int MainOnAccessibilityBus(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        !qEnvironmentVariableIsSet("HALVOR_NO_DBUS") &&
        !QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty()) {
        qputenv("HALVOR_NO_DBUS", "1");
        char runtime[] = "/tmp/halvor-atspi-XXXXXX";
        const bool own = mkdtemp(runtime) != nullptr;
        if (own)
            qputenv("XDG_RUNTIME_DIR", runtime);
        std::vector<char *> args{const_cast<char *>("dbus-run-session"), const_cast<char *>("--")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            execvp("dbus-run-session", args.data());
            _exit(127);
        }
        int status = 1;
        if (child > 0)
            waitpid(child, &status, 0);
        if (own)
            QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
        return child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        !QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty())
        (void)std::system("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                          "org.a11y.Bus.GetAddress >/dev/null 2>&1");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return Main(argc, argv);
}

} // namespace realdisplay

#define REQUIRE_REAL_DISPLAY()                                                                               \
    if (!realdisplay::GRealDisplay)                                                                          \
    GTEST_SKIP() << "no real X display (scripts/test.sh starts Xvfb and openbox); this check needs one"

#define REQUIRE_SCREEN(name)                                                                                 \
    if (realdisplay::GScreen != QLatin1String(name))                                                         \
    GTEST_SKIP() << "runs on the " name " display only"
