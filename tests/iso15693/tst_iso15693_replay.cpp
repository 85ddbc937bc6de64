// A session recorded in the window against the simulated board, replayed by a board that
// answers from the recorded Talven.log alone: the window driven through the same steps writes
// the same log, lines and order, but for the times.
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "finder/tag_finder_page.h"
#include "finder/tag_finder_page_template.h"
#include "iso15693/iso15693_page_template.h"
#include "link/reader_link.h"
#include "page_driver.h"
#include "sim/session_replay.h"
#include "tests/finder/finder_page_probe.h"
#include "tests/support/counting_log_window.h"
#include "tests/support/operator_input.h"
#include "tests/support/tool_fixture.h"

#include <QFile>
#include <QTest>

namespace {

constexpr int kWaitMs = 60000;
// The search's frame during whose read the operator clicks Stop: the third tick's ISO 15693
// set-up, whose acknowledgement the tick waits for (a tick writes nine frames). The recording's
// board leaves it unanswered, so in both runs only the Stop ends that wait.
constexpr int kTickFrames = 9;
constexpr int kStopAtFrame = 2 * kTickFrames + 2;

// Queues the operator's click on a control into the window system's queue as the window logs
// its n-th frame: the click is there before the read of that frame's reply begins.
class ClickAtFrame : public CountingLogWindow {
public:
    ClickAtFrame(MainWindow& window, int frame, QWidget* control)
        : CountingLogWindow(window), m_left(frame), m_click(control) {
        g_mainWindow = this;
    }
    ~ClickAtFrame() { g_mainWindow = m_window; }
    ClickAtFrame(const ClickAtFrame&) = delete;
    ClickAtFrame& operator=(const ClickAtFrame&) = delete;

    void LogLine(const QString& text) override {
        CountingLogWindow::LogLine(text);
        if (m_left > 0 && text.startsWith(QLatin1String("--> ")) && --m_left == 0)
            m_click.Queue();
    }
    bool Clicked() const { return m_left == 0; }

private:
    LogWindow* m_window = g_mainWindow;
    int m_left;
    OperatorClick m_click;
};

// Discovery, Set Protocol and an inventory, a read, a write and the block read back, a switch;
// a search of a few ticks that the operator stops while it waits for the reader; a read whose
// reply comes late, in time for the next; the board unplugged in the middle of a reply, a
// command on the missing port, the board plugged back. The board's faults are set only while
// recording: the replayed board answers as the recorded one did.
void Steps(ToolFixture& tool, SimulatedBoard& board, bool recording) {
    const auto fault = [&](const BoardFaults& faults) {
        if (recording)
            board.SetFaults(faults);
    };
    MainWindow& window = OpenOverBoard(tool, board);
    PageDriver page(window);
    QVERIFY(page.SetUpAndInventory());
    page.ChooseCommand(IDC_READ_SINGLE_BLOCK);
    page.SetChecked(IDC_ADDRESSED_FLAG, true);
    QVERIFY(page.Pick(IDC_UID, 0));
    page.Type(IDC_FIRST_BLOCK, QStringLiteral("01"));
    page.Execute();
    page.ChooseCommand(IDC_WRITE_SINGLE_BLOCK);
    page.Type(IDC_FIRST_BLOCK, QStringLiteral("01"));
    page.Type(IDC_DATA, QStringLiteral("11223344"));
    page.Execute();
    page.ChooseCommand(IDC_READ_SINGLE_BLOCK);
    page.Execute();
    ClickSwitch(window, IDC_AGC_ON);

    QVERIFY(ShowPage(window, 1));
    TagFinderPage& finder = *FinderPage(window);
    board.ClearPayloads();
    fault({.silent = true, .pacing = false, .sparedFrames = kStopAtFrame - 1});
    {
        ClickAtFrame stop(window, kStopAtFrame, finder.Control(IDC_RUN_STOP));
        OperatorClick(finder.Control(IDC_RUN_STOP)).Queue();
        QVERIFY(
            RunEventLoopUntil([&] { return stop.Clicked() && g_tagSearchRunning == 0; }, kWaitMs));
        // No tick after the Stop.
        RunEventLoopUntil([] { return false; }, 3 * TagFinderPage::kSearchPeriodMs);
    }
    QCOMPARE(int(board.Payloads().size()), kStopAtFrame);

    QVERIFY(ShowPage(window, 0));
    fault({.latencyMs = 3 * kTestCommandTimeouts.readConstant, .pacing = false});
    page.Execute();
    QVERIFY(RunEventLoopUntil([&] { return board.UnreadBytes() > 0; }, kWaitMs));
    fault(kBurstReplies);
    page.Execute();

    fault({.unplugAfterFrames = 1, .pacing = false});
    page.Execute();
    QVERIFY(RunEventLoopUntil([&] { return !board.IsPlugged(); }, kWaitMs));
    // The stale handle fails the write; the next set-up closes it and finds the port missing.
    page.Execute();
    page.SetProtocol();
    fault(kBurstReplies);
    QVERIFY(board.Plug(tool.PortDir(), 3));
    page.SetProtocol();
    page.Execute();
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

} // namespace

class Iso15693ReplayTest : public QObject {
    Q_OBJECT
private slots:
    void windowSessionReplayed();
};

void Iso15693ReplayTest::windowSessionReplayed() {
    QByteArray recorded;
    QStringList boxes;
    {
        ToolFixture tool;
        SimulatedBoard& board = tool.AddBoard(3, OneTag(), kBurstReplies);
        Steps(tool, board, true);
        if (QTest::currentTestFailed())
            return;
        recorded = tool.LogFileBytes();
        boxes = tool.BoxTexts();
    }
    const QStringList expected = Texts(recorded);
    QVERIFY(expected.contains("<-- [0044332211]")); // the block written, read back
    // The Stop ended the wait of the third tick's set-up; the read after it timed out, and its
    // reply came in time for the next frame.
    const qsizetype late = expected.indexOf("<-- (late) [0044332211]");
    QVERIFY(late > 0);
    QCOMPARE(expected.mid(late - 5, 5),
             QStringList({"--> 010C00030410002101020000", "COM3", "*** Read TIMEOUT ***",
                          "--> 011300030418202078563412000007E0010000", "*** Read TIMEOUT ***"}));
    // The board went in the middle of a reply; its port failed to open until it came back.
    const qsizetype cut = expected.indexOf("<-- (cut) [00443");
    QVERIFY(cut > late);
    QVERIFY(expected.indexOf("Failed to open port COM3") > cut);
    QCOMPARE(expected.last(), QStringLiteral("<-- [0044332211]"));

    ToolFixture tool;
    const QString path = QDir(tool.WorkDir()).filePath(QStringLiteral("recorded.log"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(recorded);
    file.close();
    QString error;
    std::optional<sim::RecordedSession> session = sim::ReadRecordedSession(path, &error);
    QVERIFY2(session, qPrintable(error));
    QCOMPARE(session->comNumber, 3);
    // A board with an empty field: every answer comes from the recording.
    SimulatedBoard& board = tool.AddBoard(3, {}, kBurstReplies);
    board.SetReplay(std::make_shared<sim::SessionReplay>(std::move(*session)));
    Steps(tool, board, false);
    QFile::remove(path);
    QCOMPARE(tool.LogFileTexts(), expected);
    QCOMPARE(tool.BoxTexts(), boxes);
}

QTEST_MAIN(Iso15693ReplayTest)
#include "tst_iso15693_replay.moc"
