// A reader that answers discovery and then stops answering, or is unplugged, is not an empty
// field: talven-cli ends the command at the first exchange it does not answer, with exit status 3
// and what became of the reader; find says when the reader is lost and when it is back; an
// interrupted restore says which blocks it wrote. Each run leaves its whole log behind.
#include "cli_runner.h"
#include "link/serial_line.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

namespace {

const QString kTag1 = QStringLiteral("E007000012345678");

// The frames of discovery (one identification on COM3) and of one tick with all protocols.
constexpr int kDiscoveryPayloads = 1;
constexpr int kTickPayloads = 9;

// Answers the identification, then takes frames in and never answers.
BoardFaults SilentAfterDiscovery() {
    return BoardFaults{.silent = true, .sparedFrames = kDiscoveryPayloads};
}

QStringList LogTexts(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString log = QString::fromLatin1(file.readAll());
    if (!log.endsWith("\r\n"))
        return {QStringLiteral("(log not ended by CR LF) ") + log.right(80)};
    QStringList texts;
    for (const QString& line : log.chopped(2).split("\r\n"))
        texts << line.mid(13);
    return texts;
}

QList<QJsonObject> JsonLines(const QString& output) {
    QList<QJsonObject> objects;
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts))
        objects << QJsonDocument::fromJson(line.toUtf8()).object();
    return objects;
}

} // namespace

class CliReaderLossTest : public QObject {
    Q_OBJECT
private slots:
    void silentAfterDiscovery_data();
    void silentAfterDiscovery();
    void unplugMidReply_data();
    void unplugMidReply();
    void findSecondsEndWhileAReadWaits();
    void findThroughAnUnplug();
    void restoreCutByAnUnplug();
    void lateReplyLoggedByTheNextRun();
};

void CliReaderLossTest::silentAfterDiscovery_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("sent"); // frames after discovery, the unanswered one last
    QTest::addColumn<QString>("message");
    const QString silent = QStringLiteral("talven-cli: COM3: the reader stopped answering\n");
    // Set Protocol's first command gets no reply by design; its register write is the first that
    // should have one, and nothing of the set-up goes out after it.
    QTest::newRow("read") << "read TAG1 00" << 2 << silent;
    QTest::newRow("inventory") << "inventory" << 2 << silent;
    QTest::newRow("dump") << "dump TAG1" << 2 << silent;
    QTest::newRow("raw") << "raw 0300" << 1 << silent;
    QTest::newRow("switch") << "switch agc on" << 1 << silent;
    // A tick in which the reader did not answer lists no IDs; find says so at the tick, and once
    // more as it ends.
    QTest::newRow("find") << "find --ticks 1" << 2
                          << "talven-cli: T tick 1: COM3: the reader stopped answering\n" + silent;
}

void CliReaderLossTest::silentAfterDiscovery() {
    QFETCH(QString, command);
    QFETCH(int, sent);
    QFETCH(QString, message);
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario(), SilentAfterDiscovery());
    const QString log = cli.File("traffic.log");
    QElapsedTimer timer;
    timer.start();
    const CliRunner::Result result = cli.Run(QStringList{"--timeout", "0.5", "--log", log} +
                                             Words(command.replace("TAG1", kTag1)));
    // Within the runner's limit, far below a silent read's 41 s; no sooner than the time-out.
    QVERIFY(result.finished);
    QVERIFY2(timer.elapsed() >= 500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(result.status, 3);
    QCOMPARE(result.out, QString());
    QCOMPARE(WithoutTimes(result.err), message);
    QCOMPARE(board.Payloads().size(), kDiscoveryPayloads + sent);
    // The log holds every line: the last frame sent, the port opened for it, its read unanswered.
    QStringList texts = LogTexts(log);
    texts.removeAll(QStringLiteral("COM3"));
    QVERIFY2(texts.size() >= 2, qPrintable(texts.join('\n')));
    QCOMPARE(texts.last(), QStringLiteral("*** Read TIMEOUT ***"));
    QVERIFY2(texts.at(texts.size() - 2).startsWith("--> "), qPrintable(texts.join('\n')));
    // The port is free for the next program.
    SerialLine line;
    QVERIFY(line.Open(cli.PortDir() + "/COM3"));
}

// A board pulled out in the middle of a reply: what came of the reply is logged as cut, the read
// is a failed read, and the command ends as for a reader gone, never with a partial result.
void CliReaderLossTest::unplugMidReply_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("frame"); // the frame whose reply is cut, from the program's start
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("message");
    const QString gone = QStringLiteral("talven-cli: COM3: the reader is gone (Read from port "
                                        "failed)\n");
    QTest::newRow("the first reply after discovery") << "raw FF" << 2 << "" << gone;
    // Discovery and Set Protocol's four frames come first.
    QTest::newRow("an inventory of three tags") << "inventory" << 6 << "" << gone;
    QTest::newRow("a block read") << "read TAG1 00" << 6 << "" << gone;
    // Discovery, Set Protocol (four frames), system information, security status and the
    // memory come first; --all then writes every unlocked block, 00 at frame 9 (03 is locked and
    // holds its dumped data), and reads the chunk back at frame 16. The blocks are listed only
    // once read back.
    QTest::newRow("a restore's write")
        << "restore --all TAG1 DUMP" << 11 << ""
        << "talven-cli: restore stopped: COM3: the reader is gone (Read from port failed); "
           "written, not read back 00-01; unchanged 03; block 02 unknown; not written 04-07\n";
    QTest::newRow("a restore's read back")
        << "restore --all TAG1 DUMP" << 16 << ""
        << "talven-cli: restore stopped: COM3: the reader is gone (Read from port failed); "
           "written, not read back 00-02, 04-07; unchanged 03\n";
    // In the second tick's ISO 15693 inventory (a tick: set-up, register write, inventory):
    // that tick lists nothing and no tag leaves. The third meets the failed port at its first
    // write, which the end of the search tells.
    QTest::newRow("a search")
        << "find --changes --ticks 3 --protocols 15693" << 1 + 3 + 3 << ""
        << "talven-cli: T tick 2: COM3: the reader is gone (Read from port failed)\n"
           "talven-cli: COM3: the reader is gone (Write to port failed)\n";
}

void CliReaderLossTest::unplugMidReply() {
    QFETCH(QString, command);
    QFETCH(int, frame);
    QFETCH(QString, out);
    QFETCH(QString, message);
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario());
    const QString dumpFile = cli.File("tag.json");
    if (command.contains("DUMP"))
        QCOMPARE(cli.Run({"dump", kTag1, "--out", dumpFile}).status, 0);
    board.ClearPayloads();
    board.SetFaults(BoardFaults{.unplugAfterFrames = frame});
    const QString log = cli.File("traffic.log");
    const CliRunner::Result result =
        cli.Run(QStringList{"--log", log} +
                Words(command.replace("TAG1", kTag1).replace("DUMP", dumpFile)));
    QVERIFY(result.finished);
    QCOMPARE(result.status, 3);
    QString shown = WithoutTimes(result.out);
    // A search's first tick lists the tags as they enter; nothing else comes before the loss.
    if (command.startsWith("find"))
        shown.remove(QRegularExpression(QStringLiteral("^T 1 enter 15693 E0[0-9A-F]{14} .+\n"),
                                        QRegularExpression::MultilineOption));
    QCOMPARE(shown, out);
    QCOMPARE(WithoutTimes(result.err), message);
    // The cut reply is in the log, right before its read's time-out, and taken for nothing else.
    const QStringList texts = LogTexts(log);
    const qsizetype cut = texts.indexOf(QRegularExpression(QStringLiteral("^<-- \\(cut\\) .+")));
    QVERIFY2(cut >= 0 && cut + 1 < texts.size(), qPrintable(texts.join('\n')));
    QCOMPARE(texts.at(cut + 1), QStringLiteral("*** Read TIMEOUT ***"));
    QCOMPARE(board.Payloads().size(), frame);
}

// --seconds ends the search at its limit also while a read waits for a reader that has stopped
// answering; a tick cut short by the end counts for nothing, so with none ended before it the
// search ends as asked.
void CliReaderLossTest::findSecondsEndWhileAReadWaits() {
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario(), SilentAfterDiscovery());
    QElapsedTimer timer;
    timer.start();
    // The read would wait 60 s; the runner gives up after 30.
    const CliRunner::Result result = cli.Run(Words("--timeout 60 find --seconds 1"));
    QVERIFY(result.finished);
    QVERIFY(timer.elapsed() >= 1000);
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, QString());
    QCOMPARE(board.Payloads().size(), kDiscoveryPayloads + 2);
}

// Unplugged during a search and plugged back: no tag leaves, the loss and the return are told
// once each, and a search ended as asked with the reader back exits with 0.
void CliReaderLossTest::findThroughAnUnplug() {
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario());
    const std::unique_ptr<QProcess> find = cli.Start(Words("--json find --changes"));
    OutputSoFar output(*find);
    QVERIFY(board.WaitForPayloads(kDiscoveryPayloads + 2 * kTickPayloads, 10000));
    board.Unplug();
    QTRY_VERIFY_WITH_TIMEOUT(output.Has("reader-lost"), 10000);
    QVERIFY(board.Plug(cli.PortDir(), 3));
    QTRY_VERIFY_WITH_TIMEOUT(output.Has("reader-back"), 10000);
    board.ClearPayloads();
    QVERIFY(board.WaitForPayloads(2 * kTickPayloads, 10000));
    ::kill(pid_t(find->processId()), SIGINT);
    QVERIFY(find->waitForFinished(10000));
    QCOMPARE(find->exitCode(), 0);
    const QString out = output.Text();

    int enters = 0;
    QStringList events;
    for (const QJsonObject& line : JsonLines(out)) {
        const QString event = line.value("event").toString();
        QVERIFY2(event != "leave", qPrintable(out));
        if (event == "enter") {
            QCOMPARE(line.value("tick").toInt(), 1);
            ++enters;
            continue;
        }
        events << event;
        if (event == "reader-lost")
            QVERIFY2(line.value("error").toString().startsWith("COM3: the reader is gone ("),
                     qPrintable(out));
    }
    QCOMPARE(enters, 6);
    QCOMPARE(events, QStringList({"reader-lost", "reader-back"}));
    QCOMPARE(QString::fromUtf8(find->readAllStandardError()), QString());
}

// A restore that loses the reader says which blocks it wrote and verified, which it wrote but
// did not read back, which write was under way, and which blocks it never wrote.
void CliReaderLossTest::restoreCutByAnUnplug() {
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario());
    const QString dumpFile = cli.File("tag.json");
    QCOMPARE(cli.Run({"dump", kTag1, "--out", dumpFile}).status, 0);
    for (const char* block : {"00", "01", "02", "05"})
        QCOMPARE(cli.Run({"write", kTag1, block, "CAFEBABE"}).status, 0);

    // Discovery, Set Protocol (four frames), system information, security status and the
    // memory, then a write per changed block: the write of block 02 is frame 11. Its reply never
    // comes: the board is unplugged while it waits.
    constexpr int kBeforeBlock2Write = 10;
    board.SetFaults(BoardFaults{.latencyMs = 60000, .sparedFrames = kBeforeBlock2Write});
    board.ClearPayloads();
    const std::unique_ptr<QProcess> restore =
        cli.Start({"--timeout", "60", "restore", kTag1, dumpFile});
    QVERIFY(board.WaitForPayloads(kBeforeBlock2Write + 1, 10000));
    board.Unplug();
    QVERIFY(restore->waitForFinished(10000));
    QCOMPARE(restore->exitCode(), 3);
    // The chunk's blocks are listed once they are read back.
    QCOMPARE(QString::fromUtf8(restore->readAllStandardOutput()), QString());
    QCOMPARE(QString::fromUtf8(restore->readAllStandardError()),
             QStringLiteral("talven-cli: restore stopped: COM3: the reader is gone (Read from port "
                            "failed); written, not read back 00-01; unchanged 03-04, 06-07; "
                            "block 02 unknown; not written 05\n"));
    // Nothing went out after the write that got no reply.
    QCOMPARE(board.Payloads().size(), kBeforeBlock2Write + 1);
}

// A reply that comes after its read has ended is read off by the next program that opens the
// port and logged as late, never taken for the reply to that program's first frame.
void CliReaderLossTest::lateReplyLoggedByTheNextRun() {
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(
        3, DemoScenario(), BoardFaults{.latencyMs = 1000, .sparedFrames = kDiscoveryPayloads});
    const CliRunner::Result first = cli.Run(Words("--timeout 0.2 raw 0300"));
    QCOMPARE(first.status, 3);
    QTRY_VERIFY_WITH_TIMEOUT(board.UnreadBytes() > 0, 10000);

    board.SetFaults(BoardFaults{});
    const QString log = cli.File("second.log");
    const CliRunner::Result second = cli.Run({"--log", log, "raw", "FF"});
    QCOMPARE(second.status, 0);
    QCOMPARE(second.out, QStringLiteral("Talven reader simulator, TRF7960 HF reader\n"));
    const QStringList texts = LogTexts(log);
    QVERIFY2(texts.contains("<-- (late) OK"), qPrintable(texts.join('\n')));
    QCOMPARE(texts.last(), QStringLiteral("<-- Talven reader simulator, TRF7960 HF reader"));
}

QTEST_GUILESS_MAIN(CliReaderLossTest)
#include "tst_cli_reader_loss.moc"
