// A dead or replaced reader never holds the operator: the real window offscreen, the real link
// with the tool's own 41.46 s time-outs, a simulated board that answers discovery and then goes
// silent. The operator's clicks, keys and the close box enter the window system's queue as a
// display delivers them.
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "finder/tag_finder_page.h"
#include "finder/tag_finder_page_template.h"
#include "iso15693/iso15693_page_template.h"
#include "link/reader_link.h"
#include "link/serial_port.h"
#include "log/log_file.h"
#include "tests/app/steady_line.h"
#include "tests/finder/finder_field.h"
#include "tests/finder/finder_page_probe.h"
#include "tests/support/counting_log_window.h"
#include "tests/support/operator_input.h"
#include "tests/support/tool_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDevice>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <atomic>
#include <thread>

namespace {

const QString kTimeout = QStringLiteral("*** Read TIMEOUT ***");

// Far below the 41.46 s a silent read lasts, and far above anything a busy machine adds: a wait
// that ended before this was ended by the operator.
constexpr qint64 kLongBeforeTheTimeOutMs = 15000;
constexpr int kHangMs = 60000;

enum class WayOut {
    StopClick,
    StopByEnter,
    StopBySpace,
    ExitClick,
    ExitMnemonic,
    CloseBox,
    Escape,
    Enter
};

void QueueWayOut(WayOut way, MainWindow& window, TagFinderPage& page) {
    switch (way) {
    case WayOut::StopClick:
        OperatorClick(page.Control(IDC_RUN_STOP)).Queue();
        break;
    case WayOut::StopBySpace:
        // A button clicks when Space comes up, a moment after it went down.
        QueueKeyDown(window.windowHandle(), Qt::Key_Space);
        QThread::msleep(150);
        QueueKeyUp(window.windowHandle(), Qt::Key_Space);
        break;
    case WayOut::ExitClick:
        OperatorClick(window.Control(IDC_EXIT)).Queue();
        break;
    case WayOut::ExitMnemonic:
        QueueKeyPress(window.windowHandle(), Qt::Key_X, Qt::AltModifier);
        break;
    case WayOut::CloseBox:
        QueueCloseRequest(window.windowHandle());
        break;
    case WayOut::Escape:
        QueueKeyPress(window.windowHandle(), Qt::Key_Escape);
        break;
    case WayOut::StopByEnter:
    case WayOut::Enter:
        QueueKeyPress(window.windowHandle(), Qt::Key_Return);
        break;
    }
}

bool EndsWindow(WayOut way) {
    return way != WayOut::StopClick && way != WayOut::StopByEnter && way != WayOut::StopBySpace;
}

// A board that is found at start and then answers nothing more.
SimulatedBoard& BoardThatGoesSilent(ToolFixture& tool) {
    SimulatedBoard& board = tool.AddBoard(3, MixedField());
    tool.CreateMainWindow();
    if (g_portName != QStringLiteral("COM3"))
        qFatal("discovery did not find the board");
    board.SetFaults(SilentBoard());
    board.ClearPayloads();
    return board;
}

// The "Find tags" page, searching since the operator clicked Run; nothing when it is not.
TagFinderPage* StartSearch(MainWindow& window) {
    if (!ShowPage(window, 1))
        return nullptr;
    TagFinderPage* page = FinderPage(window);
    OperatorClick(page->Control(IDC_RUN_STOP)).Queue();
    if (!RunEventLoopUntil([] { return g_tagSearchRunning == 1; }, kHangMs))
        return nullptr;
    return page;
}

// Queues a click on a control into the window system's queue as the given line is logged for the
// given time since it was made, as an operator's click arrives at that moment of the handler.
class ClickAtLine : public CountingLogWindow {
public:
    ClickAtLine(MainWindow& window, QString lineStart, int occurrence, QWidget* control)
        : CountingLogWindow(window), linesBefore(int(ReadLogTexts().size())),
          m_start(std::move(lineStart)), m_left(occurrence), m_click(control) {
        g_mainWindow = this;
    }

    void LogLine(const QString& text) override {
        CountingLogWindow::LogLine(text);
        if (m_left > 0 && text.startsWith(m_start) && --m_left == 0)
            m_click.Queue();
    }

    const int linesBefore;

private:
    static QStringList ReadLogTexts() {
        QFile file(QStringLiteral("Talven.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll())
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QString m_start;
    int m_left;
    OperatorClick m_click;
};

} // namespace

class WaysOutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wayOutDuringSilentRead_data();
    void wayOutDuringSilentRead();
    void closingDuringSetProtocol();
    void keysWithNoWindowActive();
    void otherInputWaitsItsTurn();
    void accessibilityPressDuringWait_data();
    void accessibilityPressDuringWait();
    void exitKeepsTheWholeLog_data();
    void exitKeepsTheWholeLog();
    void replacedReaderIsSelectedAgain();
    void lateReplyIsNotTakenForTheNext();
};

void WaysOutTest::initTestCase() {
    // The window system's keyboard, made on the window thread before keys come from others.
    QInputDevice::primaryKeyboard();
}

void WaysOutTest::wayOutDuringSilentRead_data() {
    QTest::addColumn<WayOut>("way");
    QTest::newRow("Stop") << WayOut::StopClick;
    QTest::newRow("Enter on the focused Stop") << WayOut::StopByEnter;
    QTest::newRow("Space on the focused Stop") << WayOut::StopBySpace;
    QTest::newRow("Exit") << WayOut::ExitClick;
    QTest::newRow("Alt+X") << WayOut::ExitMnemonic;
    QTest::newRow("close box") << WayOut::CloseBox;
    QTest::newRow("Esc") << WayOut::Escape;
    QTest::newRow("Enter") << WayOut::Enter;
}

// A search runs against a board that has gone silent; the operator gives up on the tick's first
// read. The read ends at once as timed out, nothing more is sent, and the click or key then does
// what it always does.
void WaysOutTest::wayOutDuringSilentRead() {
    QFETCH(WayOut, way);
    ToolFixture tool(kCommandTimeouts);
    SimulatedBoard& board = BoardThatGoesSilent(tool);
    MainWindow& window = tool.Window();
    TagFinderPage* searching = StartSearch(window);
    QVERIFY(searching);
    TagFinderPage& page = *searching;
    if (way == WayOut::Enter)
        page.Control(IDC_SELECT_ALL)->setFocus();
    tool.Mark();

    // The first tick writes its set-up command and then waits for the register write's reply.
    QElapsedTimer sinceWayOut;
    std::atomic<bool> queued{false};
    std::thread operatorHand([&] {
        if (board.WaitForPayloads(2, kHangMs)) {
            QThread::msleep(300);
            sinceWayOut.start();
            QueueWayOut(way, window, page);
        }
        queued = true;
    });
    const auto done = [&] {
        return queued && (EndsWindow(way) ? window.isHidden() : g_tagSearchRunning == 0);
    };
    const bool ended = RunEventLoopUntil(done, kHangMs);
    operatorHand.join();
    QVERIFY(ended);
    QVERIFY2(sinceWayOut.elapsed() < kLongBeforeTheTimeOutMs,
             qPrintable(QString::number(sinceWayOut.elapsed())));

    // Nothing went out after the frame whose reply was awaited, and the log keeps its pairs.
    RunEventLoopUntil([] { return false; }, 3 * TagFinderPage::kSearchPeriodMs);
    QCOMPARE(board.Payloads().size(), 2);
    const QStringList texts = tool.TextsSinceMark();
    QCOMPARE(texts.filter(QStringLiteral("--> ")).size(), 2);
    QCOMPARE(texts.last(), kTimeout);
    QCOMPARE(g_tagSearchRunning, 0);
    if (!EndsWindow(way)) {
        QCOMPARE(ControlText(page, IDC_RUN_STOP), QStringLiteral("Run"));
        QVERIFY(!window.isHidden());
        return;
    }
    // The port is free for the next program as soon as the window has gone.
    QCOMPARE(g_portOpen, 0);
    SerialLine next;
    QVERIFY(next.Open(board.SlavePath()));
}

// Set Protocol waits for a silent board; the close box ends the wait and the window at once,
// instead of after the rest of the set-up's time-outs.
void WaysOutTest::closingDuringSetProtocol() {
    ToolFixture tool(kCommandTimeouts);
    SimulatedBoard& board = BoardThatGoesSilent(tool);
    MainWindow& window = tool.Window();
    Dialog& page = *window.Tabs().Page(0);
    OperatorClick(page.Control(IDC_SET_PROTOCOL)).Queue();
    QElapsedTimer sinceClose;
    std::atomic<bool> queued{false};
    std::thread operatorHand([&] {
        if (board.WaitForPayloads(2, kHangMs)) {
            QThread::msleep(300);
            sinceClose.start();
            QueueWayOut(WayOut::CloseBox, window, *FinderPage(window));
        }
        queued = true;
    });
    const bool ended = RunEventLoopUntil([&] { return queued && window.isHidden(); }, kHangMs);
    operatorHand.join();
    QVERIFY(ended);
    QVERIFY2(sinceClose.elapsed() < kLongBeforeTheTimeOutMs,
             qPrintable(QString::number(sinceClose.elapsed())));
    QCOMPARE(board.Payloads().size(), 2);
    QCOMPARE(tool.LogFileTexts().last(), kTimeout);
}

// With no window active (a box closed and nothing activated the window again), Alt+X presses
// nothing, so it is no way out and the read goes on waiting; Space still reaches the window's
// focused Stop, and ends the wait at once.
void WaysOutTest::keysWithNoWindowActive() {
    ToolFixture tool(kCommandTimeouts);
    SimulatedBoard& board = BoardThatGoesSilent(tool);
    MainWindow& window = tool.Window();
    TagFinderPage* searching = StartSearch(window);
    QVERIFY(searching);
    TagFinderPage& page = *searching;
    page.Control(IDC_RUN_STOP)->setFocus();
    tool.Mark();
    std::atomic<bool> altQueued{false};
    std::thread operatorHand([&] {
        if (board.WaitForPayloads(2, kHangMs)) {
            QueueKeyboardFocusLost();
            QThread::msleep(300);
            QueueKeyPress(window.windowHandle(), Qt::Key_X, Qt::AltModifier);
        }
        altQueued = true;
    });
    // Looked at while the read waits, 2 s after Alt+X; then Space.
    QElapsedTimer sinceAlt;
    QElapsedTimer sinceSpace;
    bool noWindowActive = false;
    bool stillWaiting = false;
    const bool stopped = RunEventLoopUntil(
        [&] {
            if (!altQueued)
                return false;
            if (!sinceAlt.isValid())
                sinceAlt.start();
            if (!sinceSpace.isValid()) {
                if (sinceAlt.elapsed() < 2000)
                    return false;
                noWindowActive = QApplication::activeWindow() == nullptr;
                stillWaiting = g_tagSearchRunning == 1 && board.Payloads().size() == 2 &&
                               !tool.TextsSinceMark().contains(kTimeout);
                sinceSpace.start();
                QueueKeyPress(window.windowHandle(), Qt::Key_Space);
                return false;
            }
            return g_tagSearchRunning == 0;
        },
        kHangMs);
    operatorHand.join();
    QVERIFY(stopped);
    QVERIFY(noWindowActive);
    QVERIFY(stillWaiting);
    QVERIFY2(sinceSpace.elapsed() < kLongBeforeTheTimeOutMs,
             qPrintable(QString::number(sinceSpace.elapsed())));
    QCOMPARE(board.Payloads().size(), 2);
    QCOMPARE(tool.TextsSinceMark().last(), kTimeout);
    QVERIFY(!window.isHidden());
}

// A click on Clear Log made during the silent read, before Stop, is neither lost nor handled
// inside the tick: it takes effect after the tick, before the Stop that came after it.
void WaysOutTest::otherInputWaitsItsTurn() {
    ToolFixture tool(kCommandTimeouts);
    SimulatedBoard& board = BoardThatGoesSilent(tool);
    MainWindow& window = tool.Window();
    TagFinderPage* searching = StartSearch(window);
    QVERIFY(searching);
    TagFinderPage& page = *searching;
    std::atomic<bool> queued{false};
    std::thread operatorHand([&] {
        if (board.WaitForPayloads(2, kHangMs)) {
            QThread::msleep(200);
            OperatorClick(window.Control(IDC_CLEAR_LOG)).Queue();
            QThread::msleep(200);
            OperatorClick(page.Control(IDC_RUN_STOP)).Queue();
        }
        queued = true;
    });
    // The box still shows the lines from before the search: Clear Log has not been handled.
    bool clearedInsideTick = false;
    const bool stopped = RunEventLoopUntil(
        [&] {
            if (g_tagSearchRunning == 1 && ControlText(window, IDC_LOG) == QStringLiteral(" "))
                clearedInsideTick = true;
            return queued && g_tagSearchRunning == 0;
        },
        kHangMs);
    operatorHand.join();
    QVERIFY(stopped);
    QVERIFY(!clearedInsideTick);
    // Cleared after the tick; the Stop after it then resumed the box, which shows the space.
    QCOMPARE(ControlText(window, IDC_LOG), QStringLiteral(" "));
    QCOMPARE(board.Payloads().size(), 2);
}

void WaysOutTest::accessibilityPressDuringWait_data() {
    QTest::addColumn<int>("button");
    // Clear Log waits its turn, so its row needs no 41 s read to show it.
    QTest::newRow("Clear Log waits its turn") << int(IDC_CLEAR_LOG);
    QTest::newRow("Exit is a way out") << int(IDC_EXIT);
}

// A screen reader presses a button while a switch waits for the silent board: the button's
// handler never runs inside the switch's, and Exit, a way out, ends the wait first.
void WaysOutTest::accessibilityPressDuringWait() {
    QFETCH(int, button);
    const bool exit = button == IDC_EXIT;
    ToolFixture tool(exit ? kCommandTimeouts : kSteadyTimeouts);
    SimulatedBoard& board = BoardThatGoesSilent(tool);
    MainWindow& window = tool.Window();
    tool.Mark();
    bool handledInsideTheSwitch = false;
    bool pressed = false;
    QElapsedTimer sincePress;
    OperatorClick(window.Control(IDC_AGC_ON)).Queue();
    const auto handled = [&] {
        return exit ? window.isHidden() : ControlText(window, IDC_LOG) == QStringLiteral(" ");
    };
    QVERIFY(RunEventLoopUntil(
        [&] {
            if (!pressed && board.Payloads().size() == 1) {
                pressed = true;
                sincePress.start();
                QAccessibleInterface* target =
                    QAccessible::queryAccessibleInterface(window.Control(button));
                target->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                handledInsideTheSwitch = handled();
            }
            return pressed;
        },
        kHangMs));
    QVERIFY(!handledInsideTheSwitch);
    QVERIFY(RunEventLoopUntil(handled, kHangMs));
    const QStringList texts = tool.TextsSinceMark();
    QCOMPARE(texts.filter(QStringLiteral("--> ")).size(), 1);
    // The switch's read ended before the press took effect: its line came first.
    QCOMPARE(texts.last(), kTimeout);
    if (exit)
        QVERIFY2(sincePress.elapsed() < kLongBeforeTheTimeOutMs,
                 qPrintable(QString::number(sincePress.elapsed())));
}

void WaysOutTest::exitKeepsTheWholeLog_data() {
    QTest::addColumn<QString>("lineStart");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<int>("framesAfter");
    // A tick writes nine frames and reads six replies (none to the three set-up frames). Within
    // the second tick: Exit comes as frame 14 goes out, so the tick waits for its reply; as the
    // reply to frame 14 comes in, between two exchanges, so frame 15 still goes out; as the
    // tick's last reply comes in, with the next tick's timer already due.
    QTest::newRow("during a read") << QStringLiteral("--> ") << 14 << 14;
    QTest::newRow("between exchanges") << QStringLiteral("<-- ") << 6 + 3 << 15;
    QTest::newRow("before the timer falls due") << QStringLiteral("<-- ") << 2 * 6 << 18;
}

// Exit clicked at any moment of a running search: no tick after it, the port closed, and
// Talven.log holds the whole run from discovery on, with Exit's close as the end.
void WaysOutTest::exitKeepsTheWholeLog() {
    QFETCH(QString, lineStart);
    QFETCH(int, occurrence);
    QFETCH(int, framesAfter);
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, MixedField());
    MainWindow& window = CreateWindowOn(tool, QStringLiteral("COM3"));
    QVERIFY(ShowPage(window, 1));
    TagFinderPage& page = *FinderPage(window);
    board.ClearPayloads();
    // The operator's click reaches the window system's queue just as that line is logged.
    ClickAtLine exitAt(window, lineStart, occurrence, window.Control(IDC_EXIT));
    OperatorClick(page.Control(IDC_RUN_STOP)).Queue();
    QVERIFY(RunEventLoopUntil([&] { return window.isHidden(); }, kHangMs));
    RunEventLoopUntil([] { return false; }, 3 * TagFinderPage::kSearchPeriodMs);
    g_mainWindow = &window;
    QCOMPARE(int(board.Payloads().size()), framesAfter);
    QCOMPARE(g_tagSearchRunning, 0);
    QCOMPARE(g_portOpen, 0);
    QCOMPARE(g_logFileOpen, 0);

    // Every line from discovery on, each whole, and every frame the board received among them.
    const QStringList lines = tool.LogFileLines();
    for (const QString& line : lines)
        QVERIFY2(IsWellFormedLogLine(line), qPrintable(line));
    const QStringList texts = tool.LogFileTexts();
    QCOMPARE(texts.size(), exitAt.Lines() + exitAt.linesBefore);
    QCOMPARE(texts.first(), QStringLiteral("COM9"));
    QVERIFY(texts.contains(QStringLiteral("**** COM Port found! ****")));
    QCOMPARE(SentPayloads(texts).mid(1), board.Payloads());
}

// The reader found at start is swapped for another board under the same port name: commands
// fail as for a missing port, the port entry and Select Port become usable, and once the
// operator has selected COM3 again the next command reaches the new board.
void WaysOutTest::replacedReaderIsSelectedAgain() {
    ToolFixture tool;
    SimulatedBoard& first = tool.AddBoard(3);
    MainWindow& window = tool.CreateMainWindow();
    QCOMPARE(g_portName, QStringLiteral("COM3"));
    QVERIFY(!window.Control(IDC_PORT_EDIT)->isEnabled());
    first.Unplug();
    SimulatedBoard& second = tool.AddBoard(3);

    Click(window.Control(IDC_AGC_ON));
    QVERIFY(RunEventLoopUntil([&] { return !tool.boxes.isEmpty(); }, kHangMs));
    QCOMPARE(tool.BoxTexts().first(), QStringLiteral("Failed to open port COM3"));
    QVERIFY(
        RunEventLoopUntil([&] { return window.Control(IDC_SELECT_PORT)->isEnabled(); }, kHangMs));
    QVERIFY(window.Control(IDC_PORT_EDIT)->isEnabled());
    QVERIFY(second.Payloads().isEmpty());

    auto* entry = qobject_cast<QLineEdit*>(window.Control(IDC_PORT_EDIT));
    entry->setFocus();
    QTest::keyClicks(entry, QStringLiteral("COM3"));
    QCOMPARE(entry->text(), QStringLiteral("COM3"));
    tool.Mark();
    Click(window.Control(IDC_SELECT_PORT));
    QVERIFY(tool.TextsSinceMark().contains(QStringLiteral("**** COM Port found! ****")));
    Click(window.Control(IDC_AGC_ON));
    QVERIFY(second.WaitForPayloads(2, kHangMs));
    QCOMPARE(second.Payloads().last(), QStringLiteral("F000"));
}

// A reply that comes after its read has ended is read off before the next frame and logged as
// late; the next command gets its own reply.
void WaysOutTest::lateReplyIsNotTakenForTheNext() {
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3);
    tool.CreateMainWindow();
    BoardFaults late;
    // Far beyond the read's 400 ms, and the wait below far beyond it: a busy machine can hold
    // neither the read's end nor the late reply up long enough to mix them.
    late.latencyMs = 1500;
    board.SetFaults(late);
    tool.Mark();
    QString reply;
    QCOMPARE(SendCommand(QStringLiteral("F0FF"), 0), 0);
    QCOMPARE(ReadReply(reply, kReplyCapacity), 0);
    board.SetFaults({});
    // The late reply arrives meanwhile.
    QTest::qWait(2500);
    QCOMPARE(SendCommand(QStringLiteral("FF"), 0), 0);
    QVERIFY(ReadReply(reply, kReplyCapacity) > 0);
    QVERIFY(reply.contains(QStringLiteral("TRF79")));
    const QStringList texts = tool.TextsSinceMark();
    QCOMPARE(texts.size(), 6);
    QCOMPARE(texts[0], QStringLiteral("--> 0109000304F0FF0000"));
    QCOMPARE(texts[1], QStringLiteral("COM3"));
    QCOMPARE(texts[2], kTimeout);
    QCOMPARE(texts[3], QStringLiteral("<-- (late) OK"));
    QCOMPARE(texts[4], QStringLiteral("--> 0108000304FF0000"));
    QCOMPARE(texts[5], QStringLiteral("<-- ") + reply);
}

QTEST_MAIN(WaysOutTest)
#include "tst_ways_out.moc"
