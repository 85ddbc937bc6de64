// The window program's command line, run as a person runs it: help, version and a refused
// argument end the program before anything opens Talven.log, and Qt's own options still work.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Far beyond what the answers take; a window that opened instead would never end by itself.
constexpr int kAnswerWaitMs = 30000;

struct Run {
    bool finished = false;
    int status = -1;
    QString out;
    QString err;
};

class Program {
public:
    Program() { QVERIFY2(m_workDir.isValid() && m_portDir.isValid(), "temporary directories"); }

    QString LogPath() const { return m_workDir.filePath(QStringLiteral("Talven.log")); }

    // A log left by an earlier run, written an hour ago.
    void LeaveEarlierLog() {
        QFile log(LogPath());
        QVERIFY(log.open(QIODevice::WriteOnly));
        QCOMPARE(log.write("10:00:00.000\tCOM9\r\n"), qint64(19));
        QVERIFY(log.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                QFileDevice::FileModificationTime));
    }

    // The process set up as a start from a shell: no reader anywhere, the given platform.
    void Prepare(QProcess& process, const QStringList& arguments, const QString& platform) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TALVEN_PORT_DIR"), m_portDir.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_workDir.path());
        process.setProgram(QStringLiteral(TALVEN_PROGRAM));
        process.setArguments(arguments);
    }

    Run RunToEnd(const QStringList& arguments, const QString& platform) const {
        QProcess process;
        Prepare(process, arguments, platform);
        process.start();
        Run run;
        run.finished = process.waitForStarted() && process.waitForFinished(kAnswerWaitMs);
        if (!run.finished) {
            process.kill();
            process.waitForFinished();
        }
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

private:
    QTemporaryDir m_workDir;
    QTemporaryDir m_portDir;
};

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void answersLeaveTheLogAlone_data();
    void answersLeaveTheLogAlone();
    void qtOptionsStartTheWindow();
};

void CommandLineTest::answersLeaveTheLogAlone_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("earlierLog");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the start of stdout
    QTest::addColumn<QString>("err"); // the end of stderr
    // The platform in the environment. Help, version and a refusal all come before Qt reaches
    // for a display, so none of them needs one: the environment names no platform that exists.
    QTest::addColumn<QString>("platform");
    const QString version = QStringLiteral("talven %1\n").arg(QStringLiteral(TALVEN_VERSION));
    const QString usage = QStringLiteral("Usage: talven [OPTION]...\n");
    const QString none;
    const QString noPlatform = QStringLiteral("no-such-platform");
    const QString tryHelp = QStringLiteral("Try 'talven --help' for more information.\n");
    QTest::newRow("--help, a log there")
        << QStringList{"--help"} << true << 0 << usage << none << noPlatform;
    QTest::newRow("-h, no log") << QStringList{"-h"} << false << 0 << usage << none << noPlatform;
    QTest::newRow("--version, a log there")
        << QStringList{"--version"} << true << 0 << version << none << noPlatform;
    QTest::newRow("--version, no log")
        << QStringList{"--version"} << false << 0 << version << none << noPlatform;
    QTest::newRow("--help after an unknown option")
        << QStringList{"--port", "--help"} << false << 0 << usage << none << noPlatform;
    QTest::newRow("Qt's options and --version")
        << QStringList{"-platform", "offscreen", "--version"} << true << 0 << version << none
        << noPlatform;
    QTest::newRow("unknown option, a log there")
        << QStringList{"--port"} << true << 2 << none
        << "talven: unknown option '--port'\n" + tryHelp << noPlatform;
    QTest::newRow("unknown option, no log")
        << QStringList{"-x"} << false << 2 << none << "talven: unknown option '-x'\n" + tryHelp
        << noPlatform;
    QTest::newRow("an argument, a log there")
        << QStringList{"COM3"} << true << 2 << none
        << "talven: unexpected argument 'COM3'\n" + tryHelp << noPlatform;
    QTest::newRow("a Qt option's value is no argument, an unknown option after it")
        << QStringList{"-style=fusion", "-qwindowtitle", "T", "-reverse", "--bogus"} << false << 2
        << none << "talven: unknown option '--bogus'\n" + tryHelp << noPlatform;
    QTest::newRow("Qt's options, then an unknown one")
        << QStringList{"-platform", "offscreen", "-style", "fusion", "--verbose"} << true << 2
        << none << "talven: unknown option '--verbose'\n" + tryHelp << noPlatform;
}

void CommandLineTest::answersLeaveTheLogAlone() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, earlierLog);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, platform);
    Program program;
    if (earlierLog)
        program.LeaveEarlierLog();
    const QFileInfo before(program.LogPath());

    const Run run = program.RunToEnd(arguments, platform);
    QVERIFY(run.finished);
    QCOMPARE(run.status, status);
    QVERIFY2(run.out.startsWith(out), qPrintable(run.out));
    QCOMPARE(run.out.isEmpty(), out.isEmpty());
    // Nothing of the toolkit has run: not even its warnings.
    QCOMPARE(run.err, err);

    const QFileInfo after(program.LogPath());
    QCOMPARE(after.exists(), earlierLog);
    if (earlierLog) {
        QFile log(program.LogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), QByteArray("10:00:00.000\tCOM9\r\n"));
        QCOMPARE(after.lastModified(), before.lastModified());
    }
}

// Qt takes its options before the program looks at what is left: with the platform given only
// on the command line (the environment names none that exists) the window starts and its start
// sequence writes the log.
void CommandLineTest::qtOptionsStartTheWindow() {
    Program program;
    QProcess process;
    program.Prepare(process, {"-platform", "offscreen", "-style", "fusion"},
                    QStringLiteral("no-such-platform"));
    process.start();
    QVERIFY(process.waitForStarted());
    // Discovery probes COM9 first and finds no reader there.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(program.LogPath()).size() > 0, kAnswerWaitMs);
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
    QFile log(program.LogPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY2(log.readLine().endsWith("\tCOM9\r\n"), qPrintable(program.LogPath()));
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_app_command_line.moc"
