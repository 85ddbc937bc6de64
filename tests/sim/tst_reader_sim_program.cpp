#include "pty_client.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

const QString kProgram = QStringLiteral(TALVEN_READER_SIM);
const QString kScenarios = QStringLiteral(TALVEN_SIM_SCENARIOS);
// Far beyond what the program takes to start, answer a signal or end, also under the sanitizers
// on a busy machine; only a hang meets it.
constexpr int kProcessWaitMs = 30000;

bool LinkExists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

class TestReaderSimProgram : public QObject {
    Q_OBJECT

private slots:
    void runsDemoUntilTerminated();
    void relativePortDirectory();
    void fieldChangesOnHangUp();
    void tagFromDumpFile();
    void badArguments_data();
    void badArguments();
    void help();
};

void TestReaderSimProgram::runsDemoUntilTerminated() {
    QTemporaryDir dir;
    QProcess sim;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALVEN_PORT_DIR"), dir.path());
    sim.setProcessEnvironment(environment);
    sim.start(kProgram, {"--com", "7", "--scenario", kScenarios + "/demo.json", "--no-pacing"});
    QVERIFY(sim.waitForStarted());
    QVERIFY(sim.waitForReadyRead(kProcessWaitMs));
    const QString line = QString::fromLocal8Bit(sim.readLine()).trimmed();
    const QRegularExpression expected(
        QStringLiteral("^talven-reader-sim: COM7 -> (by-id/talven-reader-sim-\\d+-\\d+) -> "
                       "(/dev/pts/\\d+) in ") +
        QRegularExpression::escape(dir.path()) + '$');
    const auto match = expected.match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    const QString link = dir.filePath(QStringLiteral("COM7"));
    const QString stable = dir.filePath(match.captured(1));
    QCOMPARE(QFileInfo(link).symLinkTarget(), stable);
    QCOMPARE(QFileInfo(stable).symLinkTarget(), match.captured(2));

    {
        PtyClient client(link);
        QVERIFY(client.Exchange("FF").contains("TRF79"));
        client.Write(PtyClient::Frame("0CFF"));
        QCOMPARE(client.Exchange("14060100").count(",1A]"), 1);
        client.Write(PtyClient::Frame("0AFF"));
        QCOMPARE(client.Exchange("1000210109"), QByteArray("OK"));
        QCOMPARE(client.Exchange("A001"), QByteArray("[04A1B2C3D4][041122BF3344556644]"));
    }

    ::kill(pid_t(sim.processId()), SIGTERM);
    QVERIFY(sim.waitForFinished(kProcessWaitMs));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(!LinkExists(link));
    QVERIFY(!LinkExists(stable));
}

// The start line names the by-id link from the port directory, however that was given.
void TestReaderSimProgram::relativePortDirectory() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("ports"));
    QProcess sim;
    sim.setWorkingDirectory(dir.path());
    sim.start(kProgram, {"--port-dir", "ports", "--serial", "rel"});
    QVERIFY(sim.waitForReadyRead(kProcessWaitMs));
    const QString line = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY2(line.startsWith("talven-reader-sim: COM3 -> by-id/talven-reader-sim-rel -> /dev/pts/"),
             qPrintable(line));
    QVERIFY2(line.endsWith(" in " + QDir(dir.path()).canonicalPath() + "/ports"), qPrintable(line));
    sim.terminate();
    QVERIFY(sim.waitForFinished(kProcessWaitMs));
}

// SIGHUP reads the scenario file again: the tags of the new field answer, the others are gone.
void TestReaderSimProgram::fieldChangesOnHangUp() {
    QTemporaryDir dir;
    const QString scenario = dir.filePath(QStringLiteral("field.json"));
    QVERIFY(QFile::copy(kScenarios + "/demo.json", scenario));
    QProcess sim;
    sim.start(kProgram, {"--port-dir", dir.path(), "--scenario", scenario, "--no-pacing"});
    QVERIFY(sim.waitForReadyRead(kProcessWaitMs));
    sim.readLine();
    PtyClient client(dir.filePath(QStringLiteral("COM3")));
    client.Write(PtyClient::Frame("0CFF"));
    QCOMPARE(client.Exchange("14060100").count(",1A]"), 1);

    QFile file(scenario);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"iso15693": [{"uid": "E0040100AABBCC02", "signal": "2B"}]})");
    file.close();
    ::kill(pid_t(sim.processId()), SIGHUP);
    QVERIFY(sim.waitForReadyRead(kProcessWaitMs));
    QCOMPARE(QString::fromLocal8Bit(sim.readLine()).trimmed(),
             QStringLiteral("talven-reader-sim: field changed: 1 ISO 15693, 0 ISO 14443A, 0 ISO "
                            "14443B"));
    const QByteArray inventory = client.Exchange("14060100");
    QCOMPARE(inventory.count(",1A]"), 0);
    QVERIFY(inventory.contains("[02CCBBAA000104E0,2B]"));

    // A file that cannot be read leaves the field as it was.
    QVERIFY(QFile::remove(scenario));
    ::kill(pid_t(sim.processId()), SIGHUP);
    sim.setReadChannel(QProcess::StandardError);
    QVERIFY(sim.waitForReadyRead(kProcessWaitMs));
    QVERIFY(sim.readAllStandardError().contains("field unchanged"));
    QVERIFY(client.Exchange("14060100").contains("[02CCBBAA000104E0,2B]"));
    sim.terminate();
    QVERIFY(sim.waitForFinished(kProcessWaitMs));
    QCOMPARE(sim.exitCode(), 0);
}

// --tag puts the tag of a talven-cli dump file in the field: its UID, AFI, memory (shown most
// significant byte first in the file, sent in memory order) and locks.
void TestReaderSimProgram::tagFromDumpFile() {
    QTemporaryDir dir;
    const QString dump = dir.filePath(QStringLiteral("tag.json"));
    QFile file(dump);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"uid": "E004010012345678", "dsfid": null, "afi": "07", "blockSize": 4,
                   "blockCount": 2, "byteOrder": "msb-first", "blocks": [
                   {"block": "00", "data": "010E40E1", "locked": false, "security": "00"},
                   {"block": "01", "data": "AABBCCDD", "locked": true, "security": "01"}]})");
    file.close();
    QProcess sim;
    sim.start(kProgram, {"--port-dir", dir.path(), "--tag", dump, "--no-pacing"});
    QVERIFY(sim.waitForReadyRead(kProcessWaitMs));
    sim.readLine();
    PtyClient client(dir.filePath(QStringLiteral("COM3")));
    client.Write(PtyClient::Frame("0CFF"));
    const QByteArray inventory = client.Exchange("14060100");
    QVERIFY2(inventory.contains("[78563412000104E0,"), inventory.constData());
    QCOMPARE(client.Exchange("18002000"), QByteArray("[00E1400E01]"));
    // Block 01 is locked: the tag answers a write with an error.
    QCOMPARE(client.Exchange("18002101DDCCBBAA").left(3), QByteArray("[01"));
    // System information: DSFID left out (null in the dump), AFI 07, 2 blocks of 4 bytes.
    QVERIFY(client.Exchange("18002B").startsWith("[000E78563412000104E0070103"));
    sim.terminate();
    QVERIFY(sim.waitForFinished(kProcessWaitMs));
}

void TestReaderSimProgram::badArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no port directory") << QStringList{} << "TALVEN_PORT_DIR";
    QTest::newRow("port directory missing")
        << QStringList{"--port-dir", "/nonexistent"} << "no port directory /nonexistent";
    QTest::newRow("unknown option") << QStringList{"--port-dir", "/tmp", "--bogus"} << "bogus";
    QTest::newRow("COM not a number")
        << QStringList{"--port-dir", "/tmp", "--com", "x"} << "--com must be";
    QTest::newRow("negative latency")
        << QStringList{"--port-dir", "/tmp", "--latency", "-5"} << "--latency must be";
    QTest::newRow("stray argument") << QStringList{"--port-dir", "/tmp", "COM3"} << "COM3";
    QTest::newRow("missing scenario")
        << QStringList{"--port-dir", "/tmp", "--scenario", "/nonexistent.json"}
        << "/nonexistent.json";
    QTest::newRow("empty serial") << QStringList{"--port-dir", "/tmp", "--serial", ""} << "empty";
    QTest::newRow("serial with a slash")
        << QStringList{"--port-dir", "/tmp", "--serial", "a/b"} << "not '/'";
    QTest::newRow("serial with a space")
        << QStringList{"--port-dir", "/tmp", "--serial", "a b"} << "not ' '";
    QTest::newRow("serial too long")
        << QStringList{"--port-dir", "/tmp", "--serial", QString(65, u'x')} << "longer than 64";
    QTest::newRow("empty control path")
        << QStringList{"--port-dir", "/tmp", "--control", ""} << "--control: the path is empty";
    QTest::newRow("missing tag dump")
        << QStringList{"--port-dir", "/tmp", "--tag", "/nonexistent.json"}
        << "cannot read /nonexistent.json";
    QTest::newRow("tag dump of another format")
        << QStringList{"--port-dir", "/tmp", "--tag", kScenarios + "/demo.json"}
        << "not a talven-cli dump";
    QTest::newRow("invalid scenario")
        << QStringList{"--port-dir", "/tmp", "--scenario", kScenarios + "/../README.md"}
        << "not valid JSON";
}

void TestReaderSimProgram::badArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess sim;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TALVEN_PORT_DIR"));
    sim.setProcessEnvironment(environment);
    sim.start(kProgram, arguments);
    QVERIFY(sim.waitForFinished(kProcessWaitMs));
    QCOMPARE(sim.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(sim.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestReaderSimProgram::help() {
    QProcess sim;
    sim.start(kProgram, {"--help"});
    QVERIFY(sim.waitForFinished(kProcessWaitMs));
    QCOMPARE(sim.exitCode(), 0);
    const QString text = QString::fromLocal8Bit(sim.readAllStandardOutput());
    for (const char* needed : {"TRF7960", "TALVEN_PORT_DIR", "--scenario", "iso15693",
                               "--unplug-after", "--serial", "--control", "late MS", "reload"}) {
        QVERIFY2(text.contains(QLatin1String(needed)), needed);
    }
}

QTEST_GUILESS_MAIN(TestReaderSimProgram)
#include "tst_reader_sim_program.moc"
