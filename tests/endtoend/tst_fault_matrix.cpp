// Whatever the board does, the tool keeps running, says what happened, and the log file holds
// every line: one case per fault, driving the real window against the simulated board.
#include "app/main_window.h"
#include "iso15693/iso15693_page_template.h"
#include "link/reader_link.h"
#include "link/serial_port.h"
#include "tests/support/counting_log_window.h"
#include "tests/support/tool_fixture.h"

#include <QTest>

Q_DECLARE_METATYPE(BoardFaults)

namespace {

enum class Trouble {
    None,
    UnplugWhileOpen,     // the board vanishes between two exchanges
    ReopenThousandTimes, // the port is closed and opened again and again
};

BoardScenario TwoTags() {
    BoardScenario scenario;
    scenario.iso15693.push_back(BoardScenario::MakeTag(0xE007000011111111));
    scenario.iso15693.push_back(BoardScenario::MakeTag(0xE007000022222222));
    return scenario;
}

class FaultBench {
public:
    FaultBench() : m_board(m_tool.AddBoard(3, TwoTags())) {
        m_window = &m_tool.CreateMainWindow();
        m_page = m_window->Tabs().Page(0);
        m_counter = std::make_unique<CountingLogWindow>(*m_window);
        m_linesBefore = int(m_tool.LogFileLines().size());
        g_mainWindow = m_counter.get();
    }
    ~FaultBench() { g_mainWindow = m_window; }

    void Click(int id) { QTest::mouseClick(m_page->Control(id), Qt::LeftButton); }
    void SetProtocol() { Click(IDC_SET_PROTOCOL); }
    void Inventory() { Click(IDC_EXECUTE); }
    QString UidCount() const { return m_page->GetDlgItem(IDC_UID_COUNT).GetWindowText(); }

    ToolFixture& Tool() { return m_tool; }
    SimulatedBoard& Board() { return m_board; }
    MainWindow& Window() { return *m_window; }
    int LinesLogged() const { return m_linesBefore + m_counter->Lines(); }

private:
    ToolFixture m_tool;
    SimulatedBoard& m_board;
    MainWindow* m_window = nullptr;
    Dialog* m_page = nullptr;
    std::unique_ptr<CountingLogWindow> m_counter;
    int m_linesBefore = 0;
};

bool HasLineStartingWith(const QStringList& texts, const QString& start) {
    for (const QString& text : texts)
        if (text.startsWith(start))
            return true;
    return false;
}

} // namespace

class FaultMatrixTest : public QObject {
    Q_OBJECT
private slots:
    void faults_data();
    void faults();
};

void FaultMatrixTest::faults_data() {
    QTest::addColumn<BoardFaults>("faults");
    QTest::addColumn<int>("trouble");
    QTest::addColumn<QStringList>("expectedLines"); // each must start a line logged meanwhile
    const int interval = kTestCommandTimeouts.readInterval;
    BoardFaults silent;
    silent.silent = true;
    QTest::newRow("silent board") << silent << int(Trouble::None)
                                  << QStringList{"*** Read TIMEOUT ***"};
    BoardFaults shortGap;
    shortGap.gapMs = interval / 2;
    QTest::newRow("gap under the interval")
        << shortGap << int(Trouble::None) << QStringList{"<-- ["};
    BoardFaults longGap;
    longGap.gapMs = interval * 2;
    // The first half of the acknowledgement "OK" ends its read on its own.
    QTest::newRow("gap over the interval") << longGap << int(Trouble::None) << QStringList{"<-- O"};
    BoardFaults garbage;
    garbage.garbage = true;
    QTest::newRow("garbage") << garbage << int(Trouble::None) << QStringList{"<-- "};
    BoardFaults zero;
    zero.zeroByte = true;
    QTest::newRow("zero byte in a reply") << zero << int(Trouble::None) << QStringList{"<-- ["};
    BoardFaults oversized;
    oversized.oversized = true;
    QTest::newRow("reply over 2048 bytes")
        << oversized << int(Trouble::None) << QStringList{"<-- "};
    BoardFaults midRead;
    // The first inventory request, after the four frames of the set-up: half its reply comes.
    midRead.unplugAfterFrames = 5;
    // The half that came is logged as cut, never decoded as the reply.
    QTest::newRow("unplugged mid-read")
        << midRead << int(Trouble::None)
        << QStringList{"<-- (cut) [", "*** Write to port failed ***", "*** Read TIMEOUT ***"};
    QTest::newRow("unplugged while open, then replugged")
        << BoardFaults{} << int(Trouble::UnplugWhileOpen)
        << QStringList{"*** Write to port failed ***", "*** Read TIMEOUT ***",
                       "Failed to open port COM3"};
    QTest::newRow("1000 close and reopen cycles")
        << BoardFaults{} << int(Trouble::ReopenThousandTimes) << QStringList{"COM3"};
}

void FaultMatrixTest::faults() {
    QFETCH(BoardFaults, faults);
    QFETCH(int, trouble);
    QFETCH(QStringList, expectedLines);
    FaultBench bench;
    bench.SetProtocol();
    bench.Inventory();
    QCOMPARE(bench.UidCount(), QStringLiteral("2"));
    bench.Tool().Mark();

    // Replies in one piece, as the fixture plugs boards in: a busy machine splits no reply.
    faults.pacing = false;
    bench.Board().SetFaults(faults);
    switch (Trouble(trouble)) {
    case Trouble::None:
        bench.SetProtocol();
        bench.Inventory();
        bench.Inventory();
        break;
    case Trouble::UnplugWhileOpen:
        bench.Board().Unplug();
        bench.Inventory();
        // The next set-up closes the stale handle; the board is still away.
        bench.SetProtocol();
        break;
    case Trouble::ReopenThousandTimes:
        for (int cycle = 0; cycle < 1000; ++cycle)
            QCOMPARE(SendCommand(QStringLiteral("0CFF"), 1), 0);
        break;
    }
    const QStringList meanwhile = bench.Tool().TextsSinceMark();
    for (const QString& expected : expectedLines)
        QVERIFY2(HasLineStartingWith(meanwhile, expected),
                 qPrintable(expected + QStringLiteral(" not in:\n") +
                            meanwhile.join(QLatin1Char('\n'))));

    // Still responsive: the window handles its events and its buttons.
    bool ticked = false;
    QTimer::singleShot(0, [&ticked] { ticked = true; });
    QTRY_VERIFY(ticked);
    QTest::mouseClick(bench.Window().Control(1008), Qt::LeftButton); // Clear Log
    QCOMPARE(bench.Window().GetDlgItem(1012).GetWindowText(), QStringLiteral(" "));

    // The board back and the port reopened by the next set-up: it works again.
    bench.Board().SetFaults({.pacing = false});
    if (!bench.Board().IsPlugged())
        QVERIFY(bench.Board().Plug(bench.Tool().PortDir(), 3));
    bench.Tool().Mark();
    // A set-up whose first frame met a stale handle closes it; the next one reaches the board.
    bench.SetProtocol();
    bench.SetProtocol();
    bench.Inventory();
    QVERIFY2(bench.UidCount() == QStringLiteral("2"),
             qPrintable(bench.Tool().TextsSinceMark().join(QLatin1Char('\n'))));

    const QStringList lines = bench.Tool().LogFileLines();
    for (const QString& line : lines)
        QVERIFY2(IsWellFormedLogLine(line), qPrintable(line.left(80)));
    QCOMPARE(int(lines.size()), bench.LinesLogged());
}

QTEST_MAIN(FaultMatrixTest)
#include "tst_fault_matrix.moc"
