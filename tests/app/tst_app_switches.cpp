// The reader switches of the main window, clicked for real, against a simulated board.
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "iso15693/iso15693_page_template.h"
#include "link/reader_link.h"
#include "link/serial_port.h"
#include "log_patterns.h"
#include "steady_line.h"
#include "template_controls.h"
#include "tests/support/operator_input.h"
#include "tests/support/tool_fixture.h"
#include "ui/busy_cursor.h"
#include "ui/handler_wait.h"
#include "ui/widget_text.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <atomic>
#include <thread>

namespace {

const QString kRefused = QStringLiteral("Enable TRF7960");

bool IsChecked(MainWindow& window, int id) {
    return qobject_cast<QAbstractButton*>(window.Control(id))->isChecked();
}

// The log of one "Enable TRF7960" click on an open port.
QStringList EnableClickLog(const QString& payload, int flag, const QString& replyLine) {
    return {"write",   FrameLine(payload), "read",
            replyLine, "okokok",           QStringLiteral("topEnableTRF = %1").arg(flag)};
}

} // namespace

class SwitchesTest : public QObject {
    Q_OBJECT
private slots:
    void nothingIsSentAtStart();
    void clickSendsFrame_data();
    void clickSendsFrame();
    void disabledReaderRefusesOtherCommands();
    void enableClickLogsWithoutReply();
    void busyCursorWhileWaiting();
    void refusedSwitchReturnsAtOnce();
    void windowDrawsWhileSwitchWaits();
};

void SwitchesTest::nothingIsSentAtStart() {
    ToolFixture tool(kSteadyTimeouts);
    SimulatedBoard& board = tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    QVERIFY(!IsChecked(window, IDC_AGC_ON));
    QVERIFY(IsChecked(window, IDC_MAIN_CHANNEL_AM));
    QVERIFY(IsChecked(window, IDC_ENABLE_TRF));
    QCOMPARE(topEnableTRF, 1);
    QVERIFY(!board.WaitForPayloads(2, 300));
    QCOMPARE(board.Payloads(), QStringList{"FF"});
}

void SwitchesTest::clickSendsFrame_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("payloads"); // one per click, from the start state on
    QTest::newRow("AGC on: on, off") << int(IDC_AGC_ON) << QStringList({"F0FF", "F000"});
    QTest::newRow("Main channel AM: off, on")
        << int(IDC_MAIN_CHANNEL_AM) << QStringList({"F100", "F1FF"});
}

void SwitchesTest::clickSendsFrame() {
    QFETCH(int, id);
    QFETCH(QStringList, payloads);
    ToolFixture tool(kSteadyTimeouts);
    SimulatedBoard& board = tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    board.ClearPayloads();
    bool checked = IsChecked(window, id);
    for (int click = 0; click < payloads.size(); ++click) {
        tool.Mark();
        ClickControl(window.Control(id));
        checked = !checked;
        QCOMPARE(IsChecked(window, id), checked);
        QCOMPARE(board.Payloads(), payloads.mid(0, click + 1));
        // The first command opens the port, which logs its name.
        const QStringList opened = click == 0 ? QStringList{"COM3"} : QStringList();
        QCOMPARE(MaskReplies(tool.TextsSinceMark()),
                 QStringList{FrameLine(payloads[click])} + opened + QStringList{kAnyReply});
    }
    QVERIFY(tool.boxes.isEmpty());
}

void SwitchesTest::disabledReaderRefusesOtherCommands() {
    ToolFixture tool(kSteadyTimeouts);
    SimulatedBoard& board = tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    ClickControl(window.Control(IDC_AGC_ON)); // opens the port: no name line below
    QVERIFY(IsChecked(window, IDC_AGC_ON));
    board.ClearPayloads();

    tool.Mark();
    ClickControl(window.Control(IDC_ENABLE_TRF));
    QVERIFY(!IsChecked(window, IDC_ENABLE_TRF));
    QCOMPARE(topEnableTRF, 0);
    QCOMPARE(MaskReplies(tool.TextsSinceMark()), EnableClickLog("03FF", 0, kAnyReply));
    QCOMPARE(board.Payloads(), QStringList{"03FF"});
    QVERIFY(tool.boxes.isEmpty());

    // Refused: the box still toggles, nothing goes out, and the reply is still waited for.
    tool.Mark();
    ClickControl(window.Control(IDC_AGC_ON));
    QVERIFY(!IsChecked(window, IDC_AGC_ON));
    QCOMPARE(tool.BoxTexts(), QStringList{kRefused});
    QCOMPARE(tool.boxes.first().caption, QStringLiteral("Talven"));
    QCOMPARE(tool.TextsSinceMark(), QStringList({kRefused, "*** Read TIMEOUT ***"}));

    // The pages' commands meet the same gate.
    tool.boxes.clear();
    ClickControl(window.Tabs().Page(0)->Control(IDC_SET_PROTOCOL));
    QVERIFY(!tool.boxes.isEmpty());
    QCOMPARE(tool.BoxTexts().filter(kRefused).size(), tool.boxes.size());
    QVERIFY(!board.WaitForPayloads(2, 200));
    QCOMPARE(board.Payloads(), QStringList{"03FF"});

    tool.boxes.clear();
    tool.Mark();
    ClickControl(window.Control(IDC_ENABLE_TRF));
    QVERIFY(IsChecked(window, IDC_ENABLE_TRF));
    QCOMPARE(topEnableTRF, 1);
    QCOMPARE(MaskReplies(tool.TextsSinceMark()), EnableClickLog("0300", 1, kAnyReply));

    tool.Mark();
    ClickControl(window.Control(IDC_MAIN_CHANNEL_AM));
    QCOMPARE(MaskReplies(tool.TextsSinceMark()), QStringList({FrameLine("F100"), kAnyReply}));
    QCOMPARE(board.Payloads(), QStringList({"03FF", "0300", "F100"}));
    QVERIFY(tool.boxes.isEmpty());
}

void SwitchesTest::enableClickLogsWithoutReply() {
    ToolFixture tool(kSteadyTimeouts);
    SimulatedBoard& board = tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    board.SetFaults(Unpaced(SilentBoard()));
    board.ClearPayloads();

    tool.Mark();
    ClickControl(window.Control(IDC_ENABLE_TRF));
    QStringList expected = EnableClickLog("03FF", 0, "*** Read TIMEOUT ***");
    expected.insert(2, QStringLiteral("COM3"));
    QCOMPARE(tool.TextsSinceMark(), expected);

    tool.Mark();
    ClickControl(window.Control(IDC_ENABLE_TRF));
    QCOMPARE(tool.TextsSinceMark(), EnableClickLog("0300", 1, "*** Read TIMEOUT ***"));
    QCOMPARE(board.Payloads(), QStringList({"03FF", "0300"}));
    QVERIFY(tool.boxes.isEmpty());
}

// While a switch waits for the reader, the cursor shows it.
void SwitchesTest::busyCursorWhileWaiting() {
    ToolFixture tool(kSteadyTimeouts);
    SimulatedBoard& board = tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    board.SetFaults(Unpaced(SilentBoard()));
    // The start sequence's probes are over once the event loop runs again.
    QTRY_COMPARE(QGuiApplication::overrideCursor(), nullptr);

    std::atomic<int> shape{-1};
    std::atomic<bool> stillWaiting{false};
    std::thread watcher([&] {
        for (int i = 0; i < 500 && BusyCursor::ActiveCount() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The read of a silent board lasts 2 s; well inside it nothing touches the cursor.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const QCursor* cursor = QGuiApplication::overrideCursor();
        shape = cursor ? int(cursor->shape()) : -2;
        stillWaiting = BusyCursor::ActiveCount() == 1;
    });
    ClickControl(window.Control(IDC_AGC_ON));
    watcher.join();
    QVERIFY(stillWaiting.load());
    QCOMPARE(shape.load(), int(Qt::WaitCursor));
    // Once the handler has returned, the cursor goes.
    QTRY_COMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(BusyCursor::ActiveCount(), 0);
}

// While the reader is disabled a switch sends nothing, so there is no reply to wait for: the
// click is over at once, even with the tool's own 41 s read time-out.
void SwitchesTest::refusedSwitchReturnsAtOnce() {
    ToolFixture tool(kCommandTimeouts);
    SimulatedBoard& board = tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    ClickControl(window.Control(IDC_ENABLE_TRF));
    QCOMPARE(topEnableTRF, 0);
    board.ClearPayloads();

    for (const int id : {IDC_AGC_ON, IDC_MAIN_CHANNEL_AM}) {
        tool.boxes.clear();
        tool.Mark();
        QElapsedTimer clock;
        clock.start();
        ClickControl(window.Control(id));
        // Waiting out the read would take 41 s; this bound only tells the two apart.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(tool.BoxTexts(), QStringList{kRefused});
        QCOMPARE(tool.TextsSinceMark(), QStringList({kRefused, "*** Read TIMEOUT ***"}));
    }
    QVERIFY(board.Payloads().isEmpty());
}

// Watches a widget's events from the window thread: what arrived while a handler waited.
class WaitWatch : public QObject {
public:
    WaitWatch(QObject* watched, QEvent::Type type) : m_type(type) {
        watched->installEventFilter(this);
    }
    std::atomic<int> whileWaiting{0};
    std::atomic<int> afterwards{0};

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++(HandlerIsWaiting() ? whileWaiting : afterwards);
        return false;
    }

private:
    QEvent::Type m_type;
};

// While a switch waits for a silent reader, the window draws what is uncovered, but a click on
// another button waits until the switch's handler has returned.
void SwitchesTest::windowDrawsWhileSwitchWaits() {
    ToolFixture tool(kSteadyTimeouts);
    SimulatedBoard& board = tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    board.SetFaults(Unpaced(SilentBoard()));
    // An uncovered window is drawn from its backing store when its expose event is served.
    WaitWatch exposes(window.windowHandle(), QEvent::Expose);
    WaitWatch clearLogClicks(window.Control(IDC_CLEAR_LOG), QEvent::MouseButtonRelease);
    const OperatorClick clearLog(window.Control(IDC_CLEAR_LOG));
    QWindow* shown = window.windowHandle();
    const QRect uncovered(QPoint(0, 0), window.size());

    std::thread desktop([&] {
        for (int i = 0; i < 500 && BusyCursor::ActiveCount() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QueueExpose(shown, uncovered);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        clearLog.Queue();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QueueExpose(shown, uncovered);
    });
    ClickControl(window.Control(IDC_AGC_ON)); // waits 2 s for the reply that never comes
    desktop.join();

    QCOMPARE(exposes.whileWaiting.load(), 2);
    QCOMPARE(clearLogClicks.whileWaiting.load(), 0);
    QCOMPARE(clearLogClicks.afterwards.load(), 0);
    QVERIFY(RunEventLoopUntil([&] { return clearLogClicks.afterwards == 1; }, 2000));
    QCOMPARE(WidgetText(window.Control(IDC_LOG)), QStringLiteral(" "));
}

QTEST_MAIN(SwitchesTest)
#include "tst_app_switches.moc"
