// The line class over a real pseudo-terminal whose other end the test drives itself.
#include "link/serial_line.h"
#include "link/wait_abort.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// The far end of a line: the master of a pseudo-terminal, with its slave's path.
class FarEnd {
public:
    FarEnd() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(m_master);
        unlockpt(m_master);
        m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
        // Kept open so the line never hangs up between the tests' opens.
        m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    }
    ~FarEnd() {
        ::close(m_slave);
        ::close(m_master);
    }
    QString SlavePath() const { return m_slavePath; }
    void Send(const QByteArray& bytes) const {
        QCOMPARE(::write(m_master, bytes.data(), bytes.size()), bytes.size());
    }
    QByteArray Receive() const {
        QByteArray bytes(4096, '\0');
        fcntl(m_master, F_SETFL, O_NONBLOCK);
        const ssize_t count = ::read(m_master, bytes.data(), bytes.size());
        return bytes.left(count > 0 ? int(count) : 0);
    }
    // The input flags the line runs with, as its own end sees them.
    tcflag_t InputFlags() const {
        termios settings{};
        tcgetattr(m_slave, &settings);
        return settings.c_iflag;
    }
    void HangUp() {
        ::close(m_slave);
        ::close(m_master);
        m_slave = m_master = -1;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

PortTimeouts ReadTimeouts(int interval, int multiplier, int constant) {
    PortTimeouts timeouts;
    timeouts.readInterval = interval;
    timeouts.readMultiplier = multiplier;
    timeouts.readConstant = constant;
    return timeouts;
}

} // namespace

class SerialLineTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnlyTerminals();
    void secondOpenIsRefused();
    void waitingInputIsKeptForReadWaiting();
    void readEndsWhenAllBytesArrived();
    void readEndsAtIntervalAfterBytes();
    void readEndsAtTotalWhenSilent();
    void writesReachFarEnd();
    void hangUpFailsReadsAndWritesUntilClosed();
    void receiveErrorsAreMarkedAndDataKept();
    void opensOnlyTheDeviceRequired();
    void abortEndsWaitsAtOnce();
};

void SerialLineTest::opensOnlyTerminals() {
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("data");
    plain.close();
    SerialLine line;
    using Error = SerialLine::OpenError;
    QVERIFY(!line.Open(plain.fileName()));
    QCOMPARE(line.LastOpenError(), Error::NotTerminal);
    QVERIFY(!line.Open(dir.path()));
    QVERIFY(!line.Open(QStringLiteral("/dev/null")));
    QCOMPARE(line.LastOpenError(), Error::NotTerminal);
    QVERIFY(!line.Open(dir.filePath(QStringLiteral("missing"))));
    QCOMPARE(line.LastOpenError(), Error::NoDevice);
    QVERIFY(!line.IsOpen());
    QCOMPARE(plain.size(), 4); // untouched
    FarEnd far;
    QVERIFY(line.Open(far.SlavePath()));
    QCOMPARE(line.LastOpenError(), Error::None);
}

void SerialLineTest::secondOpenIsRefused() {
    FarEnd far;
    SerialLine first;
    SerialLine second;
    QVERIFY(first.Open(far.SlavePath()));
    QVERIFY(!second.Open(far.SlavePath()));
    // Told apart from a missing device, so a program can say who is in the way.
    QCOMPARE(second.LastOpenError(), SerialLine::OpenError::InUse);
    first.Close();
    QVERIFY(second.Open(far.SlavePath()));
}

void SerialLineTest::waitingInputIsKeptForReadWaiting() {
    FarEnd far;
    far.Send("stale");
    SerialLine line;
    QVERIFY(line.Open(far.SlavePath()));
    line.ApplyLineSettings();
    line.SetTimeouts(ReadTimeouts(20, 0, 100));
    char buffer[64];
    // What was there before the open is read off, not lost; after it nothing waits, and the look
    // does not wait for anything to come.
    long count = line.ReadWaiting(buffer, sizeof buffer, 20);
    QCOMPARE(QByteArray(buffer, int(count)), QByteArray("stale"));
    QCOMPARE(line.ReadWaiting(buffer, sizeof buffer, 20), 0L);
    far.Send("fresh");
    count = line.Read(buffer, sizeof buffer);
    QCOMPARE(QByteArray(buffer, int(count)), QByteArray("fresh"));
}

void SerialLineTest::readEndsWhenAllBytesArrived() {
    FarEnd far;
    SerialLine line;
    QVERIFY(line.Open(far.SlavePath()));
    line.ApplyLineSettings();
    line.SetTimeouts(ReadTimeouts(5000, 0, 10000));
    far.Send("0123456789");
    char buffer[4];
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(line.Read(buffer, 4), 4L);
    QCOMPARE(QByteArray(buffer, 4), QByteArray("0123"));
    QVERIFY(timer.elapsed() < 5000); // it did not wait for a time-out
    QCOMPARE(line.Read(buffer, 4), 4L);
    QCOMPARE(QByteArray(buffer, 4), QByteArray("4567"));
}

void SerialLineTest::readEndsAtIntervalAfterBytes() {
    FarEnd far;
    SerialLine line;
    QVERIFY(line.Open(far.SlavePath()));
    line.ApplyLineSettings();
    line.SetTimeouts(ReadTimeouts(50, 0, 10000));
    std::thread sender([&far] {
        far.Send("first");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        far.Send("second");
    });
    char buffer[64];
    const long count = line.Read(buffer, sizeof buffer);
    sender.join();
    // The pause after "first" was longer than the interval: the read ended there.
    QCOMPARE(QByteArray(buffer, int(count)), QByteArray("first"));
    QCOMPARE(QByteArray(buffer, int(line.Read(buffer, sizeof buffer))), QByteArray("second"));
}

void SerialLineTest::readEndsAtTotalWhenSilent() {
    FarEnd far;
    SerialLine line;
    QVERIFY(line.Open(far.SlavePath()));
    line.ApplyLineSettings();
    // Total: 1 x 64 + 36 = 100 ms; the interval never starts without a first byte.
    line.SetTimeouts(ReadTimeouts(10, 1, 36));
    char buffer[64];
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(line.Read(buffer, sizeof buffer), 0L);
    QVERIFY(timer.elapsed() >= 100);
}

void SerialLineTest::writesReachFarEnd() {
    FarEnd far;
    SerialLine line;
    QVERIFY(line.Open(far.SlavePath()));
    line.ApplyLineSettings();
    line.SetTimeouts(kCommandTimeouts);
    QCOMPARE(line.Write("0108000304FF0000", 16), 16L);
    QByteArray received;
    QTRY_VERIFY((received += far.Receive()) == "0108000304FF0000");
}

void SerialLineTest::hangUpFailsReadsAndWritesUntilClosed() {
    auto far = std::make_unique<FarEnd>();
    SerialLine line;
    QVERIFY(line.Open(far->SlavePath()));
    line.ApplyLineSettings();
    line.SetTimeouts(ReadTimeouts(10, 0, 200));
    far->HangUp();
    char buffer[16];
    QCOMPARE(line.Read(buffer, sizeof buffer), -1L);
    QCOMPARE(line.Write("FF", 2), -1L);
    QVERIFY(line.IsOpen());
    line.Close();
    QVERIFY(!line.IsOpen());
}

// The line asks for receive errors to be marked in the data; a pseudo-terminal never has any,
// but doubles a data byte 377 all the same, which the read must undo, also one byte at a time.
void SerialLineTest::receiveErrorsAreMarkedAndDataKept() {
    FarEnd far;
    SerialLine line;
    QVERIFY(line.Open(far.SlavePath()));
    line.ApplyLineSettings();
    const tcflag_t flags = far.InputFlags();
    QCOMPARE(flags & (INPCK | PARMRK), tcflag_t(INPCK | PARMRK));
    QCOMPARE(flags & (IGNPAR | IGNBRK | BRKINT | ISTRIP), tcflag_t(0));
    line.SetTimeouts(ReadTimeouts(50, 0, 2000));

    const QByteArray bytes("[\377\0\377\377]", 6);
    far.Send(bytes);
    char buffer[64];
    QCOMPARE(QByteArray(buffer, int(line.Read(buffer, sizeof buffer))), bytes);
    far.Send("\377\377");
    QCOMPARE(line.Read(buffer, 1), 1L);
    QCOMPARE(line.Read(buffer + 1, 1), 1L);
    QCOMPARE(QByteArray(buffer, 2), QByteArray("\377\377"));
    QCOMPARE(line.Write("FF", 2), 2L);
}

// A bound port requires its device: another one under the path is refused.
void SerialLineTest::opensOnlyTheDeviceRequired() {
    FarEnd far;
    FarEnd other;
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(far.SlavePath()).constData(), &status), 0);
    SerialLine line;
    QVERIFY(!line.Open(other.SlavePath(), status.st_rdev));
    QCOMPARE(line.LastOpenError(), SerialLine::OpenError::NoDevice);
    QVERIFY(!line.IsOpen());
    QVERIFY(line.Open(far.SlavePath(), status.st_rdev));
    QCOMPARE(line.DeviceNumber(), std::optional<std::uint64_t>(status.st_rdev));
    QCOMPARE(line.Path(), far.SlavePath());
}

// A program stopping on Ctrl-C must not sit out a silent reader's 41 s: an abort requested while a
// read waits (here from another thread, as a signal handler would) ends it with what had come,
// and later reads and writes end at once until the abort is cleared; then reads run to their
// time-outs again.
void SerialLineTest::abortEndsWaitsAtOnce() {
    QVERIFY(EnableWaitAbort());
    FarEnd far;
    SerialLine line;
    QVERIFY(line.Open(far.SlavePath()));
    line.ApplyLineSettings();
    // No interval: with 64 bytes asked the read would end 1,780 ms after it began.
    line.SetTimeouts(ReadTimeouts(0, 20, 500));
    far.Send("par");
    std::thread requester([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RequestWaitAbort();
    });
    char buffer[64];
    QElapsedTimer timer;
    timer.start();
    const long count = line.Read(buffer, sizeof buffer);
    const qint64 waited = timer.elapsed();
    requester.join();
    QCOMPARE(QByteArray(buffer, int(count)), QByteArray("par"));
    QVERIFY2(waited >= 250 && waited < 1000, qPrintable(QString::number(waited)));
    timer.restart();
    QCOMPARE(line.Read(buffer, sizeof buffer), 0L);
    QCOMPARE(line.Write("FF", 2), 0L);
    QVERIFY(timer.elapsed() < 100);
    QCOMPARE(far.Receive(), QByteArray());

    ClearWaitAbort();
    line.SetTimeouts(ReadTimeouts(0, 0, 300));
    timer.restart();
    QCOMPARE(line.Read(buffer, sizeof buffer), 0L);
    QVERIFY(timer.elapsed() >= 300);
    QCOMPARE(line.Write("FF", 2), 2L);
}

QTEST_APPLESS_MAIN(SerialLineTest)
#include "tst_serial_line.moc"
