// Discovery with no ports present: FindReaderPort() alone, timed over many runs, inside the
// running tool (the main window takes its log lines, as at start).

#include "app/control_app.h"
#include "app/main_window.h"
#include "bench_ground.h"
#include "bench_stats.h"
#include "link/reader_discovery.h"

#include <cstdio>

namespace {

constexpr int kRuns = 200;
constexpr double kTargetMs = 50;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ControlApp app(argc, argv);
    BenchGround ground;
    if (!ground.IsValid())
        return 2;
    MainWindow window;
    window.Create(nullptr);
    window.show();

    std::vector<double> millis;
    for (int run = 0; run < kRuns; ++run) {
        // Each run starts from an empty log box, as discovery at start does.
        window.OnClearLog();
        const double start = MonotonicSeconds();
        const int found = FindReaderPort();
        const double elapsed = MonotonicSeconds() - start;
        if (found != 0) {
            std::fprintf(stderr,
                         "bench_discovery: a reader was found in an empty port directory\n");
            return 2;
        }
        millis.push_back(elapsed * 1000);
    }
    const Spread spread = SpreadOf(millis);
    std::printf("Discovery with no ports present (COM9 down to COM0): %d runs\n", kRuns);
    std::printf("  FindReaderPort %s ms\n", qPrintable(FormatSpread(spread, 3)));
    const bool met = ReportTarget(QStringLiteral("median"), spread.median < kTargetMs,
                                  QStringLiteral("< %1 ms").arg(kTargetMs));
    return met ? 0 : 1;
}
