/*
 * Blocking clients that let a test talk to the emulator over TCP or a pty without running an event
 * loop of its own. Input is taken in only while a call waits for it, and lands in the client's
 * buffer. The reading methods cut their result from the front of that buffer, so bytes past a
 * terminator stay for the next call. A wait that runs out yields what has come so far, not an
 * error.
 */
#pragma once

// Plain clients of the emulator for its own tests: a TCP socket and a pty descriptor, nothing of the
// programs' link code.
#include "Emulator.Protocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QString>
#include <QTcpSocket>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// One chunk as the client received it, with the time since the client was made.
struct ReceivedChunk {
    QByteArray bytes;
    qint64 atMs = 0;
};

class TcpClient {
public:
    explicit TcpClient(quint16 port)
    {
        m_clock.start();
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_connected = m_socket.waitForConnected(10000);
        if (m_connected)
            m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
    bool connected() const { return m_connected; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        // write() may only queue the bytes, so this loop pushes them out. The limit applies to one
        // wait, not to the whole send.
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(10000)) {
        }
    }

    // Everything up to and including `terminator`, or what came until `timeoutMs` of silence.
    QByteArray readUntil(const QByteArray &terminator, int timeoutMs = 10000)
    {
        while (!m_buffer.contains(terminator)) {
            if (!waitForChunk(timeoutMs))
                break;
        }
        const qsizetype end = m_buffer.indexOf(terminator);
        // With "AB;C" buffered and ";" as terminator, end is 2 and n is 3, so "C" stays. Without a
        // match the whole buffer goes out.
        const qsizetype n = end < 0 ? m_buffer.size() : end + terminator.size();
        const QByteArray out = m_buffer.left(n);
        m_buffer.remove(0, n);
        return out;
    }

    QByteArray read(qsizetype count, int timeoutMs = 10000)
    {
        while (m_buffer.size() < count && waitForChunk(timeoutMs)) {
        }
        const QByteArray out = m_buffer.left(count);
        m_buffer.remove(0, out.size());
        return out;
    }

    // Whatever arrives within `ms` (used only after the emulator reports that its answer has left).
    QByteArray drain(int ms = 50)
    {
        // The wait starts anew after a chunk, so this ends after `ms` of quiet and can last longer
        // in total.
        while (waitForChunk(ms)) {
        }
        const QByteArray out = m_buffer;
        m_buffer.clear();
        return out;
    }

    bool waitForDisconnect(int timeoutMs = 10000)
    {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            // Short waits let the state be checked often, and bytes that came before the close
            // stay readable through buffered().
            if (m_socket.waitForReadyRead(100))
                collect();
            if (m_socket.state() == QAbstractSocket::UnconnectedState)
                return true;
        }
        return false;
    }

    const QList<ReceivedChunk> &chunks() const { return m_chunks; }
    QByteArray buffered() const { return m_buffer; }

private:
    bool waitForChunk(int timeoutMs)
    {
        // Bytes already in the socket are checked first, because waitForReadyRead() waits for new
        // ones.
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(timeoutMs))
            return false;
        collect();
        return true;
    }
    void collect()
    {
        const QByteArray bytes = m_socket.readAll();
        if (bytes.isEmpty())
            return;
        // A chunk is what one readAll() found, stamped when collected, so pieces sent close
        // together may share an entry.
        m_chunks.append({bytes, m_clock.elapsed()});
        m_buffer += bytes;
    }

    QTcpSocket m_socket;
    QElapsedTimer m_clock;
    QByteArray m_buffer;
    // Keeps chunks even after the readers have removed their bytes from m_buffer.
    QList<ReceivedChunk> m_chunks;
    bool m_connected = false;
};

// The program's side of the emulator's pty, opened raw at a chosen speed.
class PtyClient {
public:
    PtyClient(const QString &path, speed_t speed)
    {
        // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK
        // makes a read without data fail with EAGAIN instead of hanging.
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return;
        termios t{};
        tcgetattr(m_fd, &t);
        // Raw mode turns off echo, line editing and CR/LF translation, which would alter the
        // protocol's bytes.
        cfmakeraw(&t);
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        tcsetattr(m_fd, TCSANOW, &t);
    }
    ~PtyClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    PtyClient(const PtyClient &) = delete;
    PtyClient &operator=(const PtyClient &) = delete;

    bool isOpen() const { return m_fd >= 0; }

    void send(const QByteArray &bytes)
    {
        [[maybe_unused]] ssize_t n = ::write(m_fd, bytes.constData(), bytes.size());
    }

    QByteArray readUntil(const QByteArray &terminator, int timeoutMs = 10000)
    {
        while (!m_buffer.contains(terminator) && waitForBytes(timeoutMs)) {
        }
        const qsizetype end = m_buffer.indexOf(terminator);
        const qsizetype n = end < 0 ? m_buffer.size() : end + terminator.size();
        const QByteArray out = m_buffer.left(n);
        m_buffer.remove(0, n);
        return out;
    }

    QByteArray drain(int ms = 50)
    {
        while (waitForBytes(ms)) {
        }
        const QByteArray out = m_buffer;
        m_buffer.clear();
        return out;
    }

    // True when the other side has gone (the emulator closed its pty).
    bool hungUp(int timeoutMs = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            // A hang-up counts only once no input is pending, so the start of a cut answer is
            // still read into m_buffer.
            if (!(p.revents & POLLIN) && (p.revents & (POLLHUP | POLLERR)))
                return true;
            char buffer[256];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                m_buffer.append(buffer, n);
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
        }
        return false;
    }
    QByteArray buffered() const { return m_buffer; }

private:
    bool waitForBytes(int timeoutMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        // A hang-up without input returns false at once, which ends the loops in readUntil() and
        // drain() early.
        if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN))
            return false;
        char buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_buffer.append(buffer, n);
        return true;
    }

    int m_fd = -1;
    QByteArray m_buffer;
};

// Passing false leaves out the check characters, for frames that carry none.
inline QByteArray framed(const QByteArray &data, bool withCheck = true)
{
    return emulator::frame(data, withCheck);
}
