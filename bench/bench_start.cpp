// Start of the tool with no ports present: from the launch of the process until the main
// window has been drawn for the first time. The start sequence runs discovery, which finds
// nothing and shows "Port not found!"; the box is answered at once, as an operator would.
//
// The program measures itself: without arguments it launches itself repeatedly with --child
// and the launch instant, and each child runs the tool's own start (ControlApp::InitInstance)
// and reports when its window was shown.

#include "app/control_app.h"
#include "app/main_window.h"
#include "bench_ground.h"
#include "bench_stats.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr int kRuns = 20;
constexpr double kTargetSeconds = 0.5;
const char kChildFlag[] = "--child";
const char kPortNotFound[] = "Port not found! Please select port manually.";

// Stamps the end of the main window's first paint, then closes it the way Exit does.
class FirstPaintWatch : public QObject {
public:
    std::optional<double> shownAt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_seen)
            return false;
        auto* window = qobject_cast<MainWindow*>(watched);
        if (!window)
            return false;
        m_seen = true;
        // A zero timer fires after the whole frame has been painted and flushed.
        QTimer::singleShot(0, window, [this, window] {
            shownAt = MonotonicSeconds();
            window->OnExit();
        });
        return false;
    }

private:
    bool m_seen = false;
};

int RunChild(int argc, char** argv, double launched) {
    const double mainEntered = MonotonicSeconds();
    ControlApp app(argc, argv);
    BenchGround ground;
    if (!ground.IsValid())
        return 2;
    FirstPaintWatch watch;
    app.installEventFilter(&watch);
    app.InitInstance();
    if (!watch.shownAt || ground.Boxes() != QStringList{QString::fromLatin1(kPortNotFound)}) {
        std::fprintf(stderr, "bench_start: window not shown, or unexpected boxes: %s\n",
                     qPrintable(ground.Boxes().join(QStringLiteral(" | "))));
        return 2;
    }
    std::printf("%.6f %.6f %s\n", mainEntered - launched, *watch.shownAt - launched,
                qPrintable(QGuiApplication::platformName()));
    return 0;
}

struct ChildRun {
    double toMain = 0;
    double toShown = 0;
    QString platform;
};

std::optional<ChildRun> LaunchChild(const QString& program) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double launched = MonotonicSeconds();
    child.start(program, {QString::fromLatin1(kChildFlag), QString::number(launched, 'f', 9)});
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return std::nullopt;
    const QStringList fields =
        QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (fields.size() != 3)
        return std::nullopt;
    return ChildRun{fields[0].toDouble(), fields[1].toDouble(), fields[2]};
}

int RunHarness(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationFilePath();
    std::vector<double> toMain;
    std::vector<double> toShown;
    std::optional<ChildRun> first;
    // The first launch meets colder caches; it is shown apart and not counted.
    for (int run = 0; run <= kRuns; ++run) {
        const std::optional<ChildRun> child = LaunchChild(program);
        if (!child) {
            std::fprintf(stderr, "bench_start: launch %d failed\n", run);
            return 2;
        }
        if (run == 0) {
            first = child;
            continue;
        }
        toMain.push_back(child->toMain * 1000);
        toShown.push_back(child->toShown * 1000);
    }
    const Spread shown = SpreadOf(toShown);
    std::printf("Start with no ports present, platform %s: %d launches\n",
                qPrintable(first->platform), kRuns);
    std::printf("  first launch: main() at %.1f ms, window shown at %.1f ms\n",
                first->toMain * 1000, first->toShown * 1000);
    std::printf("  launch to main()       %s ms\n", qPrintable(FormatSpread(SpreadOf(toMain), 1)));
    std::printf("  launch to window shown %s ms\n", qPrintable(FormatSpread(shown, 1)));
    const bool met = ReportTarget(QStringLiteral("median time to window shown"),
                                  shown.median < kTargetSeconds * 1000,
                                  QStringLiteral("< %1 ms").arg(kTargetSeconds * 1000));
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0)
        return RunChild(argc, argv, std::strtod(argv[2], nullptr));
    return RunHarness(argc, argv);
}
