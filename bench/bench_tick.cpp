// Tag search ticks with all three protocols against the simulated board at the line rate, with the
// tool's own command time-outs. Each tick is held against the line's own time for it: every frame
// and reply of the tick at 11,520 characters per second, plus the interval time-out that ends each
// of its reads (everything else, the port reopens of the set-ups included, is the tool's own).
// The resident memory is sampled along the way: after tick 10 and every 500 ticks.
//   bench_tick [TICKS]      (default 1000; about 6000 make an hour of searching)
//   bench_tick --seconds S  (ticks until S seconds have passed, as talven-cli's find --seconds)
// Either way it gives the ticks started per second, to hold talven-cli's search against.

#include "app/control_app.h"
#include "app/main_window.h"
#include "bench_ground.h"
#include "bench_stats.h"
#include "finder/tag_finder_page.h"
#include "link/port_timeouts.h"
#include "link/serial_port.h"
#include "sim/simulated_board.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kBoardPort = 3;
constexpr double kTargetRatio = 1.02;
constexpr long kTargetGrowthBytes = 1024 * 1024;
constexpr double kLineCharactersPerSecond = 11520;

long ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : -1;
}

// The lines the log file gained since the last call.
class LogFollower {
public:
    QStringList NewTexts() {
        QFile file(QStringLiteral("Talven.log"));
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_offset))
            return {};
        const QByteArray bytes = file.readAll();
        const qsizetype end = bytes.lastIndexOf("\r\n");
        if (end < 0)
            return {};
        m_offset += end + 2;
        QStringList texts;
        for (const QByteArray& line : bytes.left(end).split('\n'))
            texts << QString::fromLatin1(line.mid(13)).chopped(line.endsWith('\r') ? 1 : 0);
        return texts;
    }

private:
    qint64 m_offset = 0;
};

// The line's time for the exchanges these log lines record.
struct LineTime {
    double seconds = 0;
    int reads = 0;
};

LineTime LineTimeOf(const QStringList& texts) {
    qint64 characters = 0;
    LineTime line;
    for (const QString& text : texts) {
        if (text.startsWith(QLatin1String("--> ")) || text.startsWith(QLatin1String("<-- ")))
            characters += text.size() - 4;
        if (text.startsWith(QLatin1String("<-- ")) || text == QLatin1String("*** Read TIMEOUT ***"))
            ++line.reads;
    }
    line.seconds = characters / kLineCharactersPerSecond +
                   line.reads * g_commandTimeouts.readInterval / 1000.0;
    return line;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[size_t(fraction * double(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ControlApp app(argc, argv);
    const bool timed = argc > 2 && QByteArray(argv[1]) == "--seconds";
    const double seconds = timed ? QByteArray(argv[2]).toDouble() : 0;
    // A timed run is long enough for ten ticks.
    const int ticks =
        timed ? (seconds >= 10 ? INT_MAX : 0) : (argc > 1 ? QByteArray(argv[1]).toInt() : 1000);
    QString error;
    const std::optional<BoardScenario> scenario =
        BoardScenario::FromFile(QStringLiteral(TALVEN_DEMO_SCENARIO), &error);
    BenchGround ground;
    if (ticks < 10 || !scenario || !ground.IsValid()) {
        std::fprintf(stderr, "bench_tick: %s\n",
                     qPrintable(ticks < 10        ? QStringLiteral("at least 10 ticks or 10 s")
                                : error.isEmpty() ? QStringLiteral("no temporary directory")
                                                  : error));
        return 2;
    }
    SimulatedBoard board(*scenario);
    if (!board.Plug(ground.PortDir(), kBoardPort, &error)) {
        std::fprintf(stderr, "bench_tick: %s\n", qPrintable(error));
        return 2;
    }
    MainWindow window;
    window.Create(nullptr);
    window.show();
    if (g_portName != QStringLiteral("COM%1").arg(kBoardPort)) {
        std::fprintf(stderr, "bench_tick: the board was not found\n");
        return 2;
    }
    auto* page = static_cast<TagFinderPage*>(window.Tabs().Page(1));
    page->OnRunStop();
    // The ticks come from the loop below, one right after the other, as they do when each tick
    // outlasts the 100 ms period.
    page->KillTimer(TagFinderPage::kSearchTimer);

    LogFollower log;
    log.NewTexts();
    std::vector<double> millis;
    std::vector<double> ratios;
    long afterTenth = 0;
    std::printf("%s, all three protocols, command time-outs %d/%d/%d ms\n",
                qPrintable(timed ? QStringLiteral("ticks for %1 s").arg(seconds)
                                 : QStringLiteral("%1 ticks").arg(ticks)),
                g_commandTimeouts.readInterval, g_commandTimeouts.readMultiplier,
                g_commandTimeouts.readConstant);
    std::printf("resident memory:\n");
    double firstStart = 0;
    double lastStart = 0;
    int ticksRun = 0;
    for (int tick = 1; tick <= ticks; ++tick) {
        const double start = MonotonicSeconds();
        if (tick == 1)
            firstStart = start;
        if (timed && start - firstStart >= seconds)
            break;
        lastStart = start;
        ticksRun = tick;
        page->OnTimer(TagFinderPage::kSearchTimer);
        const double elapsed = MonotonicSeconds() - start;
        QCoreApplication::processEvents();
        // The board's record of frames lives in this process too; it is not the tool's memory.
        board.ClearPayloads();
        const LineTime line = LineTimeOf(log.NewTexts());
        if (line.reads != 6 || !ground.Boxes().isEmpty()) {
            std::fprintf(stderr, "bench_tick: tick %d made %d reads%s\n", tick, line.reads,
                         ground.Boxes().isEmpty() ? "" : " and showed a message box");
            return 2;
        }
        millis.push_back(elapsed * 1000);
        ratios.push_back(elapsed / line.seconds);
        if (tick == 10)
            afterTenth = ResidentBytes();
        if (tick == 10 || tick % 500 == 0 || tick == ticks)
            std::printf("  after tick %5d: %8.2f MB\n", tick, ResidentBytes() / 1048576.0);
    }
    const long afterLast = ResidentBytes();
    if (timed)
        std::printf("  after tick %5d: %8.2f MB\n", ticksRun, afterLast / 1048576.0);
    page->OnRunStop();

    std::printf("tick time ms: %s\n", qPrintable(FormatSpread(SpreadOf(millis), 1)));
    std::printf("  p10 %.1f  p90 %.1f  p99 %.1f\n", Percentile(millis, 0.1),
                Percentile(millis, 0.9), Percentile(millis, 0.99));
    const Spread ratio = SpreadOf(ratios);
    std::printf("ratio to the line's time: %s\n", qPrintable(FormatSpread(ratio, 4)));
    const long growth = afterLast - afterTenth;
    std::printf("resident memory growth from tick 10 to tick %d: %.1f kB\n", ticksRun,
                growth / 1024.0);
    std::printf("ticks per second: %.4f\n", (ticksRun - 1) / (lastStart - firstStart));
    bool met = ReportTarget(QStringLiteral("median ratio"), ratio.median <= kTargetRatio,
                            QStringLiteral("<= %1").arg(kTargetRatio));
    met = ReportTarget(QStringLiteral("memory growth"), growth < kTargetGrowthBytes,
                       QStringLiteral("< 1 MB")) &&
          met;
    return met ? 0 : 1;
}
