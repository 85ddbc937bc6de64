// talven-cli's find over several ticks: tags entering and leaving the field while it runs, and
// Ctrl-C ending it with the ticks so far written.
#include "cli_runner.h"
#include "link/serial_line.h"

#include <QElapsedTimer>
#include <QTest>

#include <csignal>

namespace {

// The frames of discovery (one identification on COM3) and of one tick with all protocols.
constexpr int kDiscoveryPayloads = 1;
constexpr int kTickPayloads = 9;

// The demo field after one ISO 15693 tag entered and one ISO 14443A card left.
BoardScenario ChangedField() {
    BoardScenario field = DemoScenario();
    BoardScenario::Iso15693Tag entering = BoardScenario::MakeTag(0xE0040100AABBCC02ULL);
    field.iso15693.push_back(entering);
    field.iso14443a.erase(field.iso14443a.begin());
    return field;
}

// Whole lines, each ending in a line feed.
QStringList WholeLines(const QString& output) {
    if (!output.isEmpty() && !output.endsWith('\n'))
        return {QStringLiteral("(cut line) ") + output.section('\n', -1)};
    return output.split('\n', Qt::SkipEmptyParts);
}

} // namespace

class CliSearchTest : public QObject {
    Q_OBJECT
private slots:
    void tagsEnterAndLeave();
    void interrupted_data();
    void interrupted();
};

// The field changes after tick 1 and back after tick 2; each change is listed once, at the tick
// that saw it.
void CliSearchTest::tagsEnterAndLeave() {
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario());
    const std::unique_ptr<QProcess> find = cli.Start(Words("find --ticks 3 --changes"));
    // The replies of a tick's last request are made as its frame arrives: from then on the field
    // may change for the next tick.
    QVERIFY(board.WaitForPayloads(kDiscoveryPayloads + kTickPayloads, 30000));
    board.ChangeField(ChangedField());
    QVERIFY(board.WaitForPayloads(kDiscoveryPayloads + 2 * kTickPayloads, 30000));
    board.ChangeField(DemoScenario());
    QVERIFY(find->waitForFinished(30000));
    QCOMPARE(find->exitCode(), 0);
    QCOMPARE(WithoutTimes(QString::fromUtf8(find->readAllStandardOutput())),
             QStringLiteral("T 1 enter 15693 E004010012AB34C1 NXP Semiconductors ICODE SLI\n"
                            "T 1 enter 15693 E007000012345678 Texas Instruments Tag-it HF-I "
                            "Plus (inlay)\n"
                            "T 1 enter 15693 E0160200C0FFEE0D EM Microelectronic-Marin\n"
                            "T 1 enter 14443A 04A1B2C3D4\n"
                            "T 1 enter 14443A 041122BF3344556644\n"
                            "T 1 enter 14443B 11223344\n"
                            "T 2 enter 15693 E0040100AABBCC02 NXP Semiconductors ICODE "
                            "SLI\n"
                            "T 2 leave 14443A 04A1B2C3D4\n"
                            "T 3 leave 15693 E0040100AABBCC02 NXP Semiconductors ICODE "
                            "SLI\n"
                            "T 3 enter 14443A 04A1B2C3D4\n"));
    QCOMPARE(board.Payloads().size(), kDiscoveryPayloads + 3 * kTickPayloads);
}

void CliSearchTest::interrupted_data() {
    QTest::addColumn<bool>("readerFallsSilent");
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl-C between replies") << false << SIGINT;
    QTest::newRow("Ctrl-C while a read waits for a silent reader") << true << SIGINT;
    QTest::newRow("SIGTERM") << false << SIGTERM;
}

// Ctrl-C ends the search at once, with every tick that ended written in whole and none that was
// cut short; the process exits normally and the port is free again.
void CliSearchTest::interrupted() {
    QFETCH(bool, readerFallsSilent);
    QFETCH(int, signal);
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario());
    // The time-out is far beyond the test: a read for the silent reader is still waiting.
    const std::unique_ptr<QProcess> find = cli.Start(Words("--timeout 60 --json find"));
    QVERIFY(board.WaitForPayloads(kDiscoveryPayloads + 2 * kTickPayloads + 2, 30000));
    if (readerFallsSilent) {
        // A read now waits 41 s for a reply that never comes.
        board.SetFaults(BoardFaults{.silent = true});
        const int sent = int(board.Payloads().size());
        QVERIFY(board.WaitForPayloads(sent + 1, 30000));
        QTest::qWait(200);
    }
    QElapsedTimer timer;
    timer.start();
    ::kill(pid_t(find->processId()), signal);
    // Far short of the silent reader's 41 s read, however busy the machine.
    QVERIFY(find->waitForFinished(20000));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(find->exitStatus(), QProcess::NormalExit);
    QCOMPARE(find->exitCode(), 0);

    const QStringList lines = WholeLines(QString::fromUtf8(find->readAllStandardOutput()));
    QVERIFY2(lines.size() >= 6 && lines.size() % 3 == 0, qPrintable(lines.join('\n')));
    for (int at = 0; at < lines.size(); ++at) {
        const QString tick = QStringLiteral(R"("tick":%1,)").arg(at / 3 + 1);
        QVERIFY2(lines.at(at).contains(tick) && lines.at(at).endsWith("]}"),
                 qPrintable(lines.at(at)));
    }
    SerialLine line;
    QVERIFY(line.Open(cli.PortDir() + "/COM3"));
}

QTEST_GUILESS_MAIN(CliSearchTest)
#include "tst_cli_search.moc"
