// While a handler waits for the reader, the window must still draw what is uncovered and answer
// the accessibility bus. Measured with the tool's own time-outs in two situations: one read of a
// silent board (41.46 s), and a running tag search against the board at the line rate.
// Every 200 ms a sample takes two measurements from another thread, as the desktop makes them:
//   redraw  the window system reports the whole window uncovered; the time until the window has
//           drawn it again (its expose served, the backing store put back on screen);
//   query   an AT-SPI query of a control's name over the accessibility bus; the time until the
//           answer is back.
// Needs a session bus with the AT-SPI bus launcher (bench/run.sh starts both).
//   bench_waiting [SEARCH_SECONDS]      (default 30)

#include "app/control_app.h"
#include "app/main_window.h"
#include "bench_ground.h"
#include "bench_stats.h"
#include "finder/tag_finder_page.h"
#include "finder/tag_finder_page_template.h"
#include "link/reader_link.h"
#include "link/serial_port.h"
#include "sim/simulated_board.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

constexpr int kBoardPort = 3;
constexpr double kTargetMs = 100;
constexpr auto kSampleSpacing = std::chrono::milliseconds(200);
constexpr double kGiveUpSeconds = 10;

// Serves the window's expose events itself, so it can tell when one has been drawn.
class ExposeClock : public QObject {
public:
    explicit ExposeClock(QWindow* window) { window->installEventFilter(this); }
    std::atomic<double> servedAt{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose)
            return false;
        watched->event(event); // event() itself does not pass the filters again
        servedAt = MonotonicSeconds();
        return true;
    }
};

struct Samples {
    std::vector<double> redrawMs;
    std::vector<double> queryMs;
    int failures = 0;
};

// Samples from its own thread until stopped.
class Sampler {
public:
    Sampler(QWindow* window, ExposeClock& clock, QString busAddress, QString tool,
            QString controlPath)
        : m_window(window), m_clock(clock), m_busAddress(std::move(busAddress)),
          m_tool(std::move(tool)), m_controlPath(std::move(controlPath)) {}

    void Start() {
        m_stop = false;
        m_thread = std::thread(&Sampler::Run, this);
    }
    Samples Stop() {
        m_stop = true;
        m_thread.join();
        std::lock_guard lock(m_mutex);
        return std::exchange(m_samples, {});
    }

private:
    void Run() {
        QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("probe"));
        QDBusMessage query = QDBusMessage::createMethodCall(
            m_tool, m_controlPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        query << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        while (!m_stop) {
            const double redraw = TimeRedraw();
            const double start = MonotonicSeconds();
            const QDBusMessage answer = bus.call(query, QDBus::Block, 30000);
            const double queried = (MonotonicSeconds() - start) * 1000;
            {
                std::lock_guard lock(m_mutex);
                if (redraw < 0 || answer.type() != QDBusMessage::ReplyMessage)
                    ++m_samples.failures;
                if (redraw >= 0)
                    m_samples.redrawMs.push_back(redraw);
                if (answer.type() == QDBusMessage::ReplyMessage)
                    m_samples.queryMs.push_back(queried);
            }
            std::this_thread::sleep_for(kSampleSpacing);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
    }

    double TimeRedraw() {
        m_clock.servedAt = 0;
        const double start = MonotonicSeconds();
        QWindowSystemInterface::handleExposeEvent<QWindowSystemInterface::AsynchronousDelivery>(
            m_window, QRegion(QRect(QPoint(0, 0), m_window->size())));
        while (m_clock.servedAt == 0) {
            if (MonotonicSeconds() - start > kGiveUpSeconds)
                return -1;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return (m_clock.servedAt - start) * 1000;
    }

    QWindow* m_window;
    ExposeClock& m_clock;
    QString m_busAddress;
    QString m_tool;
    QString m_controlPath;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    Samples m_samples;
};

double Largest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

bool Report(const char* situation, const Samples& samples) {
    std::printf("%s: %zu samples, %d failed\n", situation, samples.redrawMs.size(),
                samples.failures);
    std::printf("  redraw after uncover ms: %s\n",
                qPrintable(FormatSpread(SpreadOf(samples.redrawMs), 2)));
    std::printf("  accessibility query ms:  %s\n",
                qPrintable(FormatSpread(SpreadOf(samples.queryMs), 2)));
    const bool measured = samples.failures == 0 && !samples.redrawMs.empty();
    bool met = ReportTarget(QStringLiteral("%1: longest redraw").arg(QLatin1String(situation)),
                            measured && Largest(samples.redrawMs) < kTargetMs,
                            QStringLiteral("< %1 ms").arg(kTargetMs));
    met = ReportTarget(QStringLiteral("%1: longest query").arg(QLatin1String(situation)),
                       measured && Largest(samples.queryMs) < kTargetMs,
                       QStringLiteral("< %1 ms").arg(kTargetMs)) &&
          met;
    return met;
}

int Fail(const QString& why) {
    std::fprintf(stderr, "bench_waiting: %s\n", qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    ControlApp app(argc, argv);
    const int searchSeconds = argc > 1 ? QByteArray(argv[1]).toInt() : 30;
    QString error;
    const std::optional<BoardScenario> scenario =
        BoardScenario::FromFile(QStringLiteral(TALVEN_DEMO_SCENARIO), &error);
    BenchGround ground;
    if (!scenario || !ground.IsValid())
        return Fail(error.isEmpty() ? QStringLiteral("no temporary directory") : error);
    SimulatedBoard board(*scenario);
    if (!board.Plug(ground.PortDir(), kBoardPort, &error))
        return Fail(error);
    MainWindow window;
    window.Create(nullptr);
    window.show();
    if (g_portName != QStringLiteral("COM%1").arg(kBoardPort))
        return Fail(QStringLiteral("the board was not found"));

    // The accessibility bus the window registered on, and the path of its Run button there.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage address = QDBusConnection::sessionBus().call(ask);
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
        return Fail(QStringLiteral("no accessibility bus (run under dbus-run-session with "
                                   "at-spi-bus-launcher; bench/run.sh does)"));
    auto* page = static_cast<TagFinderPage*>(window.Tabs().Page(1));
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    const QString tool = QDBusConnection(QStringLiteral("a11y")).baseService();
    if (tool.isEmpty())
        return Fail(QStringLiteral("the window is not on the accessibility bus"));
    QAccessibleInterface* button =
        QAccessible::queryAccessibleInterface(page->Control(IDC_RUN_STOP));
    const QString buttonPath =
        QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(button));

    ExposeClock clock(window.windowHandle());
    Sampler sampler(window.windowHandle(), clock, address.arguments().first().toString(), tool,
                    buttonPath);
    {
        // The query the samples make, once at rest: it must name the control.
        QDBusMessage query = QDBusMessage::createMethodCall(
            tool, buttonPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        query << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        QDBusConnection bus = QDBusConnection::connectToBus(address.arguments().first().toString(),
                                                            QStringLiteral("check"));
        const QDBusMessage answer = bus.call(query, QDBus::BlockWithGui);
        const QString name =
            answer.arguments().isEmpty()
                ? QString()
                : answer.arguments().first().value<QDBusVariant>().variant().toString();
        QDBusConnection::disconnectFromBus(QStringLiteral("check"));
        if (name != QStringLiteral("Run"))
            return Fail(QStringLiteral("the Run button answers as \"%1\" (%2)")
                            .arg(name, answer.errorMessage()));
        std::printf("window on the accessibility bus as %s; the Run button answers as \"%s\"\n",
                    qPrintable(tool), qPrintable(name));
    }

    // A handler waiting out the read of a silent board.
    BoardFaults silent;
    silent.silent = true;
    board.SetFaults(silent);
    sampler.Start();
    const double readStart = MonotonicSeconds();
    SendCommand(QStringLiteral("FF"), 0);
    QString reply;
    ReadReply(reply, kReplyCapacity);
    const double readSeconds = MonotonicSeconds() - readStart;
    const Samples duringRead = sampler.Stop();
    std::printf("silent read lasted %.2f s\n", readSeconds);

    // A search running against the board at the line rate.
    board.SetFaults({});
    page->OnRunStop();
    sampler.Start();
    QEventLoop searching;
    QTimer::singleShot(searchSeconds * 1000, &searching, &QEventLoop::quit);
    searching.exec();
    const Samples duringSearch = sampler.Stop();
    page->OnRunStop();

    bool met = Report("silent read", duringRead);
    met = Report("search", duringSearch) && met;
    if (!ground.Boxes().isEmpty())
        return Fail(QStringLiteral("a message box came: ") +
                    ground.Boxes().join(QStringLiteral(", ")));
    return met ? 0 : 1;
}
