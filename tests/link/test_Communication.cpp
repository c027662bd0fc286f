#include "Communication.Thread.h"
#include "Communication.h"
#include "Emulator.PtyHolder.h"

#include "LinkPeers.h"
#include "LinkTestSupport.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

#include <csignal>
#include <sys/resource.h>

using linktest::ESC_BS;
using namespace linkpeers;
using namespace std::chrono_literals;

namespace {

QByteArray frame(const QByteArray &data)
{
    return "\x1bP" + data + ESC_BS;
}

// Another thread can take the link's lock.
bool LockIsFree()
{
    bool taken = false;
    std::thread([&] {
        taken = PC1CriticalSection.try_lock();
        if (taken)
            PC1CriticalSection.unlock();
    }).join();
    return taken;
}

// Each test runs over TCP and over a pseudo-terminal, with a log in a temporary folder.
class LinkTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        if (QByteArray(GetParam()) == "tcp")
            FPeer = std::make_unique<TcpPeer>();
        else
            FPeer = std::make_unique<PtyPeer>();
        Logger = new TLogger(FDir.path() + QStringLiteral("/link.log"));
    }
    void TearDown() override
    {
        FLink.reset(); // closes the link before the peer goes
        FPeer.reset();
        delete Logger;
        Logger = nullptr;
    }
    TCommunication &Link(int Timeout = 1000, bool DecreaseLogSize = true)
    {
        FLink = std::make_unique<TCommunication>();
        FLink->SetConfigString(FPeer->ConfigString(Timeout, DecreaseLogSize));
        EXPECT_TRUE(FLink->Open());
        return *FLink;
    }
    QString LogText() const
    {
        return QStringDecoder(QStringDecoder::Utf16LE)(testsupport::readFile(Logger->GetFileName()));
    }

    QTemporaryDir FDir;
    std::unique_ptr<Peer> FPeer;
    std::unique_ptr<TCommunication> FLink;
};

} // namespace

TEST_P(LinkTest, WritesFramesAndReadsByCountAndByTerminator)
{
    FPeer->Serve([](int &fd) {
        if (readFrame(fd) == frame("#v"))
            sendAll(fd, "ab" + frame("#R1") + frame("#R2"));
        readFrame(fd); // until the link goes
    });
    TCommunication &link = Link();
    EXPECT_EQ(link.Kind(), FPeer->IsSerial() ? ckCOMPort : ckTCPIP);
    link.Write(frame("#v"));
    QByteArray got;
    ASSERT_TRUE(link.Read(got, 1));
    EXPECT_EQ(got, "a");
    ASSERT_TRUE(link.Read(got, 1));
    EXPECT_EQ(got, "b");
    ASSERT_TRUE(link.Read(got, {ESC_BS}));
    EXPECT_EQ(got, frame("#R1"));
    ASSERT_TRUE(link.Read(got, {ESC_BS}));
    EXPECT_EQ(got, frame("#R2"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("-> <ESC>P#v<ESC>\\ (6 bytes)\r\n")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("<- a\r\n")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("<- <ESC>P#R1<ESC>\\ (7 bytes)\r\n")));
}

// The time-out is a silence limit: an answer that keeps coming is never cut off.
TEST_P(LinkTest, ChunksHalfTheTimeOutApartDoNotTimeOut)
{
    FPeer->Serve([](int &fd) {
        readFrame(fd);
        for (const QByteArray &chunk :
             {QByteArray("\x1bP#R"), QByteArray("12;3"), QByteArray("4/"), ESC_BS}) {
            sendAll(fd, chunk);
            std::this_thread::sleep_for(500ms);
        }
        readFrame(fd);
    });
    TCommunication &link = Link(1000);
    link.Write(frame("#s"));
    QByteArray got;
    ASSERT_TRUE(link.Read(got, {ESC_BS}));
    EXPECT_EQ(got, frame("#R12;34/"));
}

TEST_P(LinkTest, SilenceFailsAfterTheTimeOutAndIsLogged)
{
    FPeer->Serve([](int &fd) { readFrame(fd); });
    TCommunication &link = Link(300);
    QByteArray got = "stale";
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(link.Read(got, 5));
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(got.isEmpty());
    EXPECT_FALSE(link.Read(got, {ESC_BS, "\r"}));
    const QString log = LogText();
    EXPECT_TRUE(
        log.contains(QStringLiteral("] <- Błąd: nie powiodło się odczytanie 5 b, w czasie 300 ms\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("] <- Błąd: nie powiodło się odczytanie danych kończących się "
                                            "\"<ESC>\\ lub <CR>\", w czasie 300 ms\r\n")));
}

// A dropped connection or a vanished port fails the waiting read at once instead of after its time-out.
TEST_P(LinkTest, LostDeviceFailsTheReadAtOnce)
{
    FPeer->Serve([](int &fd) {
        readFrame(fd);
        sendAll(fd, "\x1bP#R1;2");
        std::this_thread::sleep_for(200ms);
        closeFd(fd);
    });
    TCommunication &link = Link(60000);
    link.Write(frame("#v"));
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(link.Read(got, {ESC_BS}));
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_TRUE(link.IsLost());
    EXPECT_FALSE(link.IsOpen());
    // The next read does not wait either.
    timer.restart();
    EXPECT_FALSE(link.Read(got, {ESC_BS}));
    EXPECT_LT(timer.elapsed(), 20000);
    // What came before the loss is still there to be taken.
    EXPECT_TRUE(link.Read(got, 3));
    EXPECT_EQ(got, "\x1bP#");
    EXPECT_TRUE(LogText().contains(QStringLiteral("<- Błąd: utracono połączenie z ")));
    if (FPeer->IsSerial()) {
        try {
            link.Clear();
            ADD_FAILURE() << "Clear on a lost serial link must raise";
        } catch (const ELinkLost &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Utracono połączenie z drukarką. Konieczne jest ponowne jej wykrycie."));
        }
        EXPECT_THROW(link.ClearReadBuffer(), ELinkLost);
    } else {
        EXPECT_NO_THROW(link.Clear());
    }
}

TEST_P(LinkTest, LongReadsAreLoggedShortenedOnlyWithDecreaseLogSize)
{
    auto answer = [](int size) {
        QByteArray a(size, 'x');
        a[0] = 'F';
        a[99] = 'L';
        a[100] = 'M';
        a[size - 101] = 'm';
        a[size - 100] = 'l';
        a[size - 1] = 'E';
        return a;
    };
    for (bool decrease : {true, false}) {
        SCOPED_TRACE(decrease ? "DecreaseLogSize on" : "DecreaseLogSize off");
        TearDown();
        SetUp();
        FPeer->Serve([&](int &fd) {
            readFrame(fd);
            sendAll(fd, answer(1025) + answer(1024));
            readFrame(fd);
        });
        TCommunication &link = Link(1000, decrease);
        link.Write(frame("#g"));
        QByteArray got;
        ASSERT_TRUE(link.Read(got, 1025));
        EXPECT_EQ(got, answer(1025));
        ASSERT_TRUE(link.Read(got, 1024));
        const QString log = LogText();
        const QString shortened = QStringLiteral("<- F") + QString(98, 'x') +
                                  QStringLiteral("L < 825 not logged bytes > l") + QString(98, 'x') +
                                  QStringLiteral("E (1 025 bytes)\r\n");
        EXPECT_EQ(log.contains(shortened), decrease);
        EXPECT_EQ(log.contains(QStringLiteral("<- ") + QString::fromLatin1(answer(1025)) +
                               QStringLiteral(" (1 025 bytes)\r\n")),
                  !decrease);
        EXPECT_TRUE(log.contains(QStringLiteral("<- ") + QString::fromLatin1(answer(1024)) +
                                 QStringLiteral(" (1 024 bytes)\r\n")));
    }
}

TEST_P(LinkTest, SecretFieldsReachTheDeviceButNotTheLog)
{
    QByteArray received;
    std::atomic<bool> done{false};
    FPeer->Serve([&](int &fd) {
        received = readFrame(fd);
        done = true;
        readFrame(fd);
    });
    TCommunication &link = Link();
    const QByteArray packet = frame("1;haslo123/#p");
    link.Write(packet, {{4, 8}});
    for (int i = 0; i < 2000 && !done; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(received, packet);
    const QString log = LogText();
    EXPECT_FALSE(log.contains(QStringLiteral("haslo")));
    EXPECT_TRUE(log.contains(QStringLiteral("-> <ESC>P1;********/#p<ESC>\\ (17 bytes)")));
}

// A received-bytes masker changes what the log shows, in every line form, and nothing the caller gets.
TEST_P(LinkTest, ReceivedMaskerHidesBytesFromTheLogOnly)
{
    const QByteArray longAnswer = "sekret" + QByteArray(1013, 'x') + "sekret";
    FPeer->Serve([&](int &fd) {
        readFrame(fd);
        sendAll(fd, frame("75\rsekret\r") + longAnswer + "sekret!");
        readFrame(fd);
    });
    TCommunication &link = Link(1000, true);
    const TReceivedMasker hide = [](QByteArray bytes) { return bytes.replace("sekret", "*"); };
    QByteArray got;
    {
        TReceivedMaskGuard masking(&link, hide);
        link.Write(frame("#p"));
        ASSERT_TRUE(link.Read(got, {ESC_BS}));
        EXPECT_EQ(got, frame("75\rsekret\r"));
        ASSERT_TRUE(link.Read(got, 1025));
        EXPECT_EQ(got, longAnswer);
        // The rest has no terminator: the read times out and leaves it waiting.
        EXPECT_FALSE(link.Read(got, {"\n"}));
        {
            TReceivedMaskGuard other(&link, [](const QByteArray &) { return QByteArray("?"); });
            EXPECT_EQ(link.ReceivedMasker()("sekret"), "?");
        }
        ASSERT_TRUE(link.ReceivedMasker());
        EXPECT_EQ(link.ReceivedMasker()("sekret"), "*");
        link.RemoveAllWaitingData();
    }
    EXPECT_FALSE(link.ReceivedMasker());

    const QString log = LogText();
    EXPECT_FALSE(log.contains(QStringLiteral("sekret"))) << log.toStdString();
    // Counts and the choice of the shortened form follow the bytes received.
    EXPECT_TRUE(log.contains(QStringLiteral("<- <ESC>P75<CR>*<CR><ESC>\\ (14 bytes)\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("<- *") + QString(99, 'x') +
                             QStringLiteral(" < 825 not logged bytes > ") + QString(99, 'x') +
                             QStringLiteral("* (1 025 bytes)\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("] <- Błąd: nie powiodło się odczytanie danych kończących się "
                                            "\"<LF>\", w czasie 1000 ms\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("<- *! (7 bytes)\r\n")));
}

// A write while closed stays queued and is dropped by the next open; the receiver hears of every chunk.
TEST_P(LinkTest, OpenDropsWhatWasQueuedWhileClosed)
{
    // Shared with the peer's thread, which still runs when the test body returns; `done` hands `received`
    // over (the answer comes only after it is set).
    struct Shared {
        QByteArray received;
        std::atomic<bool> done{false};
    };
    const auto shared = std::make_shared<Shared>();
    FPeer->Serve([shared](int &fd) {
        shared->received = readFrame(fd);
        shared->done = true;
        sendAll(fd, frame("#R"));
        readFrame(fd);
    });
    struct Receiver : QObject {
        int events = 0;
        bool event(QEvent *e) override
        {
            return e->type() == CommunicationDataEventType ? ++events, true : false;
        }
    } receiver;
    FLink = std::make_unique<TCommunication>(&receiver);
    FLink->SetConfigString(FPeer->ConfigString(5000, true));
    FLink->Write(frame("old"));
    ASSERT_TRUE(FLink->Open());
    FLink->Write(frame("new"));
    QByteArray got;
    ASSERT_TRUE(FLink->Read(got, {ESC_BS}));
    ASSERT_TRUE(shared->done);
    EXPECT_EQ(shared->received, frame("new"));
    // The event is posted just after the chunk is appended, so it may still be on its way.
    for (int i = 0; i < 2000 && receiver.events == 0; ++i) {
        QCoreApplication::sendPostedEvents(&receiver);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(receiver.events, 1);
}

// Between reads the I/O thread takes what arrives; during a read the reader takes it from the port itself.
// Bytes that arrive across those hand-overs keep their order, and what comes between reads is taken and
// announced to the receiver without anyone reading.
TEST_P(LinkTest, BytesKeepTheirOrderWhoeverTakesThemAndChunksBetweenReadsAreTaken)
{
    constexpr int Total = 20000;
    QByteArray stream;
    for (int i = 0; i < Total; ++i)
        stream += char('a' + i % 23);
    FPeer->Serve([stream](int &fd) {
        readFrame(fd);
        for (qsizetype at = 0; at < stream.size();) {
            const QByteArray chunk = stream.mid(at, 1 + at % 7);
            sendAll(fd, chunk);
            at += chunk.size();
            if (at % 97 < 7)
                std::this_thread::sleep_for(200us);
        }
        readFrame(fd);
        std::this_thread::sleep_for(100ms);
        sendAll(fd, frame("#late"));
        readFrame(fd); // until the link goes
    });
    struct Receiver : QObject {
        int events = 0;
        bool event(QEvent *e) override
        {
            return e->type() == CommunicationDataEventType ? ++events, true : false;
        }
    } receiver;
    FLink = std::make_unique<TCommunication>(&receiver);
    FLink->SetConfigString(FPeer->ConfigString(5000, true));
    ASSERT_TRUE(FLink->Open());
    TCommunication &link = *FLink;
    link.Write(frame("go"));
    QByteArray all, got;
    while (all.size() < Total) {
        if (!link.Read(got, int(std::min<qsizetype>(1 + all.size() % 13, Total - all.size()))))
            break;
        all += got;
        if (all.size() % 5 == 0)
            std::this_thread::sleep_for(50us); // the I/O thread's turn
    }
    ASSERT_EQ(all.size(), Total);
    EXPECT_EQ(all, stream);

    QCoreApplication::sendPostedEvents(&receiver);
    const int before = receiver.events;
    link.Write(frame("more"));
    for (int i = 0; i < 2000 && receiver.events == before; ++i) {
        std::this_thread::sleep_for(5ms);
        QCoreApplication::sendPostedEvents(&receiver);
    }
    EXPECT_GT(receiver.events, before);
    // Already in the read buffer: a read that may not wait finds it.
    link.ReplaceTimeout(0);
    ASSERT_TRUE(link.Read(got, {ESC_BS}));
    EXPECT_EQ(got, frame("#late"));
}

// A unit larger than the port takes at once goes out whole and before the next one, and Write does not wait
// until the device has read it.
TEST_P(LinkTest, ALargeUnitGoesOutWholeAndInOrderWithoutWaitingForTheDevice)
{
    const QByteArray big = frame(QByteArray(2 << 20, 'x'));
    const QByteArray next = frame("next");
    struct Shared {
        QByteArray received;
        std::atomic<bool> written{false};
        std::atomic<bool> waitedOut{false};
        std::atomic<bool> done{false};
    };
    const auto shared = std::make_shared<Shared>();
    FPeer->Serve([shared, size = big.size() + next.size()](int &fd) {
        // Nothing is read until both writes have returned (or long after).
        for (int i = 0; i < 2000 && !shared->written; ++i)
            std::this_thread::sleep_for(10ms);
        shared->waitedOut = !shared->written;
        shared->received = readFrame(fd, 20000, size);
        shared->done = true;
        sendAll(fd, frame("#R"));
        readFrame(fd);
    });
    TCommunication &link = Link(30000);
    link.Write(big);
    link.Write(next);
    shared->written = true;
    QByteArray got;
    ASSERT_TRUE(link.Read(got, {ESC_BS}));
    EXPECT_EQ(got, frame("#R"));
    ASSERT_TRUE(shared->done);
    EXPECT_FALSE(shared->waitedOut) << "Write waited for the device to read";
    EXPECT_TRUE(shared->received == big + next) << shared->received.size() << " bytes";
}

// Bytes a device sends after its answer, while the owner goes on exchanging, are there for the next clearing
// to discard, as when the thread had taken them at once; and the log's lines are in the file in order, each
// once it is logged (a request's too, which no read follows).
TEST_P(LinkTest, StrayBytesAfterAnAnswerAreClearedAndEveryLogLineReachesTheFile)
{
    // A serial line's clearing purges what its driver holds; a pseudo-terminal hands bytes on to its line at
    // a pace of its own, so the stray bytes go over TCP only, where they are in the socket once sent.
    const bool stray = QByteArray(GetParam()) == "tcp";
    const auto strayOut = std::make_shared<std::atomic<bool>>(false);
    FPeer->Serve([strayOut, stray](int &fd) {
        readFrame(fd);
        sendAll(fd, frame("#a"));
        std::this_thread::sleep_for(2ms);
        if (stray)
            sendAll(fd, "XYZ");
        *strayOut = true;
        readFrame(fd);
        sendAll(fd, frame("#b"));
        readFrame(fd);
        readFrame(fd); // until the link goes
    });
    TCommunication &link = Link(5000);
    link.Write(frame("A"));
    QByteArray got;
    ASSERT_TRUE(link.Read(got, {ESC_BS}));
    EXPECT_EQ(got, frame("#a"));
    for (int i = 0; i < 4000 && !*strayOut; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(*strayOut);
    link.ClearReadBuffer();
    link.Write(frame("B"));
    ASSERT_TRUE(link.Read(got, {ESC_BS}));
    EXPECT_EQ(got, frame("#b")) << "the stray bytes outlived the clearing";

    link.Write(frame("C")); // no answer is read
    const QString last = QStringLiteral("] -> <ESC>PC<ESC>\\ (5 bytes)\r\n");
    const QString log = LogText();
    EXPECT_TRUE(log.endsWith(last)) << qPrintable(log);
    const QStringList lines = log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5);
    const QStringList tail = lines.mid(lines.size() - 5);
    const QStringList expected = {
        QStringLiteral("-> <ESC>PA<ESC>\\ (5 bytes)"), QStringLiteral("<- <ESC>P#a<ESC>\\ (6 bytes)"),
        QStringLiteral("-> <ESC>PB<ESC>\\ (5 bytes)"), QStringLiteral("<- <ESC>P#b<ESC>\\ (6 bytes)"),
        QStringLiteral("-> <ESC>PC<ESC>\\ (5 bytes)")};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(tail[i].endsWith(QStringLiteral("] ") + expected[i])) << qPrintable(tail[i]);
}

// The I/O thread of a closed link waits for the next open, which starts afresh over it: what the last open
// left (a write's pending check, a lost connection) reaches nothing of the next, also when the parked
// thread ends by itself just as the link is opened again; each open and close is logged as before.
TEST_P(LinkTest, OpensAgainAfreshOverTheParkedThread)
{
    FPeer->Serve([](int &fd) {
        for (;;) {
            const QByteArray got = readFrame(fd);
            if (got.isEmpty())
                return;
            // Frames written close together (the quiet one before a close and the next after the open, on a
            // busy machine) may come in one read: each is answered on its own.
            for (qsizetype at = 0; at < got.size();) {
                const qsizetype end = got.indexOf(ESC_BS, at) + ESC_BS.size();
                const QByteArray request = got.mid(at, end - at);
                at = end;
                if (request == frame("drop")) {
                    closeFd(fd);
                    return;
                }
                if (request != frame("quiet"))
                    sendAll(fd, frame("R" + request.mid(2, request.size() - 4)));
            }
        }
    });
    const auto exchange = [](TCommunication &l, const QByteArray &data) {
        l.Write(frame(data));
        QByteArray got;
        return l.Read(got, {ESC_BS}) ? got : QByteArray("no answer");
    };
    TCommunication &link = Link(5000);
    int opens = 1;
    EXPECT_EQ(exchange(link, "a"), frame("Ra"));
    link.Write(frame("quiet")); // the write's check is still pending at the close
    link.Close();
    ASSERT_TRUE(link.Open());
    ++opens;
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(exchange(link, "b"), frame("Rb"));
    if (!FPeer->IsSerial()) {
        EXPECT_EQ(exchange(link, "drop"), "no answer");
        EXPECT_TRUE(link.IsLost());
        link.Close();
        ASSERT_TRUE(link.Open());
        ++opens;
        EXPECT_FALSE(link.IsLost());
        EXPECT_EQ(exchange(link, "c"), frame("Rc"));
    }
    // Parked threads that end at once or a moment later, opened again before, while and after they end.
    struct TRestore {
        ~TRestore() { TCommunicationThread::SetParkedFor(10000); }
    } restore;
    for (int i = 0; i < 30; ++i) {
        TCommunicationThread::SetParkedFor(i % 3);
        link.Close();
        std::this_thread::sleep_for(std::chrono::microseconds(500 * (i % 5)));
        ASSERT_TRUE(link.Open());
        ++opens;
        const QByteArray data = "n" + QByteArray::number(i);
        ASSERT_EQ(exchange(link, data), frame("R" + data));
    }
    link.Close();
    const QString log = LogText();
    const QString opened = FPeer->IsSerial() ? QStringLiteral("Port szeregowy został otwarty")
                                             : QStringLiteral("Nawiązano połączenie z portem");
    const QString closed = FPeer->IsSerial() ? QStringLiteral("został zamknięty")
                                             : QStringLiteral("Zakończono połączenie z portem");
    EXPECT_EQ(log.count(opened), opens);
    EXPECT_EQ(log.count(closed), opens);
}

INSTANTIATE_TEST_SUITE_P(Transports, LinkTest, ::testing::Values("tcp", "pty"),
                         [](const auto &info) { return std::string(info.param); });

TEST(Link, OpenFailuresRaiseTheirExceptions)
{
    TCommunication link;
    link.SetConfigString(QStringLiteral("PortName=/dev/halvor-no-such-port;"));
    try {
        link.Open();
        ADD_FAILURE() << "no exception";
    } catch (const ECanNotOpenCOMPort &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Nie powiodło sie otwarcie portu szeregowego /dev/halvor-no-such-port."));
    }
    int closedPort;
    {
        TcpPeer gone;
        closedPort = gone.Port();
    }
    link.SetConfigString(
        QStringLiteral("PortName=TCP/IP;Host=127.0.0.1;Port=%1;ConnectionTimeout=5000;").arg(closedPort));
    EXPECT_THROW(link.Open(), ETCPIPConnectError);
    link.SetConfigString(QStringLiteral("PortName=TCP/IP;Host=127.0.0.1;Port=65536;"));
    EXPECT_THROW(link.Open(), ERangeError);
    EXPECT_EQ(link.Kind(), ckUnknown);
    EXPECT_FALSE(link.IsOpen());
}

// A port another program holds is refused with the one message that names the port; the link log says why,
// with the holder of the port's lock file. A port that does not exist is logged with the port's own reason.
TEST(Link, ARefusedOpenKeepsItsMessageAndTheLogNamesTheLockHolder)
{
    QTemporaryDir dir;
    Logger = new TLogger(dir.path() + QStringLiteral("/link.log"));
    DeviceEmulator emu(linktest::ptyOnly());
    EmulatorPtyHolder holder(emu.ptyPath());
    ASSERT_TRUE(holder.holding());
    TCommunication link;
    link.SetConfigString(QStringLiteral("PortName=%1;CreateLog=1;").arg(emu.ptyPath()));
    try {
        link.Open();
        ADD_FAILURE() << "no exception";
    } catch (const ECanNotOpenCOMPort &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Nie powiodło sie otwarcie portu szeregowego %1.").arg(emu.ptyPath()));
        EXPECT_TRUE(e.Refused());
    }
    link.SetConfigString(QStringLiteral("PortName=/dev/halvor-no-such-port;CreateLog=1;"));
    EXPECT_THROW(link.Open(), ECanNotOpenCOMPort);
    const QString log = QStringDecoder(QStringDecoder::Utf16LE)(testsupport::readFile(Logger->GetFileName()));
    delete Logger;
    Logger = nullptr;
    const QString refused =
        QStringLiteral("Błąd: nie powiodło się otwarcie portu szeregowego %1 (").arg(emu.ptyPath());
    ASSERT_TRUE(log.contains(refused)) << log.toStdString();
    const QString line = log.mid(log.indexOf(refused)).section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_TRUE(line.contains(QStringLiteral("plik blokady %1 należy do procesu %2 (")
                                  .arg(SerialPortLockFilePath(emu.ptyPath()))
                                  .arg(QCoreApplication::applicationPid())))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(", działa)"))) << line.toStdString();
    const QString missingLine = QStringLiteral("otwarcie portu szeregowego /dev/halvor-no-such-port (");
    ASSERT_TRUE(log.contains(missingLine)) << log.toStdString();
    const QString missing = log.mid(log.indexOf(missingLine)).section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_FALSE(missing.contains(QStringLiteral("plik blokady"))) << missing.toStdString();
}

TEST(Link, ReplaceTimeoutKeepsOneLevel)
{
    TCommunication link;
    link.SetTimeout(3000);
    link.ReplaceTimeout(1000);
    link.ReplaceTimeout(500);
    EXPECT_EQ(link.Timeout(), 500);
    link.RestoreTimeout();
    EXPECT_EQ(link.Timeout(), 1000);
}

TEST(LinkLending, NestedTakesShareOneOpenLinkAndOnlyTheOutermostCloses)
{
    TcpPeer peer;
    peer.Serve([](int &fd) { readFrame(fd, 60000); });
    const QString cs = peer.ConfigString(1000, true);

    {
        TCommunicationGuard outer(cs);
        EXPECT_TRUE(outer->IsOpen());
        {
            TCommunicationGuard nested(cs);
            EXPECT_EQ(nested.Communication(), outer.Communication());
            TCommunicationGuard lent; // no string: lent as it is
            EXPECT_TRUE(lent->IsOpen());
        }
        EXPECT_TRUE(outer->IsOpen());
        // A step that closed the link in between gets it opened again by its nested take.
        outer->Close();
        TCommunicationGuard reopened(cs);
        EXPECT_TRUE(reopened->IsOpen());
    }
    EXPECT_FALSE(PC1Communication->IsOpen());
    for (int i = 0; i < 400 && peer.Connections() < 2; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(peer.Connections(), 2);

    // Other threads could take the lock only after the outermost give-back.
    TCommunication *link = nullptr;
    EnterCommunication(QString(), link);
    EXPECT_EQ(link, PC1Communication);
    bool taken = true;
    std::thread([&] { taken = PC1CriticalSection.try_lock(); }).join();
    EXPECT_FALSE(taken);
    LeaveCommunication();
    EXPECT_TRUE(LockIsFree());
}

TEST(LinkLending, AFailedOpenGivesTheLockBack)
{
    EXPECT_THROW(EnterCommunication(QStringLiteral("PortName=/dev/halvor-no-such-port;")),
                 ECanNotOpenCOMPort);
    EXPECT_TRUE(LockIsFree());
    // And the depth count is right: one take and give-back closes again.
    {
        TCommunicationGuard guard;
    }
    EXPECT_FALSE(PC1Communication->IsOpen());
}

namespace {

// While it lives, no file of the process can grow past the log file's present size, so every further log
// line fails as it does on a full disk or a removed stick (SIGXFSZ is ignored, the write reports EFBIG).
class TFullLog {
public:
    explicit TFullLog(const QString &FileName)
    {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limit = FOld;
        limit.rlim_cur = rlim_t(QFileInfo(FileName).size());
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFullLog()
    {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFullLog(const TFullLog &) = delete;
    TFullLog &operator=(const TFullLog &) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = SIG_DFL;
};

class FullLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPeer.Serve([](int &fd) { readFrame(fd, 60000); });
        Logger = new TLogger(FDir.path() + QStringLiteral("/full.log"));
    }
    void TearDown() override
    {
        FFull.reset();
        delete Logger;
        Logger = nullptr;
    }
    QString LogText() const
    {
        return QStringDecoder(QStringDecoder::Utf16LE)(testsupport::readFile(Logger->GetFileName()));
    }
    void FillLog()
    {
        FFull.emplace(Logger->GetFileName());
        ASSERT_THROW(Log(QStringLiteral("probe")), EWriteError) << "the log is not full";
    }

    QTemporaryDir FDir;
    TcpPeer FPeer;
    std::optional<TFullLog> FFull;
};

} // namespace

TEST_F(FullLogTest, TheGiveBackClosesAndUnlocksAndTheFailureComesOnceWithTheNextTake)
{
    const QString cs = FPeer.ConfigString(1000, true);
    {
        TCommunicationGuard guard(cs);
        ASSERT_TRUE(guard->IsOpen());
        FillLog();
        // The guard's destructor gives the link back here; an exception out of it would end the process.
    }
    EXPECT_FALSE(PC1Communication->IsOpen());
    EXPECT_TRUE(LockIsFree());
    EXPECT_FALSE(LogText().contains(QStringLiteral("Zakończono połączenie")));

    // The same through the free routine.
    FFull.reset();
    TCommunication *link = nullptr;
    EXPECT_THROW(EnterCommunication(cs, link), EWriteError) << "the lost close line is reported";
    EXPECT_TRUE(LockIsFree());
    EnterCommunication(cs, link);
    ASSERT_TRUE(link->IsOpen());
    FillLog();
    EXPECT_NO_THROW(LeaveCommunication());
    EXPECT_FALSE(PC1Communication->IsOpen());
    EXPECT_TRUE(LockIsFree());

    // Reported once: the next take after that one works.
    FFull.reset();
    EXPECT_THROW(TCommunicationGuard{cs}, EWriteError);
    {
        TCommunicationGuard guard(cs);
        EXPECT_TRUE(guard->IsOpen());
    }
    EXPECT_TRUE(LogText().contains(QStringLiteral("Zakończono połączenie")));
}

TEST_F(FullLogTest, AnOpenWhoseLineCannotBeLoggedLeavesNothingOpen)
{
    const QString cs = FPeer.ConfigString(1000, true);
    FillLog();
    EXPECT_THROW(EnterCommunication(cs), EWriteError);
    EXPECT_FALSE(PC1Communication->IsOpen());
    EXPECT_TRUE(LockIsFree());
    FFull.reset();
    // The failure was reported by the take itself; nothing is left pending.
    TCommunicationGuard guard(cs);
    EXPECT_TRUE(guard->IsOpen());
}

TEST_F(FullLogTest, ClosingAndDestroyingAPrivateLinkNeverRaise)
{
    auto link = std::make_unique<TCommunication>();
    link->SetConfigString(FPeer.ConfigString(1000, true));
    ASSERT_TRUE(link->Open());
    FillLog();
    EXPECT_TRUE(link->Close());
    EXPECT_FALSE(link->IsOpen());
    FFull.reset();
    EXPECT_THROW(link->RaisePendingLogError(), EWriteError);
    EXPECT_NO_THROW(link->RaisePendingLogError());

    ASSERT_TRUE(link->Open());
    FillLog();
    link.reset(); // the destructor closes the device; the lost line must not end the process
    EXPECT_FALSE(LogText().contains(QStringLiteral("Zakończono połączenie")));
}

TEST(SerialPortList, SortsComNamesFirstAndOthersByTrailingNumber)
{
    struct Case {
        const char *name;
        QStringList listed;
        QStringList sorted;
    };
    const Case cases[] = {
        {"COM names", {"COM10", "COM3", "CNCA0", "COM1"}, {"COM1", "COM3", "COM10", "CNCA0"}},
        {"Linux names",
         {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB1", "/dev/ttyACM0", "/dev/serial/by-id/x"},
         {"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB1", "/dev/serial/by-id/x"}},
        {"out of range and unnumbered keep their order",
         {"b", "COM257", "/dev/ttyUSB300", "a", "COM256", "COM0"},
         {"COM256", "COM0", "b", "COM257", "/dev/ttyUSB300", "a"}},
        {"duplicate COM names", {"COM2", "COM2", "COM1"}, {"COM1", "COM2", "COM2"}},
        {"empty", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SortSerialPorts(c.listed), c.sorted);
    }
}
