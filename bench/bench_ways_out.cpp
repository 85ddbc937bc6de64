// The operator's ways out of a wait for a reader that has gone silent, with the tool's own
// 41.46 s time-outs: the time from a click on Stop (a search running, its tick waiting for the
// silent board) to the search stopped, and from a click on Exit to the window ended with the
// port free. On an X server the clicks are real pointer clicks (through the XTEST extension), so
// they take the window system's own way in; offscreen they enter the window system interface's
// queue.
//   bench_ways_out [STOP_SAMPLES]      (default 10)

#include "app/control_app.h"
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "bench_ground.h"
#include "bench_stats.h"
#include "finder/tag_finder_page.h"
#include "finder/tag_finder_page_template.h"
#include "link/serial_port.h"
#include "sim/simulated_board.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPointingDevice>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <thread>

namespace {

constexpr int kBoardPort = 3;
constexpr double kTargetMs = 1000;
constexpr double kGiveUpSeconds = 120;

// Runs the window thread's event loop until condition holds; false when it gave up.
bool RunUntil(const std::function<bool()>& condition) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(int(kGiveUpSeconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

// The X server's test extension, found at run time (libXtst comes with the X packages), so the
// benchmark needs no X development files to build.
class XTest {
public:
    XTest() {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW);
        m_xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!m_x11 || !m_xtst)
            return;
        auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(m_x11, "XOpenDisplay"));
        m_flush = reinterpret_cast<int (*)(void*)>(dlsym(m_x11, "XFlush"));
        m_motion = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(
            dlsym(m_xtst, "XTestFakeMotionEvent"));
        m_button = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
            dlsym(m_xtst, "XTestFakeButtonEvent"));
        if (open && m_flush && m_motion && m_button)
            m_display = open(nullptr);
    }
    bool IsValid() const { return m_display != nullptr; }

    // Moves the pointer there, then presses and releases the first button.
    void Click(QPoint at) const {
        m_motion(m_display, -1, at.x(), at.y(), 0);
        m_button(m_display, 1, 1, 0);
        m_button(m_display, 1, 0, 0);
        m_flush(m_display);
    }

private:
    void* m_x11 = nullptr;
    void* m_xtst = nullptr;
    void* m_display = nullptr;
    int (*m_flush)(void*) = nullptr;
    int (*m_motion)(void*, int, int, int, unsigned long) = nullptr;
    int (*m_button)(void*, unsigned, int, unsigned long) = nullptr;
};

// A pointer click at the control's centre, as the operator makes it.
class Clicker {
public:
    explicit Clicker(const XTest* x) : m_x(x) {}

    // Aims on the window thread; the click may then be made from any thread.
    void Aim(QWidget* control) {
        const QPoint centre = control->rect().center();
        m_global = control->mapToGlobal(centre);
        m_window = control->window()->windowHandle();
        m_local = control->mapTo(control->window(), centre);
    }

    void Click() const {
        if (m_x) {
            m_x->Click(m_global);
            return;
        }
        using Input = QWindowSystemInterface;
        Input::handleMouseEvent<Input::AsynchronousDelivery>(
            m_window, m_local, m_global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        Input::handleMouseEvent<Input::AsynchronousDelivery>(
            m_window, m_local, m_global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    }

private:
    const XTest* m_x;
    QPoint m_global;
    QPoint m_local;
    QWindow* m_window = nullptr;
};

// Clicks once the tick waits for the silent board, and gives the moment of the click.
double ClickDuringSilentRead(SimulatedBoard& board, const Clicker& clicker,
                             const std::function<bool()>& done) {
    board.ClearPayloads();
    double clickedAt = 0;
    std::thread hand([&] {
        // The tick's first reply is waited for once its register write has gone out.
        if (!board.WaitForPayloads(2, int(kGiveUpSeconds * 1000)))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        clickedAt = MonotonicSeconds();
        clicker.Click();
    });
    const bool ended = RunUntil([&] { return clickedAt > 0 && done(); });
    const double endedAt = MonotonicSeconds();
    hand.join();
    return ended ? (endedAt - clickedAt) * 1000 : -1;
}

int Fail(const QString& why) {
    std::fprintf(stderr, "bench_ways_out: %s\n", qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ControlApp app(argc, argv);
    const int stopSamples = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    const bool onXServer = QGuiApplication::platformName() == QLatin1String("xcb");
    const XTest xtest;
    if (onXServer && !xtest.IsValid())
        return Fail(
            QStringLiteral("on an X server the clicks need libXtst and the XTEST extension"));
    BenchGround ground;
    if (!ground.IsValid())
        return Fail(QStringLiteral("no temporary directory"));
    SimulatedBoard board;
    QString error;
    if (!board.Plug(ground.PortDir(), kBoardPort, &error))
        return Fail(error);
    MainWindow window;
    window.Create(nullptr);
    window.show();
    // Discovery's probe allows 3 ms between bytes, which a busy machine can miss; what is
    // measured here starts later.
    g_portName = QStringLiteral("COM%1").arg(kBoardPort);
    auto* page = static_cast<TagFinderPage*>(window.Tabs().Page(1));
    // The page as the operator shows it: the Run button is then where the pointer can reach it.
    window.Tabs().Page(0)->hide();
    page->show();
    RunUntil([&] { return window.windowHandle()->isExposed(); });
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();

    BoardFaults silent;
    silent.silent = true;
    board.SetFaults(silent);
    // The pointer the queued clicks come from, made here and not on the clicking thread.
    QPointingDevice::primaryPointingDevice();
    Clicker clicker(onXServer ? &xtest : nullptr);
    std::printf("clicks: %s\n",
                onXServer ? "the X server's pointer (XTEST)" : "window system queue");

    std::vector<double> stopMs;
    for (int sample = 0; sample < stopSamples; ++sample) {
        page->OnRunStop();
        clicker.Aim(page->Control(IDC_RUN_STOP));
        const double ms = ClickDuringSilentRead(board, clicker, [] { return !TagSearchRunning(); });
        if (ms < 0)
            return Fail(QStringLiteral("Stop did not stop the search"));
        stopMs.push_back(ms);
    }
    page->OnRunStop();
    clicker.Aim(window.Control(IDC_EXIT));
    const double exitMs =
        ClickDuringSilentRead(board, clicker, [&] { return window.isHidden() && g_portOpen == 0; });
    if (exitMs < 0)
        return Fail(QStringLiteral("Exit did not end the window"));

    std::printf("Stop during a silent read, to the search stopped, ms: %s\n",
                qPrintable(FormatSpread(SpreadOf(stopMs), 1)));
    std::printf("Exit during a silent read, to the window ended and the port free, ms: %.1f\n",
                exitMs);
    bool met = ReportTarget(QStringLiteral("longest Stop"), SpreadOf(stopMs).max < kTargetMs,
                            QStringLiteral("< %1 ms").arg(kTargetMs));
    met = ReportTarget(QStringLiteral("Exit"), exitMs < kTargetMs,
                       QStringLiteral("< %1 ms").arg(kTargetMs)) &&
          met;
    if (!ground.Boxes().isEmpty())
        return Fail(QStringLiteral("a message box came: ") +
                    ground.Boxes().join(QStringLiteral(", ")));
    return met ? 0 : 1;
}
