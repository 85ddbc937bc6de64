// talven-cli trace: logs read back as meaning, one recorded log per kind of exchange and fault,
// garbage and cut-off logs, and a log the program itself recorded against the simulated board.
#include "cli_runner.h"
#include "link/host_frame.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// A log line as the tool writes it.
QByteArray Line(const char* stamp, const QString& text) {
    return QByteArray(stamp) + '\t' + text.toLatin1() + "\r\n";
}

QString Frame(const char* payload) {
    return QStringLiteral("--> ") + QString::fromLatin1(BuildHostFrame(payload));
}

const char kRead[] = "182220C134AB12000104E003"; // Read Single Block 03, addressed, high rate

QByteArray Exchange(const char* payload, const QString& reply) {
    return Line("10:00:00.000", Frame(payload)) +
           Line("10:00:00.105", QStringLiteral("<-- ") + reply);
}

QString Write(const CliRunner& cli, const QByteArray& log) {
    const QString path = cli.File(QStringLiteral("Talven.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class CliTraceTest : public QObject {
    Q_OBJECT
private slots:
    void meaning_data();
    void meaning();
    void jsonAndSummary();
    void refusesWhatIsNoLog_data();
    void refusesWhatIsNoLog();
    void cutOffLogAndStdin();
    void recordedSession();
};

void CliTraceTest::meaning_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QStringList>("expected"); // in this order in the output

    QTest::newRow("discovery") << (Line("09:59:59.000", "COM9") + Line("09:59:59.001", "COM3") +
                                   Exchange("FF", "Talven reader simulator, TRF7960 HF reader") +
                                   Line("10:00:00.106", "**** COM Port found! ****"))
                               << QStringList{"port COM9", "port COM3",
                                              "10:00:00.000  Identification",
                                              "reader: Talven reader simulator, TRF7960 HF reader",
                                              "10:00:00.106  reader found on COM3"};
    QTest::newRow("set-up and switches")
        << (Line("10:00:00.000", Frame("0CFF")) + Line("10:00:00.001", "COM3") +
            Exchange("1000210102", "OK") + Exchange("F000", "OK") + Exchange("03FF", "OK"))
        << QStringList{"ISO 15693 set-up at full power",
                       "no reply read: the port closes after this command",
                       "port COM3",
                       "Register write: chip status control = 21 (full power), ISO control = 02",
                       "answered: OK",
                       "AGC off",
                       "Enable TRF7960 off"};
    QTest::newRow("block read")
        << Exchange(kRead, "[0054414C56]")
        << QStringList{"Read Single Block  E0040100 12AB34C1  block 03  flags 22: addressed, "
                       "high data rate",
                       "block 03: 564C4154"};
    QTest::newRow("inventory with a collision")
        << Exchange("14060100", "[][C134AB12000104E0,3F][][z,12][][][][][][][][][][][][]")
        << QStringList{"Inventory  16 slots  flags 06: inventory, high data rate",
                       "slot 1: E004010012AB34C1  M 7 A 7", "slot 3: collision  M 2 A 2"};
    QTest::newRow("tag errors") << (Exchange(kRead, "[0112]") + Exchange(kRead, "[010F]") +
                                    Exchange(kRead, "[0110]") +
                                    Exchange("182027C134AB12000104E007", "[0101]"))
                                << QStringList{"tag error 12: block locked",
                                               "tag error 0F: unknown error",
                                               "tag error 10: block not available",
                                               "Write AFI",
                                               "AFI 07",
                                               "tag error 01: command not supported"};
    QTest::newRow("no tag, and a reply that does not fit")
        << (Exchange(kRead, "[]") + Exchange(kRead, "OK"))
        << QStringList{"no tag answered", "expected one bracketed group, got none: OK"};
    QTest::newRow("time-out") << (Line("10:00:00.000", Frame(kRead)) +
                                  Line("10:00:41.460", "*** Read TIMEOUT ***"))
                              << QStringList{"Read Single Block", "no reply (time-out)"};
    QTest::newRow("cut reply")
        << (Line("10:00:00.000", Frame(kRead)) + Line("10:00:00.050", "<-- (cut) [0054") +
            Line("10:00:00.050", "*** Read TIMEOUT ***") + Exchange("FF", "TRF7960"))
        << QStringList{"Read Single Block", "cut reply (the port failed during the read): [0054",
                       "Identification"};
    QTest::newRow("late bytes and a failed write")
        << (Line("10:00:00.000", "<-- (late) [0054414C56]") + Line("10:00:00.001", Frame("FF")) +
            Line("10:00:00.002", "*** Write to port failed ***") +
            Line("10:00:00.003", "*** Read TIMEOUT ***"))
        << QStringList{"late reply (came after its read ended): [0054414C56]", "Identification",
                       "write to port failed", "no reply (time-out)"};
    QTest::newRow("14443A and 14443B")
        << (Exchange("A001", "[04A1B2C3D4][041122BF3344556644]") +
            Exchange("B004", "[501122334400000000718171]") + Exchange("B004", "[5011]"))
        << QStringList{"ISO 14443A anticollision",
                       "ID 04A1B2C3D4",
                       "ID 041122BF3344556644",
                       "ISO 14443B request (REQB)",
                       "PUPI 11223344  application data 00000000  protocol info 718171",
                       "Short reply: [5011]"};
    QTest::newRow("system info and security status")
        << (Exchange("18202BC134AB12000104E0", "[000FC134AB12000104E010071B0302]") +
            Exchange("18202CC134AB12000104E00001", "[000100]"))
        << QStringList{"Get System Info  E0040100 12AB34C1",
                       "UID E004010012AB34C1  DSFID 10  AFI 07  number of blocks 1b  block size 03",
                       "Get Mult.Blk.Sel Status", "block 00: security 01 locked",
                       "block 01: security 00 unlocked"};
    QTest::newRow("not a host frame, not a log line, message boxes")
        << (Line("10:00:00.000", "--> 0109000304FF0000") + QByteArray("noise \x01 here\r\n") +
            Line("10:00:01.000", "Failed to open port COM4") +
            Line("10:00:02.000", "Please, set Protocol"))
        << QStringList{"not a well-formed host frame (length 009 where the frame has 8 bytes): "
                       "0109000304FF0000  "
                       "(line 1)",
                       "line 2        not a log line: noise \x01 here",
                       "message box: Failed to open port COM4", "log: Please, set Protocol"};
}

void CliTraceTest::meaning() {
    QFETCH(QByteArray, log);
    QFETCH(QStringList, expected);
    CliRunner cli;
    const CliRunner::Result result = cli.Run({"trace", Write(cli, log)});
    QCOMPARE(result.status, 0);
    qsizetype at = 0;
    for (const QString& text : expected) {
        const qsizetype found = result.out.indexOf(text, at);
        QVERIFY2(found >= 0,
                 qPrintable(QStringLiteral("'%1' not in order in:\n%2").arg(text, result.out)));
        at = found + text.size();
    }
}

void CliTraceTest::jsonAndSummary() {
    CliRunner cli;
    const QByteArray log =
        Line("09:00:00.000", "COM3") + Exchange("14060100", "[][C134AB12000104E0,3F]") +
        Exchange(kRead, "[0112]") + Exchange(kRead, "[0112]") + Line("11:00:00.000", Frame(kRead)) +
        Line("11:00:00.050", "<-- (cut) [00") + Line("11:00:00.050", "*** Read TIMEOUT ***") +
        Line("11:00:01.000", Frame("FF")) + Line("11:00:42.000", "*** Read TIMEOUT ***") +
        Line("11:00:43.000", "<-- (late) OK") + Line("12:00:00.000", Frame("14060100")) +
        Line("12:00:00.100", "<-- [][C134AB12000104E0,3F]");
    const QString path = Write(cli, log);

    const CliRunner::Result json = cli.Run({"--json", "trace", path, "--summary"});
    QCOMPARE(json.status, 0);
    QList<QJsonObject> objects;
    for (const QString& line : json.out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
        QVERIFY2(document.isObject(), qPrintable(line));
        objects.append(document.object());
    }
    // The port event, six exchanges, the late bytes, the summary.
    QCOMPARE(objects.size(), 9);
    QCOMPARE(objects.at(0).value("event").toString(), QStringLiteral("port"));
    const QJsonObject read = objects.at(2);
    QCOMPARE(read.value("kind").toString(), QStringLiteral("exchange"));
    QCOMPARE(read.value("line").toInt(), 4);
    QCOMPARE(read.value("time").toString(), QStringLiteral("10:00:00.000"));
    QCOMPARE(read.value("request").toObject().value("uid").toString(),
             QStringLiteral("E004010012AB34C1"));
    QCOMPARE(read.value("error").toString(), QStringLiteral("12"));
    QCOMPARE(objects.at(4).value("outcome").toString(), QStringLiteral("cut"));
    QCOMPARE(objects.at(5).value("outcome").toString(), QStringLiteral("timeout"));
    QCOMPARE(objects.at(6).value("event").toString(), QStringLiteral("late-reply"));

    const QJsonObject summary = objects.last().value("summary").toObject();
    QCOMPARE(summary.value("exchanges").toInt(), 6);
    QCOMPARE(summary.value("timeouts").toInt(), 1);
    QCOMPARE(summary.value("cut_replies").toInt(), 1);
    QCOMPARE(summary.value("late_replies").toInt(), 1);
    QCOMPARE(summary.value("tag_errors").toObject().value("12 block locked").toInt(), 2);

    const CliRunner::Result text = cli.Run({"trace", "--summary", path});
    QCOMPARE(text.status, 0);
    QVERIFY2(text.out.contains("summary: 6 exchanges, 1 time-out, 1 late reply, 1 cut reply"),
             qPrintable(text.out));
    QVERIFY(text.out.contains("tag error 12 block locked: 2\n"));
    QVERIFY2(text.out.contains("tag 15693 E004010012AB34C1: first 10:00:00.000, last "
                               "12:00:00.000, 2 times\n"),
             qPrintable(text.out));
}

void CliTraceTest::refusesWhatIsNoLog_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("hello\nworld\n10:00:00.000 no tab\n");
    QByteArray noise(300000, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) % 251);
    QTest::newRow("binary noise") << noise;
}

void CliTraceTest::refusesWhatIsNoLog() {
    QFETCH(QByteArray, input);
    CliRunner cli;
    const QString path = Write(cli, input);
    const CliRunner::Result result = cli.Run({"trace", path});
    QCOMPARE(result.status, 2);
    QVERIFY2(result.err.contains(path + " is not a traffic log"), qPrintable(result.err));
    QCOMPARE(result.out, QString());

    const CliRunner::Result missing = cli.Run({"trace", cli.File("absent.log")});
    QCOMPARE(missing.status, 1);
    QVERIFY(missing.err.contains("absent.log"));
}

// A log cut off inside a line (a copy taken while the tool wrote it), read from stdin.
void CliTraceTest::cutOffLogAndStdin() {
    CliRunner cli;
    const QByteArray log =
        Exchange("FF", "TRF7960") + Line("10:00:01.000", Frame(kRead)) + QByteArray("10:00:01.1");
    const CliRunner::Result result = cli.Run({"trace", "-"}, log);
    QCOMPARE(result.status, 0);
    QVERIFY2(result.out.contains("Read Single Block"), qPrintable(result.out));
    QVERIFY(result.out.contains("no reply: the log ends here"));
    QVERIFY(result.out.contains("line 4        not a log line: 10:00:01.1"));
}

// A session talven-cli recorded against the board traces back to what the board answered.
void CliTraceTest::recordedSession() {
    CliRunner cli;
    cli.AddBoard(3, DemoScenario());
    QCOMPARE(cli.Run({"--log", "one.log", "inventory"}).status, 0);
    QCOMPARE(cli.Run({"--log", "two.log", "read", "E004010012AB34C1", "40"}).status, 1);
    QByteArray log;
    for (const char* name : {"one.log", "two.log"}) {
        QFile file(cli.File(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        log += file.readAll();
    }
    const CliRunner::Result result = cli.Run({"trace", "--summary", Write(cli, log)});
    QCOMPARE(result.status, 0);
    for (const char* text :
         {"reader found on COM3", "slot 1: E004010012AB34C1  M 7 A 7",
          "slot 8: E007000012345678  M 3 A 2", "slot 13: E0160200C0FFEE0D  M 2 A 2",
          "Read Single Block  E0040100 12AB34C1  block 40  flags 20: addressed",
          "tag error 10: block not available", "0 time-outs",
          "tag error 10 block not available: 1"})
        QVERIFY2(result.out.contains(QLatin1String(text)),
                 qPrintable(QStringLiteral("%1 not in:\n%2").arg(text, result.out)));
}

QTEST_GUILESS_MAIN(CliTraceTest)
#include "tst_cli_trace.moc"
