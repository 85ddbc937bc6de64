// talven-reader-sim --replay: a session talven-cli recorded against the simulated board, played
// back by the board program without the field, gives the same log; a frame the recording does
// not hold is reported and not answered; the end of the recording is said.
#include "cli_runner.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// The commands of the session, each with the log file it writes.
const QList<QStringList> kSession{
    {"inventory"},
    {"read", "E004010012AB34C1", "00"},
    {"write", "E004010012AB34C1", "05", "11223344"},
    {"read", "E004010012AB34C1", "05", "01"},
    {"find", "--ticks", "2"},
};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The texts of a log without their times.
QStringList Texts(const QByteArray& log) {
    QStringList texts;
    for (const QByteArray& line : log.split('\n')) {
        if (!line.isEmpty())
            texts.append(QString::fromLatin1(line.mid(13)).trimmed());
    }
    return texts;
}

// Runs the session's commands from firstStep, then one whose reply comes after its read gave up and
// one that follows it, each with a log; returns the logs one after the other.
QByteArray RunSession(CliRunner& cli, const QString& prefix,
                      const std::function<void(int)>& beforeStep = {}, int firstStep = 0) {
    QByteArray log;
    QList<QStringList> steps = kSession;
    steps.append({"--timeout", "1", "--port", "COM4", "raw", "F0FF"});
    steps.append({"--port", "COM4", "raw", "F000"});
    for (int i = firstStep; i < steps.size(); ++i) {
        if (beforeStep)
            beforeStep(i);
        const QString file = QStringLiteral("%1-%2.log").arg(prefix).arg(i);
        cli.Run(QStringList{"--log", file} + steps.at(i));
        log += ReadAll(cli.File(file));
    }
    return log;
}

// talven-reader-sim run as a program in the runner's port directory: by default replaying a
// recording.
class ReplayBoard {
public:
    ReplayBoard(const CliRunner& cli, const QString& recording)
        : ReplayBoard(cli, QStringList{"--replay", recording}) {}
    ReplayBoard(const CliRunner& cli, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TALVEN_PORT_DIR"), cli.PortDir());
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(TALVEN_READER_SIM), arguments);
        m_process.waitForStarted();
        // Ready once it says where it is plugged in.
        while (!m_out.contains(" -> ") && m_process.waitForReadyRead(10000))
            m_out += m_process.readAllStandardOutput();
    }
    ~ReplayBoard() {
        m_process.terminate();
        m_process.waitForFinished(10000);
    }
    QString Out() {
        m_out += m_process.readAllStandardOutput();
        return QString::fromLatin1(m_out);
    }
    QString Err() {
        m_err += m_process.readAllStandardError();
        return QString::fromLatin1(m_err);
    }

private:
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

} // namespace

class CliReplayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameLogWithoutTheBoard();
    void differentFrameAndTheEnd();
    void unplugReplayed();

private:
    QByteArray m_recording;
    CliRunner m_recorder;
};

// The recording: a demo board on COM4, late by 1.5 s for the sixth command (read with a 1 s
// time-out: its probe is not answered in time), its reply then waiting in the line for the
// seventh.
void CliReplayTest::initTestCase() {
    SimulatedBoard& board = m_recorder.AddBoard(4, DemoScenario());
    m_recording = RunSession(m_recorder, QStringLiteral("rec"), [&board](int step) {
        if (step == 5)
            board.SetFaults(BoardFaults{.latencyMs = 1500, .pacing = false});
        if (step == 6) {
            QTest::qWait(1000); // the late reply has come
            board.SetFaults(BoardFaults{.pacing = false});
        }
    });
    const QStringList texts = Texts(m_recording);
    QVERIFY(texts.contains("**** COM Port found! ****"));
    QVERIFY(texts.contains("*** Read TIMEOUT ***"));
    QVERIFY(texts.contains("<-- (late) Talven reader simulator, TRF7960 HF reader"));
}

void CliReplayTest::sameLogWithoutTheBoard() {
    CliRunner cli;
    const QString recording = cli.File("recorded.log");
    QVERIFY(WriteFile(recording, m_recording));
    ReplayBoard replay(cli, recording);
    QVERIFY2(replay.Out().contains("COM4 -> "), qPrintable(replay.Out()));
    const QByteArray played = RunSession(cli, QStringLiteral("play"), [](int step) {
        if (step == 6)
            QTest::qWait(1000);
    });
    QCOMPARE(Texts(played), Texts(m_recording));
    QCOMPARE(replay.Err(), QString());
}

// The first command asks for an AFI the recording's inventory did not: its frame takes the
// recorded one's place unanswered, and the rest of the session plays as recorded.
void CliReplayTest::differentFrameAndTheEnd() {
    CliRunner cli;
    const QString recording = cli.File("recorded.log");
    QVERIFY(WriteFile(recording, m_recording));
    ReplayBoard replay(cli, recording);
    const CliRunner::Result different =
        cli.Run({"--log", "different.log", "--timeout", "0.5", "inventory", "--afi", "07"});
    QCOMPARE(different.status, 3);
    const QStringList recordedTexts = Texts(m_recording);
    const QStringList differentTexts = Texts(ReadAll(cli.File("different.log")));
    const qsizetype inventory = recordedTexts.indexOf("--> 010B000304140401000000");
    QVERIFY(inventory > 0);
    QCOMPARE(differentTexts.mid(0, inventory), recordedTexts.mid(0, inventory));
    QCOMPARE(differentTexts.mid(inventory),
             QStringList({"--> 010C00030414140107000000", "*** Read TIMEOUT ***"}));
    QTRY_VERIFY(replay.Err().contains(
        QStringLiteral("replay: frame 010C00030414140107000000 differs from the recorded frame "
                       "010B000304140401000000 of line %1; not answered")
            .arg(inventory + 1)));

    const QByteArray played = RunSession(
        cli, QStringLiteral("play"),
        [](int step) {
            if (step == 6)
                QTest::qWait(1000);
        },
        1);
    QCOMPARE(Texts(played), recordedTexts.mid(inventory + 2));
    QVERIFY(!replay.Out().contains("ended"));
    const CliRunner::Result after = cli.Run({"--timeout", "0.5", "--port", "COM4", "raw", "FF"});
    QCOMPARE(after.status, 3);
    QTRY_VERIFY(replay.Out().contains("the recording has ended after"));
}

// A search during which the board is unplugged and plugged back: the replayed board vanishes at
// the same frame, the tool's opens fail, and the board comes back as the recorded one did.
void CliReplayTest::unplugReplayed() {
    CliRunner recorder;
    const QString control = recorder.File("control");
    QByteArray recorded;
    {
        ReplayBoard board(recorder, QStringList{"--com", "4", "--no-pacing", "--unplug-after", "20",
                                                "--control", control, "--scenario",
                                                TALVEN_DEMO_SCENARIO_FILE});
        const auto search = recorder.Start({"--log", "search.log", "find", "--ticks", "26"});
        QTRY_VERIFY_WITH_TIMEOUT(board.Out().contains("COM4 unplugged"), 20000);
        QTest::qWait(300);
        QFile fifo(control);
        QVERIFY(fifo.open(QIODevice::WriteOnly));
        fifo.write("plug\n");
        fifo.close();
        QVERIFY(search->waitForFinished(60000));
        recorded = ReadAll(recorder.File("search.log"));
    }
    const QStringList recordedTexts = Texts(recorded);
    const qsizetype failed = recordedTexts.indexOf("Failed to open port COM4");
    QVERIFY2(failed > 0, qPrintable(recordedTexts.join('|')));

    CliRunner cli;
    const QString recording = cli.File("recorded.log");
    QVERIFY(WriteFile(recording, recorded));
    ReplayBoard replay(cli, recording);
    // Fewer ticks than recorded: however many ticks the port fails in, the recording lasts.
    const CliRunner::Result played = cli.Run({"--log", "play.log", "find", "--ticks", "20"});
    QCOMPARE(played.status, 0);
    const QStringList texts = Texts(ReadAll(cli.File("play.log")));
    // The same up to the port failing to open, and the board back as it was.
    QCOMPARE(texts.mid(0, failed + 1), recordedTexts.mid(0, failed + 1));
    QVERIFY2(played.err.contains("the reader is gone") && played.err.contains("answers again"),
             qPrintable(played.err));
    QVERIFY(played.out.endsWith(" 14443B 11223344\n"));
    QTRY_VERIFY(replay.Out().contains("COM4 unplugged"));
    QVERIFY2(!replay.Err().contains("differs"), qPrintable(replay.Err()));
}

QTEST_GUILESS_MAIN(CliReplayTest)
#include "tst_cli_replay.moc"
