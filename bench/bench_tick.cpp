// Tag search ticks with all three protocols against the simulated board at the line rate, with
// the tool's own command time-outs, run as the window runs them: Run pressed, the page's timer
// and the event loop driving the ticks one after the other. For each tick:
//   period      from its first frame to the next tick's first frame: what a tick costs the
//               search, the gap between ticks included;
//   line ratio  its duration (first frame to the end of its last read) against the line's own
//               time for it: every frame and reply at 11,520 characters per second plus the
//               interval time-out ending each of its six reads;
//   gap         from the end of its last read to the next tick's first frame.
// Beside the tool, a minimal client (bare_client.h) makes the same exchanges on a board of its
// own, in blocks taking turns with the tool's, so both run under the same conditions; the ratio
// of the median periods, tool / minimal client, is all the tool adds to the line.
// The resident memory is sampled after tick 10 and every 500 ticks.
//   bench_tick [TICKS [MINIMAL_CLIENT_TICKS]]    (defaults 1000 and 500; about 6000 ticks make
//                                                 an hour of searching)

#include "app/control_app.h"
#include "app/main_window.h"
#include "bare_client.h"
#include "bench_ground.h"
#include "bench_stats.h"
#include "finder/tag_finder_page.h"
#include "link/port_timeouts.h"
#include "link/serial_port.h"
#include "log/traffic_log.h"
#include "sim/simulated_board.h"

#include <QEventLoop>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kBoardPort = 3;
constexpr int kBareClientPort = 4;
constexpr int kToolBlock = 20;
constexpr double kTargetLineRatio = 1.02;
constexpr double kTargetBareRatio = 1.00;
constexpr long kTargetGrowthBytes = 1024 * 1024;
constexpr double kLineCharactersPerSecond = 11520;
constexpr int kReadsPerTick = 6;
// The first frame of every tick: the ISO 15693 set-up at full power.
const QString kFirstFrame = QStringLiteral("--> 01090003040CFF0000");

long ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : -1;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[size_t(fraction * double(values.size() - 1))];
}

struct Tick {
    double start = 0;
    double lastRead = 0;
    qint64 lineCharacters = 0;
    int reads = 0;
};

// Stands between the tool and its log window and times the ticks by the lines they log.
class TickClock : public LogWindow {
public:
    explicit TickClock(LogWindow& window) : m_window(window) {}

    std::vector<Tick> ticks;
    std::function<void()> onTickStarted;

    void LogLine(const QString& text) override {
        const double now = MonotonicSeconds();
        if (text == kFirstFrame) {
            ticks.push_back({now, 0, 0, 0});
            if (onTickStarted)
                onTickStarted();
        }
        if (!ticks.empty()) {
            Tick& tick = ticks.back();
            if (text.startsWith(QLatin1String("--> ")) || text.startsWith(QLatin1String("<-- ")))
                tick.lineCharacters += text.size() - 4;
            if (text.startsWith(QLatin1String("<-- ")) ||
                text == QLatin1String("*** Read TIMEOUT ***")) {
                ++tick.reads;
                tick.lastRead = now;
            }
        }
        m_window.LogLine(text);
    }
    void PauseLogBox() override { m_window.PauseLogBox(); }
    void ResumeLogBox() override { m_window.ResumeLogBox(); }
    void ShowError(const QString& text) override { m_window.ShowError(text); }

private:
    LogWindow& m_window;
};

int Fail(const QString& why) {
    std::fprintf(stderr, "bench_tick: %s\n", qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ControlApp app(argc, argv);
    const int toolTicks = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int bareTicks = argc > 2 ? QByteArray(argv[2]).toInt() : toolTicks / 2;
    QString error;
    const std::optional<BoardScenario> scenario =
        BoardScenario::FromFile(QStringLiteral(TALVEN_DEMO_SCENARIO), &error);
    BenchGround ground;
    if (toolTicks < 10 || bareTicks < 0)
        return Fail(QStringLiteral("at least 10 ticks"));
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
    // The minimal client's board comes after discovery, which must find the tool's.
    SimulatedBoard bareBoard(*scenario);
    if (!bareBoard.Plug(ground.PortDir(), kBareClientPort, &error))
        return Fail(error);
    BareClient bare(bareBoard.SlavePath().toStdString());
    auto* page = static_cast<TagFinderPage*>(window.Tabs().Page(1));

    TickClock clock(*g_mainWindow);
    g_mainWindow = &clock;
    std::printf("%d ticks of the tool, %d of the minimal client, all three protocols, command "
                "time-outs %d/%d/%d ms\n",
                toolTicks, bareTicks, g_commandTimeouts.readInterval,
                g_commandTimeouts.readMultiplier, g_commandTimeouts.readConstant);
    std::printf("resident memory:\n");
    std::fflush(stdout);

    std::vector<double> periods;
    std::vector<double> gaps;
    std::vector<double> lineRatios;
    std::vector<double> barePeriods;
    long afterTenth = 0;
    int sampledAt = 0;
    const int bareBlock = bareTicks == 0 ? 0 : std::max(1, kToolBlock * bareTicks / toolTicks);
    int bareDone = 0;
    QEventLoop loop;
    while (int(clock.ticks.size()) < toolTicks) {
        // A block of the tool's ticks: one more starts than are measured, so every measured tick
        // has its successor's start.
        const size_t first = clock.ticks.size();
        const size_t last = std::min<size_t>(first + kToolBlock, size_t(toolTicks));
        clock.onTickStarted = [&] {
            const int started = int(clock.ticks.size()) - 1; // ticks completed before this one
            if (started == 10)
                afterTenth = ResidentBytes();
            // A block's surplus tick starts again as the next block's first: sampled once.
            if (started > sampledAt && (started == 10 || started % 500 == 0)) {
                sampledAt = started;
                std::printf("  after tick %5d: %8.2f MB\n", started, ResidentBytes() / 1048576.0);
                std::fflush(stdout);
            }
            // The boards' record of frames lives in this process too; it is not the tool's.
            board.ClearPayloads();
            if (clock.ticks.size() > last)
                loop.quit();
        };
        page->OnRunStop();
        loop.exec();
        page->OnRunStop();
        clock.onTickStarted = nullptr;
        for (size_t i = first; i < last; ++i) {
            const Tick& tick = clock.ticks[i];
            if (tick.reads != kReadsPerTick || !ground.Boxes().isEmpty())
                return Fail(QStringLiteral("tick %1 made %2 reads%3")
                                .arg(i + 1)
                                .arg(tick.reads)
                                .arg(ground.Boxes().isEmpty() ? "" : " and showed a box"));
            const double lineSeconds = tick.lineCharacters / kLineCharactersPerSecond +
                                       kReadsPerTick * g_commandTimeouts.readInterval / 1000.0;
            lineRatios.push_back((tick.lastRead - tick.start) / lineSeconds);
            if (i + 1 < last) {
                periods.push_back((clock.ticks[i + 1].start - tick.start) * 1000);
                gaps.push_back((clock.ticks[i + 1].start - tick.lastRead) * 1000);
            }
        }
        // The surplus tick that ended the block is not measured.
        clock.ticks.resize(last);

        // A block of the minimal client's ticks, back to back.
        const int count = std::min(bareBlock, bareTicks - bareDone);
        double previous = 0;
        for (int i = 0; i <= count && count > 0; ++i) {
            const double start = MonotonicSeconds();
            if (i > 0)
                barePeriods.push_back((start - previous) * 1000);
            previous = start;
            if (i == count)
                break;
            if (bare.Tick() != kReadsPerTick)
                return Fail(QStringLiteral("the minimal client's tick failed"));
            bareBoard.ClearPayloads();
        }
        bareDone += count;
    }
    const long afterLast = ResidentBytes();
    if (sampledAt != toolTicks)
        std::printf("  after tick %5d: %8.2f MB\n", toolTicks, afterLast / 1048576.0);

    std::printf("tool: tick period ms: %s\n", qPrintable(FormatSpread(SpreadOf(periods), 1)));
    std::printf("  p10 %.1f  p90 %.1f  p99 %.1f\n", Percentile(periods, 0.1),
                Percentile(periods, 0.9), Percentile(periods, 0.99));
    std::printf("tool: gap from a tick's last read to the next tick's first frame ms: %s\n",
                qPrintable(FormatSpread(SpreadOf(gaps), 2)));
    const Spread lineRatio = SpreadOf(lineRatios);
    std::printf("tool: tick against the line's time: %s\n", qPrintable(FormatSpread(lineRatio, 4)));
    bool met = ReportTarget(QStringLiteral("median ratio to the line's time"),
                            lineRatio.median <= kTargetLineRatio,
                            QStringLiteral("<= %1").arg(kTargetLineRatio));
    if (!barePeriods.empty()) {
        const Spread bare = SpreadOf(barePeriods);
        std::printf("minimal client: tick period ms: %s\n", qPrintable(FormatSpread(bare, 1)));
        std::printf("  p10 %.1f  p90 %.1f  p99 %.1f\n", Percentile(barePeriods, 0.1),
                    Percentile(barePeriods, 0.9), Percentile(barePeriods, 0.99));
        const double ratio = SpreadOf(periods).median / bare.median;
        std::printf("tool / minimal client, median periods: %.4f\n", ratio);
        met = ReportTarget(QStringLiteral("ratio tool / minimal client"),
                           ratio <= kTargetBareRatio + 0.005,
                           QStringLiteral("<= %1").arg(kTargetBareRatio, 0, 'f', 2)) &&
              met;
    }
    const long growth = afterLast - afterTenth;
    std::printf("resident memory growth from tick 10 to tick %d: %.1f kB\n", toolTicks,
                growth / 1024.0);
    met = ReportTarget(QStringLiteral("memory growth"), growth < kTargetGrowthBytes,
                       QStringLiteral("< 1 MB")) &&
          met;
    g_mainWindow = &window;
    return met ? 0 : 1;
}
