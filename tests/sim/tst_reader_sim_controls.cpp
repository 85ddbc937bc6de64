#include "pty_client.h"
#include "reader_sim_process.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kScenarios = QStringLiteral(TALVEN_SIM_SCENARIOS);
const QByteArray kIdentification = "Talven reader simulator, TRF7960 HF reader";

bool LinkExists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The by-id name and the pseudo-terminal of the line the program prints when the board is
// plugged in, or nothing when the line is not that.
QStringList Plugged(const QString& line, const QString& com = QStringLiteral("COM3")) {
    static const QRegularExpression form(QStringLiteral(
        "^talven-reader-sim: (COM\\d+) -> (by-id/talven-reader-sim-[^ ]+) -> (/dev/pts/\\d+) in "));
    const auto match = form.match(line);
    if (!match.hasMatch() || match.captured(1) != com) {
        return {};
    }
    return {match.captured(2), match.captured(3)};
}

// The reply to a frame written now, waiting up to 3 s for its first byte.
PtyClient::Received Reply(PtyClient& client, const QByteArray& payload) {
    if (!client.Write(PtyClient::Frame(payload))) {
        return {};
    }
    return client.Read(30, 3000);
}

} // namespace

class TestReaderSimControls : public QObject {
    Q_OBJECT

private slots:
    void init();
    void unplugAndPlugBack();
    void unplugAfterStaysUnpluggedOnce();
    void silentLateAndAnswer();
    void reloadsTheScenario();
    void refusedControls_data();
    void refusedControls();
    void serialNamesTheSameDevice();
    void serialInUseRefused();
    void comNumberOfALiveBoardRefused();
    void controlFifoRules();
    void controlFifoAfterAKilledBoard();

private:
    QString Path(const QString& name) const { return dir_->filePath(name); }
    QString Fifo() const { return Path(QStringLiteral("control")); }
    bool Control(const QByteArray& line) const {
        return ReaderSimProcess::Write(Fifo(), line + '\n');
    }

    std::unique_ptr<QTemporaryDir> dir_;
};

void TestReaderSimControls::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestReaderSimControls::unplugAndPlugBack() {
    ReaderSimProcess sim(dir_->path());
    const QStringList first =
        Plugged(sim.Start({"--serial", "bench-1", "--control", Fifo(), "--no-pacing"}));
    QCOMPARE(first.value(0), QStringLiteral("by-id/talven-reader-sim-bench-1"));
    const QString stable = Path(first[0]);
    PtyClient client(Path("COM3"));
    QCOMPARE(Reply(client, "FF").bytes, kIdentification);

    // A writer that closes without a line feed still ends its control.
    QVERIFY(ReaderSimProcess::Write(Fifo(), "unplug"));
    QCOMPARE(sim.Line(), QStringLiteral("talven-reader-sim: COM3 unplugged"));
    QVERIFY(!client.Write(PtyClient::Frame("FF")));
    QCOMPARE(errno, EIO);
    QVERIFY(!LinkExists(Path("COM3")));
    QVERIFY(!LinkExists(stable));
    QVERIFY(Control("unplug"));
    QVERIFY(sim.ErrorLine().contains("COM3 is unplugged already"));
    QVERIFY(sim.IsRunning());

    QVERIFY(Control("plug"));
    const QStringList again = Plugged(sim.Line());
    QCOMPARE(again.value(0), first[0]);
    QCOMPARE(QFileInfo(stable).symLinkTarget(), again[1]);
    // The handle from before the unplug stays dead; the same name leads to a line that answers.
    QVERIFY(!client.Write(PtyClient::Frame("FF")));
    PtyClient byName(stable);
    QCOMPARE(Reply(byName, "FF").bytes, kIdentification);
    QVERIFY(Control("plug"));
    QVERIFY(sim.ErrorLine().contains("COM3 is plugged in already"));
    QCOMPARE(Reply(byName, "FF").bytes, kIdentification);
}

// --unplug-after unplugs once: the board stays unplugged until plugged back, then stays in.
void TestReaderSimControls::unplugAfterStaysUnpluggedOnce() {
    ReaderSimProcess sim(dir_->path());
    QVERIFY(
        !Plugged(sim.Start({"--control", Fifo(), "--unplug-after", "1", "--no-pacing"})).isEmpty());
    {
        PtyClient client(Path("COM3"));
        QVERIFY(client.Write(PtyClient::Frame("FF")));
        QCOMPARE(sim.Line(), QStringLiteral("talven-reader-sim: COM3 unplugged"));
    }
    QVERIFY(!LinkExists(Path("COM3")));
    QVERIFY(sim.IsRunning());
    QVERIFY(Control("plug"));
    QVERIFY(!Plugged(sim.Line()).isEmpty());
    PtyClient client(Path("COM3"));
    for (int frame = 0; frame < 3; ++frame) {
        QCOMPARE(Reply(client, "FF").bytes, kIdentification);
    }
    QVERIFY(LinkExists(Path("COM3")));
}

void TestReaderSimControls::silentLateAndAnswer() {
    ReaderSimProcess sim(dir_->path());
    QVERIFY(!Plugged(sim.Start({"--control", Fifo(), "--no-pacing"})).isEmpty());
    PtyClient client(Path("COM3"));

    QVERIFY(Control("silent"));
    QCOMPARE(
        sim.Line(),
        QStringLiteral("talven-reader-sim: COM3 silent: frames are taken in and not answered"));
    QVERIFY(client.Write(PtyClient::Frame("FF")));
    QCOMPARE(client.Read(30, 300).bytes, QByteArray());

    QVERIFY(Control("late 300"));
    QCOMPARE(sim.Line(), QStringLiteral("talven-reader-sim: COM3 replies late by 300 ms once it "
                                        "answers"));
    QVERIFY(Control("answer"));
    QCOMPARE(sim.Line(), QStringLiteral("talven-reader-sim: COM3 answers, late by 300 ms"));
    const qint64 sent = PtyClient::NowNs();
    const PtyClient::Received late = Reply(client, "FF");
    QCOMPARE(late.bytes, kIdentification); // the frame sent while silent stays unanswered
    QVERIFY2(late.firstByteNs - sent >= 300'000'000,
             qPrintable(QString::number((late.firstByteNs - sent) / 1'000'000)));

    QVERIFY(Control("late 0"));
    QCOMPARE(sim.Line(), QStringLiteral("talven-reader-sim: COM3 replies without delay"));
    QCOMPARE(Reply(client, "FF").bytes, kIdentification);
}

// As SIGHUP does: the field becomes the file's.
void TestReaderSimControls::reloadsTheScenario() {
    const QString scenario = Path("field.json");
    QVERIFY(QFile::copy(kScenarios + "/demo.json", scenario));
    ReaderSimProcess sim(dir_->path());
    QVERIFY(!Plugged(sim.Start({"--control", Fifo(), "--scenario", scenario, "--no-pacing"}))
                 .isEmpty());
    PtyClient client(Path("COM3"));
    client.Write(PtyClient::Frame("0CFF"));
    QCOMPARE(Reply(client, "14060100").bytes.count(",1A]"), 1);

    QVERIFY(QFile::remove(scenario));
    QVERIFY(QFile::copy(kScenarios + "/empty.json", scenario));
    QVERIFY(Control("reload"));
    QCOMPARE(sim.Line(), QStringLiteral("talven-reader-sim: field changed: 0 ISO 15693, 0 ISO "
                                        "14443A, 0 ISO 14443B"));
    QCOMPARE(Reply(client, "14060100").bytes.count(",1A]"), 0);
}

void TestReaderSimControls::refusedControls_data() {
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("reason");
    QTest::newRow("plug while plugged") << QByteArray("plug") << "COM3 is plugged in already";
    QTest::newRow("late not a number") << QByteArray("late soon") << "\"soon\" is not one number";
    QTest::newRow("late too long") << QByteArray("late 60001") << "from 0 to 60000";
    QTest::newRow("late negative") << QByteArray("late -5") << "\"-5\" is not";
    QTest::newRow("late without time") << QByteArray("late") << "\"\" is not";
    QTest::newRow("late twice") << QByteArray("late 5 6") << "\"5 6\" is not";
    QTest::newRow("silent with argument") << QByteArray("silent now") << "takes no argument";
    QTest::newRow("unknown") << QByteArray("reboot") << "unknown control \"reboot\"";
    QTest::newRow("reload without scenario") << QByteArray("reload") << "no scenario file";
}

// A control that cannot be carried out says why and changes nothing: the board still answers
// at once (a late of 60 s or a silence would show), and nothing is said on stdout.
void TestReaderSimControls::refusedControls() {
    QFETCH(QByteArray, control);
    QFETCH(QString, reason);
    ReaderSimProcess sim(dir_->path());
    QVERIFY(!Plugged(sim.Start({"--control", Fifo(), "--no-pacing"})).isEmpty());
    PtyClient client(Path("COM3"));
    QVERIFY(Control(control));
    const QString error = sim.ErrorLine();
    QVERIFY2(error.startsWith("talven-reader-sim: ") && error.contains(reason), qPrintable(error));
    QCOMPARE(Reply(client, "FF").bytes, kIdentification);
    QCOMPARE(sim.Process().readAllStandardOutput(), QByteArray());
    QVERIFY(sim.IsRunning());
}

// A board started again with its serial is the same device: the same by-id name, also after a
// kill left its links behind.
void TestReaderSimControls::serialNamesTheSameDevice() {
    const QString stable = Path("by-id/talven-reader-sim-Line_7.a");
    {
        ReaderSimProcess sim(dir_->path());
        QCOMPARE(Plugged(sim.Start({"--serial", "Line_7.a", "--no-pacing"})).value(0),
                 QStringLiteral("by-id/talven-reader-sim-Line_7.a"));
        QCOMPARE(QFileInfo(Path("COM3")).symLinkTarget(), stable);
        sim.Process().terminate();
        QVERIFY(sim.Process().waitForFinished(30000));
        QCOMPARE(sim.Process().exitCode(), 0);
        QVERIFY(!LinkExists(stable));
    }
    {
        ReaderSimProcess sim(dir_->path());
        QVERIFY(!Plugged(sim.Start({"--serial", "Line_7.a", "--no-pacing"})).isEmpty());
        sim.Process().kill();
        QVERIFY(sim.Process().waitForFinished(30000));
        QVERIFY(LinkExists(stable));
    }
    ReaderSimProcess sim(dir_->path());
    const QStringList plugged = Plugged(sim.Start({"--serial", "Line_7.a", "--no-pacing"}));
    QCOMPARE(plugged.value(0), QStringLiteral("by-id/talven-reader-sim-Line_7.a"));
    QCOMPARE(QFileInfo(stable).symLinkTarget(), plugged[1]);
    PtyClient client(Path("COM3"));
    QCOMPARE(Reply(client, "FF").bytes, kIdentification);
}

void TestReaderSimControls::serialInUseRefused() {
    ReaderSimProcess first(dir_->path());
    QVERIFY(!Plugged(first.Start({"--serial", "A1", "--no-pacing"})).isEmpty());

    ReaderSimProcess second(dir_->path());
    QCOMPARE(second.Start({"--serial", "A1", "--com", "4"}), QString());
    QCOMPARE(second.ExitCode(), 1);
    const QString error = second.ErrorLine();
    QVERIFY2(error.contains(QStringLiteral("serial A1 is in use in %1: process %2")
                                .arg(dir_->path())
                                .arg(first.Process().processId())),
             qPrintable(error));
    QVERIFY(!LinkExists(Path("COM4")));
    PtyClient client(Path("COM3"));
    QCOMPARE(Reply(client, "FF").bytes, kIdentification);

    // Another port directory is another set of devices.
    QTemporaryDir elsewhere;
    ReaderSimProcess third(elsewhere.path());
    QCOMPARE(Plugged(third.Start({"--serial", "A1"})).value(0),
             QStringLiteral("by-id/talven-reader-sim-A1"));
}

// Two boards on one COM number: the second is refused and the first keeps its name; once the
// first has ended, killed or stopped, the name is free again.
void TestReaderSimControls::comNumberOfALiveBoardRefused() {
    auto first = std::make_unique<ReaderSimProcess>(dir_->path());
    QVERIFY(!Plugged(first->Start({"--serial", "A1", "--no-pacing"})).isEmpty());
    {
        ReaderSimProcess second(dir_->path());
        QCOMPARE(second.Start({"--serial", "B2"}), QString());
        QCOMPARE(second.ExitCode(), 1);
        const QString error = second.ErrorLine();
        QVERIFY2(error.contains(QStringLiteral("COM3 leads to talven-reader-sim-A1, a board that "
                                               "is plugged in (process %1)")
                                    .arg(first->Process().processId())),
                 qPrintable(error));
    }
    PtyClient client(Path("COM3"));
    QCOMPARE(Reply(client, "FF").bytes, kIdentification);

    first->Process().kill();
    QVERIFY(first->Process().waitForFinished(30000));
    ReaderSimProcess third(dir_->path());
    QCOMPARE(Plugged(third.Start({"--serial", "B2"})).value(0),
             QStringLiteral("by-id/talven-reader-sim-B2"));
}

void TestReaderSimControls::controlFifoRules() {
    {
        ReaderSimProcess sim(dir_->path());
        QVERIFY(!Plugged(sim.Start({"--control", Fifo()})).isEmpty());
        ReaderSimProcess rival(dir_->path());
        QCOMPARE(rival.Start({"--control", Fifo(), "--com", "4"}), QString());
        QCOMPARE(rival.ExitCode(), 1);
        QVERIFY(rival.ErrorLine().contains("is in use: another program reads its controls"));
        QVERIFY(Control("silent"));
        QVERIFY(sim.Line().contains("COM3 silent"));
        sim.Process().kill();
        QVERIFY(sim.Process().waitForFinished(30000));
    }
    {
        // A FIFO left behind by a killed board is taken over; the board removes it at its end.
        ReaderSimProcess sim(dir_->path());
        QVERIFY(!Plugged(sim.Start({"--control", Fifo()})).isEmpty());
        sim.Process().terminate();
        QVERIFY(sim.Process().waitForFinished(30000));
        QVERIFY(!LinkExists(Fifo()));
    }
    QFile file(Fifo());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ReaderSimProcess sim(dir_->path());
    QCOMPARE(sim.Start({"--control", Fifo()}), QString());
    QCOMPARE(sim.ExitCode(), 1);
    QVERIFY(sim.ErrorLine().contains("exists and is not a FIFO"));
    QVERIFY(QFileInfo(Fifo()).isFile());
}

// A board killed outright leaves no FIFO for a writer to wait on for ever: the writer finds none,
// leaves a plain file of its control and returns, and the next board takes that file away.
void TestReaderSimControls::controlFifoAfterAKilledBoard() {
    {
        ReaderSimProcess sim(dir_->path());
        QVERIFY(!Plugged(sim.Start({"--control", Fifo()})).isEmpty());
        ::kill(pid_t(sim.Process().processId()), SIGKILL);
        QVERIFY(sim.Process().waitForFinished(30000));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!LinkExists(Fifo()), 10000);
    QProcess writer;
    writer.start(QStringLiteral("/bin/sh"), {"-c", "echo unplug > \"$0\"", Fifo()});
    QVERIFY(writer.waitForFinished(10000));
    QCOMPARE(writer.exitCode(), 0);
    QVERIFY(QFileInfo(Fifo()).isFile());

    ReaderSimProcess next(dir_->path());
    const QString started = next.Start({"--control", Fifo()});
    QVERIFY2(!Plugged(started).isEmpty(), qPrintable(started + next.ErrorLine(1000)));
    QVERIFY(Control("silent"));
    QVERIFY(next.Line().contains("COM3 silent"));
}

QTEST_GUILESS_MAIN(TestReaderSimControls)
#include "tst_reader_sim_controls.moc"
