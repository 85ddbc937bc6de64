// The Win32 line over COM ports with simulated boards at their far ends, as
// scripts/windows-test.sh maps them under Wine: COM2 a board that pauses 300 ms in the middle of
// every reply, COM3 the demo board, COM4 a silent one, COM6 one that vanishes halfway through its
// first reply, no COM7, and COM8 a board that another program holds.
#include "link/host_frame.h"
#include "link/serial_line.h"
#include "link/wait_abort.h"

#include <QElapsedTimer>
#include <QTest>
#include <thread>

namespace {

const QString kBoard = QStringLiteral(R"(\\.\COM3)");
const QString kSilentBoard = QStringLiteral(R"(\\.\COM4)");
const QString kPausingBoard = QStringLiteral(R"(\\.\COM2)");
const QString kVanishingBoard = QStringLiteral(R"(\\.\COM6)");
const QString kNoBoard = QStringLiteral(R"(\\.\COM7)");
const QString kHeldBoard = QStringLiteral(R"(\\.\COM8)");

const QByteArray kIdentify = BuildHostFrame("FF");
constexpr int kReplyCapacity = 2048;

PortTimeouts Timeouts(int interval, int multiplier, int constant, int firstByte = 0) {
    PortTimeouts timeouts{interval, multiplier, constant, 20, 100};
    timeouts.readFirstByte = firstByte;
    return timeouts;
}

// A line open on the port with the line settings and the time-outs.
bool OpenLine(SerialLine& line, const QString& port, const PortTimeouts& timeouts) {
    if (!line.Open(port))
        return false;
    line.ApplyLineSettings();
    line.SetTimeouts(timeouts);
    return true;
}

QByteArray ReadReply(SerialLine& line, long* count = nullptr) {
    QByteArray buffer(kReplyCapacity, '\0');
    const long received = line.Read(buffer.data(), buffer.size());
    if (count)
        *count = received;
    return buffer.left(int(std::max(received, 0L)));
}

bool Identified(const QByteArray& reply) {
    return reply.contains("TRF79");
}

} // namespace

Q_DECLARE_METATYPE(PortTimeouts)

class SerialLineWin32Test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void exchangeWithCommandAndProbeTimeouts_data();
    void exchangeWithCommandAndProbeTimeouts();
    void portHeldElsewhereIsInUse();
    void missingPortIsNoDevice();
    void readEndsAtIntervalAfterBytes();
    void readEndsAtTotalWhenSilent();
    void firstByteLimitEndsOnlyASilentRead();
    void waitingReplyIsReadOffAfterReopen();
    void abortEndsWaitsAtOnce();
    void vanishedBoardFailsWritesAndReadsUntilClosed();
};

void SerialLineWin32Test::initTestCase() {
    if (qEnvironmentVariableIsEmpty("TALVEN_TEST_BOARDS"))
        QSKIP("needs the simulated boards on COM2 to COM8 (scripts/windows-test.sh)");
}

void SerialLineWin32Test::cleanup() {
    ClearWaitAbort();
}

void SerialLineWin32Test::exchangeWithCommandAndProbeTimeouts_data() {
    QTest::addColumn<PortTimeouts>("timeouts");
    QTest::newRow("command") << kCommandTimeouts;
    QTest::newRow("probe") << Timeouts(3, 1, 5);
    QTest::newRow("command, first byte limited") << Timeouts(100, 20, 500, 2000);
}

void SerialLineWin32Test::exchangeWithCommandAndProbeTimeouts() {
    QFETCH(PortTimeouts, timeouts);
    SerialLine line;
    QVERIFY(OpenLine(line, kBoard, timeouts));
    QCOMPARE(line.Write(kIdentify.constData(), kIdentify.size()), long(kIdentify.size()));
    const QByteArray reply = ReadReply(line);
    QVERIFY2(Identified(reply), reply.constData());
    // The reply came whole: the next read finds nothing more of it.
    line.SetTimeouts(Timeouts(10, 0, 200));
    QCOMPARE(ReadReply(line), QByteArray());
}

// Told apart from a missing port, so that a program can say who is in the way. (Wine does not hold
// a COM port for the Windows program that opened it; here the holder is a Linux program.)
void SerialLineWin32Test::portHeldElsewhereIsInUse() {
    SerialLine line;
    QVERIFY(!line.Open(kHeldBoard));
    QCOMPARE(line.LastOpenError(), SerialLine::OpenError::InUse);
    QVERIFY(!line.IsOpen());
}

void SerialLineWin32Test::missingPortIsNoDevice() {
    SerialLine line;
    QVERIFY(!line.Open(kNoBoard));
    QCOMPARE(line.LastOpenError(), SerialLine::OpenError::NoDevice);
    QVERIFY(!line.IsOpen());
}

// The pausing board sends the first half of its reply, waits 300 ms, then sends the rest.
void SerialLineWin32Test::readEndsAtIntervalAfterBytes() {
    SerialLine line;
    QVERIFY(OpenLine(line, kPausingBoard, kCommandTimeouts));
    line.Write(kIdentify.constData(), kIdentify.size());
    const QByteArray first = ReadReply(line);
    const QByteArray rest = ReadReply(line);
    QVERIFY(!first.isEmpty());
    QVERIFY(!rest.isEmpty());
    QVERIFY2(Identified(first + rest), (first + rest).constData());
    // With an interval longer than the pause, the reply comes in one read.
    line.SetTimeouts(Timeouts(1000, 20, 500));
    line.Write(kIdentify.constData(), kIdentify.size());
    const QByteArray whole = ReadReply(line);
    QCOMPARE(whole, first + rest);
}

void SerialLineWin32Test::readEndsAtTotalWhenSilent() {
    SerialLine line;
    QVERIFY(OpenLine(line, kSilentBoard, Timeouts(50, 1, 200)));
    QCOMPARE(line.Write(kIdentify.constData(), kIdentify.size()), long(kIdentify.size()));
    QElapsedTimer timer;
    timer.start();
    long count = -1;
    QCOMPARE(ReadReply(line, &count), QByteArray());
    QCOMPARE(count, 0L);
    // 1 x 2048 + 200 ms: not before.
    QVERIFY2(timer.elapsed() >= 2248 - 20, qPrintable(QString::number(timer.elapsed())));
}

void SerialLineWin32Test::firstByteLimitEndsOnlyASilentRead() {
    SerialLine silent;
    QVERIFY(OpenLine(silent, kSilentBoard, Timeouts(100, 20, 500, 300)));
    silent.Write(kIdentify.constData(), kIdentify.size());
    QElapsedTimer timer;
    timer.start();
    long count = -1;
    QCOMPARE(ReadReply(silent, &count), QByteArray());
    QCOMPARE(count, 0L);
    const qint64 waited = timer.elapsed();
    QVERIFY2(waited >= 300 - 20, qPrintable(QString::number(waited)));
    // Ended by the limit, not by the 41,460 ms total.
    QVERIFY2(waited < 20000, qPrintable(QString::number(waited)));
    // A reply that pauses after its first byte is not cut at the limit.
    SerialLine pausing;
    QVERIFY(OpenLine(pausing, kPausingBoard, Timeouts(1000, 20, 500, 100)));
    pausing.Write(kIdentify.constData(), kIdentify.size());
    const QByteArray reply = ReadReply(pausing);
    QVERIFY2(Identified(reply), reply.constData());
}

// A reply that comes after its read has ended stays in the line, also over a close and an open,
// and ReadWaiting takes it without waiting once it is gone.
void SerialLineWin32Test::waitingReplyIsReadOffAfterReopen() {
    SerialLine line;
    QVERIFY(OpenLine(line, kBoard, kCommandTimeouts));
    char buffer[kReplyCapacity];
    QCOMPARE(line.ReadWaiting(buffer, sizeof buffer, 0), 0L);
    line.Write(kIdentify.constData(), kIdentify.size());
    line.Close();
    QTest::qSleep(500);
    QVERIFY(OpenLine(line, kBoard, kCommandTimeouts));
    const long count = line.ReadWaiting(buffer, sizeof buffer, 50);
    QVERIFY2(Identified(QByteArray(buffer, int(std::max(count, 0L)))),
             qPrintable(QString::number(count)));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(line.ReadWaiting(buffer, sizeof buffer, 50), 0L);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

void SerialLineWin32Test::abortEndsWaitsAtOnce() {
    QVERIFY(EnableWaitAbort());
    SerialLine line;
    QVERIFY(OpenLine(line, kSilentBoard, kCommandTimeouts));
    line.Write(kIdentify.constData(), kIdentify.size());
    QElapsedTimer timer;
    timer.start();
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RequestWaitAbort();
    });
    long count = -1;
    const QByteArray reply = ReadReply(line, &count);
    stopper.join();
    QCOMPARE(count, 0L);
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    // While the abort stands, nothing waits and nothing more is written.
    QCOMPARE(ReadReply(line, &count), QByteArray());
    QCOMPARE(count, 0L);
    QCOMPARE(line.Write(kIdentify.constData(), kIdentify.size()), 0L);
    // Cleared, the line works as before: the board answers, its port is still in order.
    ClearWaitAbort();
    SerialLine board;
    QVERIFY(OpenLine(board, kBoard, kCommandTimeouts));
    board.Write(kIdentify.constData(), kIdentify.size());
    QVERIFY(Identified(ReadReply(board)));
}

// The board goes as an unplugged adapter does, in the middle of its reply.
void SerialLineWin32Test::vanishedBoardFailsWritesAndReadsUntilClosed() {
    SerialLine line;
    QVERIFY(OpenLine(line, kVanishingBoard, Timeouts(100, 1, 500)));
    QCOMPARE(line.Write(kIdentify.constData(), kIdentify.size()), long(kIdentify.size()));
    long count = 0;
    ReadReply(line, &count);
    QTest::qSleep(200);
    QCOMPARE(line.Write(kIdentify.constData(), kIdentify.size()), -1L);
    ReadReply(line, &count);
    QCOMPARE(count, -1L);
    line.Close();
    QVERIFY(!line.Open(kVanishingBoard));
    QCOMPARE(line.LastOpenError(), SerialLine::OpenError::NoDevice);
}

QTEST_APPLESS_MAIN(SerialLineWin32Test)
#include "tst_serial_line_win32.moc"
