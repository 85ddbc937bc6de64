// The reader link end to end: the main window's log, a real pseudo-terminal, the simulated board.
#include "app/main_window.h"
#include "link/reader_link.h"
#include "link/serial_port.h"
#include "tests/support/tool_fixture.h"
#include "ui/busy_cursor.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

QString FrameLine(const char* frame) {
    return QStringLiteral("--> ") + QLatin1String(frame);
}

// Read interval, read multiplier, read constant, write multiplier, write constant.
QString TimeoutsText(const PortTimeouts& timeouts) {
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(timeouts.readInterval)
        .arg(timeouts.readMultiplier)
        .arg(timeouts.readConstant)
        .arg(timeouts.writeMultiplier)
        .arg(timeouts.writeConstant);
}

} // namespace

class ReaderLinkTest : public QObject {
    Q_OBJECT
private slots:
    void firstCommandOpensPortOnce();
    void closeAfterWriteReopensAtNextCommand();
    void gate_data();
    void gate();
    void payloadLength_data();
    void payloadLength();
    void missingPortReportedAtEveryOpen();
    void portsThatAreNoSerialDevice_data();
    void portsThatAreNoSerialDevice();
    void replyEndsAtZeroByte();
    void replyOfMoreThanCapacity();
    void silentBoardTimesOut();
    void gapLongerThanIntervalEndsRead();
    void noiseNeverBreaksLogLines();
    void unpluggedBoardFailsWritesAndReads();
    void restoreSwitchDefaults();
    void restoreSwitchDefaultsSendsNothingWhileSearching();
    void busyCursorWhileWaiting();
    void probeAndCommandTimeoutsApart();
};

void ReaderLinkTest::firstCommandOpensPortOnce() {
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3);
    tool.CreateMainWindow();
    QCOMPARE(g_portName, QStringLiteral("COM3"));
    QCOMPARE(g_portOpen, 0);
    tool.Mark();
    QCOMPARE(SendCommand(QStringLiteral("F0FF"), 0), 0);
    QString reply;
    QVERIFY(ReadReply(reply, kReplyCapacity) > 0);
    QCOMPARE(SendCommand(QStringLiteral("F000"), 0), 0);
    ReadReply(reply, kReplyCapacity);
    const QStringList texts = tool.TextsSinceMark();
    QCOMPARE(texts.size(), 5);
    QCOMPARE(texts[0], FrameLine("0109000304F0FF0000"));
    QCOMPARE(texts[1], QStringLiteral("COM3"));
    QCOMPARE(texts[2], QStringLiteral("<-- ") + reply);
    QCOMPARE(texts[3], FrameLine("0109000304F0000000"));
    QVERIFY(texts[4].startsWith(QStringLiteral("<-- ")));
    QCOMPARE(board.Payloads().mid(1), QStringList({"F0FF", "F000"}));
    QCOMPARE(g_portOpen, 1);
}

void ReaderLinkTest::closeAfterWriteReopensAtNextCommand() {
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3);
    tool.CreateMainWindow();
    tool.Mark();
    QCOMPARE(SendCommand(QStringLiteral("0CFF"), 1), 0);
    QCOMPARE(g_portOpen, 0);
    QCOMPARE(SendCommand(QStringLiteral("1000210100"), 0), 0);
    QString reply;
    ReadReply(reply, kReplyCapacity);
    QCOMPARE(tool.TextsSinceMark().mid(0, 4), QStringList({FrameLine("0109000304"
                                                                     "0CFF"
                                                                     "0000"),
                                                           "COM3",
                                                           FrameLine("010C000304"
                                                                     "1000210100"
                                                                     "0000"),
                                                           "COM3"}));
    QVERIFY(board.WaitForPayloads(3, 2000));
    QCOMPARE(board.Payloads().mid(1), QStringList({"0CFF", "1000210100"}));
}

void ReaderLinkTest::gate_data() {
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("passes");
    QTest::newRow("disable") << "03FF" << true;
    QTest::newRow("disable in lower case") << "03ff" << false;
    QTest::newRow("enable") << "0300" << false;
    QTest::newRow("identification") << "FF" << false;
    QTest::newRow("longer") << "03FF00" << false;
}

void ReaderLinkTest::gate() {
    QFETCH(QString, payload);
    QFETCH(bool, passes);
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3);
    tool.CreateMainWindow();
    board.ClearPayloads();
    topEnableTRF = 0;
    tool.Mark();
    QCOMPARE(SendCommand(payload, 0), passes ? 0 : 1);
    if (passes) {
        QVERIFY(board.WaitForPayloads(1, 2000));
        QCOMPARE(board.Payloads(), QStringList{payload});
        QVERIFY(tool.boxes.isEmpty());
    } else {
        QCOMPARE(tool.BoxTexts(), QStringList{"Enable TRF7960"});
        QCOMPARE(tool.boxes.first().caption, QStringLiteral("Talven"));
        QCOMPARE(tool.TextsSinceMark(), QStringList{"Enable TRF7960"});
        QCOMPARE(g_portOpen, 0);
    }
}

void ReaderLinkTest::payloadLength_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("2047 characters go out") << 2047;
    QTest::newRow("2048 characters are refused") << 2048;
    QTest::newRow("4000 characters are refused") << 4000;
}

void ReaderLinkTest::payloadLength() {
    QFETCH(int, length);
    ToolFixture tool;
    tool.AddBoard(3);
    tool.CreateMainWindow();
    tool.Mark();
    QString payload;
    for (int i = 0; i < length; ++i)
        payload += QLatin1Char("0123456789ABCDEF"[i % 16]);
    const int result = SendCommand(payload, 0);
    if (length < 2048) {
        QCOMPARE(result, 0);
        QVERIFY(tool.boxes.isEmpty());
        QCOMPARE(tool.TextsSinceMark().first().size(), 4 + 14 + length);
        return;
    }
    QCOMPARE(result, 1);
    const QString message = QStringLiteral("Output buffer overflow at ") + payload.left(2048);
    QCOMPARE(tool.BoxTexts(), QStringList{message});
    QCOMPARE(tool.TextsSinceMark(), QStringList{message});
}

void ReaderLinkTest::missingPortReportedAtEveryOpen() {
    ToolFixture tool;
    tool.CreateMainWindow();
    tool.boxes.clear();
    tool.Mark();
    g_portName = QStringLiteral("COM7");
    QCOMPARE(SendCommand(QStringLiteral("FF"), 0), 1);
    QString reply = QStringLiteral("untouched");
    QCOMPARE(ReadReply(reply, kReplyCapacity), 0);
    QCOMPARE(reply, QStringLiteral("untouched"));
    const QString failed = QStringLiteral("Failed to open port COM7");
    QCOMPARE(tool.BoxTexts(), QStringList({failed, failed}));
    QCOMPARE(tool.TextsSinceMark(),
             QStringList({FrameLine("0108000304FF0000"), "COM7", failed, "COM7", failed}));
}

void ReaderLinkTest::portsThatAreNoSerialDevice_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target"); // what COM4 links to; empty: no link
    QTest::newRow("regular file") << "COM4"
                                  << "regular";
    QTest::newRow("directory") << "COM4"
                               << ".";
    QTest::newRow("null device") << "COM4"
                                 << "/dev/null";
    QTest::newRow("path as a name") << "/dev/null"
                                    << "";
    QTest::newRow("not a port name") << "PORT4"
                                     << "";
    QTest::newRow("short name") << "CO"
                                << "";
}

void ReaderLinkTest::portsThatAreNoSerialDevice() {
    QFETCH(QString, name);
    QFETCH(QString, target);
    ToolFixture tool;
    QFile regular(QDir(tool.WorkDir()).filePath(QStringLiteral("regular")));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.write("keep");
    regular.close();
    if (!target.isEmpty())
        tool.LinkPort(4, target == "regular" ? regular.fileName()
                         : target == "."     ? tool.WorkDir()
                                             : target);
    tool.CreateMainWindow();
    tool.boxes.clear();
    g_portName = name;
    QCOMPARE(SendCommand(QStringLiteral("FF"), 0), 1);
    const QString expected = name.size() < 3 ? QStringLiteral("Select serial port")
                                             : QStringLiteral("Failed to open port ") + name;
    QCOMPARE(tool.BoxTexts(), QStringList{expected});
    QCOMPARE(regular.size(), 4);
}

void ReaderLinkTest::replyEndsAtZeroByte() {
    ToolFixture tool;
    BoardFaults faults;
    faults.zeroByte = true;
    tool.AddBoard(3, {}, faults);
    g_portName = QStringLiteral("COM3");
    tool.CreateMainWindow();
    QCOMPARE(SendCommand(QStringLiteral("FF"), 0), 0);
    tool.Mark();
    QString reply;
    const int received = ReadReply(reply, kReplyCapacity);
    QVERIFY(!reply.isEmpty());
    QVERIFY(!reply.contains(QChar(0)));
    QVERIFY(received > reply.size()); // the bytes after the zero still count
    QCOMPARE(tool.TextsSinceMark(), QStringList{QStringLiteral("<-- ") + reply});
}

void ReaderLinkTest::replyOfMoreThanCapacity() {
    ToolFixture tool;
    BoardFaults faults;
    faults.oversized = true;
    tool.AddBoard(3, {}, faults);
    tool.CreateMainWindow();
    QCOMPARE(SendCommand(QStringLiteral("F0FF"), 0), 0);
    QString reply;
    QCOMPARE(ReadReply(reply, kReplyCapacity), 2048);
    QCOMPARE(reply.size(), 2047);
}

void ReaderLinkTest::silentBoardTimesOut() {
    ToolFixture tool;
    BoardFaults faults;
    faults.silent = true;
    tool.AddBoard(3, {}, faults);
    tool.CreateMainWindow();
    g_portName = QStringLiteral("COM3");
    QCOMPARE(SendCommand(QStringLiteral("FF"), 0), 0);
    tool.Mark();
    QString reply = QStringLiteral("old");
    QCOMPARE(ReadReply(reply, kReplyCapacity), 0);
    QCOMPARE(reply, QString());
    QCOMPARE(tool.TextsSinceMark(), QStringList{"*** Read TIMEOUT ***"});
}

void ReaderLinkTest::gapLongerThanIntervalEndsRead() {
    ToolFixture tool;
    tool.AddBoard(3);
    tool.CreateMainWindow();
    QString whole;
    SendCommand(QStringLiteral("FF"), 0);
    ReadReply(whole, kReplyCapacity);

    BoardFaults faults;
    faults.gapMs = 3 * kTestCommandTimeouts.readInterval;
    faults.pacing = false; // each half in one piece
    tool.Board(3).SetFaults(faults);
    SendCommand(QStringLiteral("FF"), 0);
    QString first;
    const int firstCount = ReadReply(first, kReplyCapacity);
    QVERIFY(firstCount > 0);
    QVERIFY(whole.startsWith(first));
    QVERIFY(first.size() < whole.size());
    QString rest;
    ReadReply(rest, kReplyCapacity);
    QCOMPARE(first + rest, whole);
}

void ReaderLinkTest::noiseNeverBreaksLogLines() {
    ToolFixture tool;
    BoardFaults faults;
    faults.garbage = true;
    tool.AddBoard(3, {}, faults);
    tool.CreateMainWindow();
    for (int i = 0; i < 10; ++i) {
        SendCommand(QStringLiteral("FF"), 0);
        QString reply;
        ReadReply(reply, kReplyCapacity);
    }
    const QStringList lines = tool.LogFileLines();
    QVERIFY(lines.size() >= 20);
    for (const QString& line : lines)
        QVERIFY2(IsWellFormedLogLine(line), qPrintable(line));
}

void ReaderLinkTest::unpluggedBoardFailsWritesAndReads() {
    ToolFixture tool;
    tool.AddBoard(3);
    tool.CreateMainWindow();
    SendCommand(QStringLiteral("FF"), 0);
    QString reply;
    ReadReply(reply, kReplyCapacity);
    tool.Board(3).Unplug();
    tool.Mark();
    QCOMPARE(SendCommand(QStringLiteral("FF"), 0), 0);
    QCOMPARE(ReadReply(reply, kReplyCapacity), 0);
    QCOMPARE(tool.TextsSinceMark(),
             QStringList({FrameLine("0108000304FF0000"), "*** Write to port failed ***",
                          "*** Read TIMEOUT ***"}));
    // Back again, the stale handle goes at the next close; then the port opens afresh.
    QVERIFY(tool.Board(3).Plug(tool.PortDir(), 3));
    SendCommand(QStringLiteral("0CFF"), 1);
    SendCommand(QStringLiteral("FF"), 0);
    QVERIFY(ReadReply(reply, kReplyCapacity) > 0);
    QVERIFY(reply.contains(QStringLiteral("TRF79")));
}

void ReaderLinkTest::restoreSwitchDefaults() {
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3);
    tool.CreateMainWindow();
    board.ClearPayloads();
    tool.Mark();
    QCOMPARE(RestoreSwitchDefaults(), 0);
    const QStringList texts = tool.TextsSinceMark();
    QCOMPARE(texts.size(), 5);
    QCOMPARE(texts[0], FrameLine("0109000304F0000000"));
    QCOMPARE(texts[1], QStringLiteral("COM3"));
    QVERIFY(texts[2].startsWith(QStringLiteral("<-- ")));
    QCOMPARE(texts[3], FrameLine("0109000304F1FF0000"));
    QVERIFY(texts[4].startsWith(QStringLiteral("<-- ")));
    QCOMPARE(board.Payloads(), QStringList({"F000", "F1FF"}));
}

void ReaderLinkTest::restoreSwitchDefaultsSendsNothingWhileSearching() {
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3);
    tool.CreateMainWindow();
    board.ClearPayloads();
    tool.Mark();
    g_tagSearchRunning = 1;
    QCOMPARE(RestoreSwitchDefaults(), 0);
    QVERIFY(tool.TextsSinceMark().isEmpty());
    topEnableTRF = 0;
    g_tagSearchRunning = 0;
    QCOMPARE(RestoreSwitchDefaults(), 1);
    QCOMPARE(tool.BoxTexts(), QStringList{"Enable TRF7960"});
    QVERIFY(board.Payloads().isEmpty());
}

void ReaderLinkTest::busyCursorWhileWaiting() {
    ToolFixture tool;
    BoardFaults faults;
    faults.silent = true;
    tool.AddBoard(3, {}, faults);
    tool.CreateMainWindow();
    g_portName = QStringLiteral("COM3");
    SendCommand(QStringLiteral("FF"), 0);
    std::atomic<int> seen{0};
    std::thread watcher([&seen] {
        for (int i = 0; i < 200 && seen == 0; ++i) {
            seen = BusyCursor::ActiveCount();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    QString reply;
    ReadReply(reply, kReplyCapacity);
    watcher.join();
    QCOMPARE(seen.load(), 1);
    // This test plays one handler: between its exchanges the cursor stays, and it goes once the
    // handler has returned to the event loop.
    QCOMPARE(BusyCursor::ActiveCount(), 1);
    QTRY_COMPARE(BusyCursor::ActiveCount(), 0);
}

// The tool's own time-out sets: a probe gives up 3 ms after a byte, a command waits 100 ms. A
// reader whose identification pauses in the middle is not found by a probe, whose read ends
// before the marker arrives. The pause is long (a busy machine could let a late read take in both
// halves of a short one), so it tells only that the probe ends its read; which set each one reads
// with, the port's time-outs tell, and that a command's read runs on for 100 ms after the last
// byte, its length.
void ReaderLinkTest::probeAndCommandTimeoutsApart() {
    ToolFixture tool(kCommandTimeouts);
    g_probeTimeouts = kProbeTimeouts;
    BoardFaults faults;
    faults.gapMs = 1000;
    SimulatedBoard& board = tool.AddBoard(3, {}, faults);
    tool.CreateMainWindow();
    QCOMPARE(tool.BoxTexts(), QStringList{"Port not found! Please select port manually."});
    QVERIFY(!tool.LogFileTexts().contains(QStringLiteral("**** COM Port found! ****")));

    QCOMPARE(OpenProbePort(QStringLiteral("COM3")), 0);
    // Only the read time-outs of the probe set; a fresh line has no write time-outs.
    QCOMPARE(TimeoutsText(g_portHandle.Timeouts()), QStringLiteral("3/1/5/0/0"));
    ClosePort();

    board.SetFaults({.pacing = false});
    g_portName = QStringLiteral("COM3");
    QCOMPARE(SendCommand(QStringLiteral("FF"), 0), 0);
    QElapsedTimer timer;
    timer.start();
    QString reply;
    QVERIFY(ReadReply(reply, kReplyCapacity) > 0);
    QVERIFY2(timer.elapsed() >= 100, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(reply.contains(QStringLiteral("TRF79")), qPrintable(reply));
    QCOMPARE(TimeoutsText(g_portHandle.Timeouts()), QStringLiteral("100/20/500/20/100"));
}

QTEST_MAIN(ReaderLinkTest)
#include "tst_reader_link.moc"
