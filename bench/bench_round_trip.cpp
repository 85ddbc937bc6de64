// One command and its reply against the simulated board on a pseudo-terminal, paced at the line
// rate, with the tool's own command time-outs: how far SendCommand + ReadReply stay above the
// time the line itself needs (the frame, the reply and the interval time-out that ends the read).
// A reply of almost the whole read buffer shows the board's pacing too: a pause inside it adds
// to the time.

#include "app/control_app.h"
#include "app/main_window.h"
#include "bench_ground.h"
#include "bench_stats.h"
#include "link/host_frame.h"
#include "link/port_timeouts.h"
#include "link/reader_commands.h"
#include "link/reader_link.h"
#include "link/serial_port.h"
#include "sim/simulated_board.h"

#include <cstdio>
#include <optional>

namespace {

constexpr int kRuns = 50;
constexpr int kBoardPort = 3;
constexpr double kTargetRatio = 1.02;
// 115200 bit/s, ten bits per character.
constexpr double kLineCharactersPerSecond = 11520;

enum class Outcome { Met, Missed, Failed };

// A tag of 256 blocks of 4 bytes beside the demo field. Read Multiple Blocks of 255 of them,
// addressed, gives a reply of 2044 characters, the most that one read holds whole (2047), which
// take 177 ms on the line: flags 22, command 23, the UID least significant byte first, first
// block 00 and 254 more.
constexpr quint64 kLongTagUid = 0xE00700000000B10CULL;
constexpr char kReadLongReply[] = "1822230CB10000000007E000FE";

struct RoundTrip {
    const char* name;
    const char* payload;
    // Sent once before the runs, with the port closed after the write, as a protocol set-up is.
    const char* setUp;
    // The reply must be at least this long, or the board did not answer as intended.
    int minReplyBytes;
};

// The time the line needs for one exchange: the frame and the reply at 11,520 characters per
// second, then the interval time-out that ends the read after the last character.
double FloorSeconds(qsizetype frameBytes, int replyBytes) {
    return double(frameBytes + replyBytes) / kLineCharactersPerSecond +
           g_commandTimeouts.readInterval / 1000.0;
}

// Runs the exchange kRuns times after one run that opens the port.
Outcome Measure(const RoundTrip& trip) {
    if (trip.setUp && SendCommand(QString::fromLatin1(trip.setUp), 1) != 0) {
        std::fprintf(stderr, "%s: set-up %s was not sent\n", trip.name, trip.setUp);
        return Outcome::Failed;
    }
    const QString payload = QString::fromLatin1(trip.payload);
    const qsizetype frameBytes = BuildHostFrame(PayloadBytes(payload)).size();
    std::vector<double> ratios;
    std::vector<double> millis;
    std::vector<double> sendMillis;
    int replyBytes = 0;
    for (int run = 0; run <= kRuns; ++run) {
        QString reply;
        const double start = MonotonicSeconds();
        const int sent = SendCommand(payload, 0);
        const double written = MonotonicSeconds();
        const int received = ReadReply(reply, kReplyCapacity);
        const double elapsed = MonotonicSeconds() - start;
        if (sent != 0 || received < trip.minReplyBytes) {
            std::fprintf(stderr, "%s: run %d got %d bytes: \"%s\"\n", trip.name, run, received,
                         qPrintable(reply.left(80)));
            return Outcome::Failed;
        }
        if (run == 0)
            continue;
        replyBytes = received;
        ratios.push_back(elapsed / FloorSeconds(frameBytes, received));
        millis.push_back(elapsed * 1000);
        sendMillis.push_back((written - start) * 1000);
    }
    const Spread ratio = SpreadOf(ratios);
    std::printf("%s: %d runs, frame %lld + reply %d characters, floor %.2f ms\n", trip.name, kRuns,
                static_cast<long long>(frameBytes), replyBytes,
                FloorSeconds(frameBytes, replyBytes) * 1000);
    std::printf("  time  %s ms\n", qPrintable(FormatSpread(SpreadOf(millis), 2)));
    std::printf("  of which SendCommand %s ms\n",
                qPrintable(FormatSpread(SpreadOf(sendMillis), 2)));
    std::printf("  ratio %s\n", qPrintable(FormatSpread(ratio, 4)));
    const bool met = ReportTarget(QStringLiteral("median ratio"), ratio.median <= kTargetRatio,
                                  QStringLiteral("<= %1").arg(kTargetRatio));
    return met ? Outcome::Met : Outcome::Missed;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ControlApp app(argc, argv);
    const QString scenarioPath =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TALVEN_DEMO_SCENARIO);
    QString error;
    const std::optional<BoardScenario> scenario = BoardScenario::FromFile(scenarioPath, &error);
    BenchGround ground;
    if (!scenario || !ground.IsValid()) {
        std::fprintf(
            stderr, "bench_round_trip: %s\n",
            qPrintable(error.isEmpty() ? QStringLiteral("no temporary directory") : error));
        return 2;
    }
    BoardScenario field = *scenario;
    field.iso15693.push_back(BoardScenario::MakeTag(kLongTagUid, 4, 256));
    SimulatedBoard board(field);
    if (!board.Plug(ground.PortDir(), kBoardPort, &error)) {
        std::fprintf(stderr, "bench_round_trip: %s\n", qPrintable(error));
        return 2;
    }

    // The real window takes the log, and its start finds the board as the tool's start does.
    MainWindow window;
    window.Create(nullptr);
    window.show();
    const QString expectedPort = QStringLiteral("COM%1").arg(kBoardPort);
    if (g_portName != expectedPort || !ground.Boxes().isEmpty()) {
        std::fprintf(stderr, "bench_round_trip: the board was not found on %s\n",
                     qPrintable(expectedPort));
        return 2;
    }
    const PortTimeouts& timeouts = g_commandTimeouts;
    std::printf("Round trip at the line rate, command time-outs %d/%d/%d ms "
                "(interval/multiplier/constant)\n",
                timeouts.readInterval, timeouts.readMultiplier, timeouts.readConstant);

    // 16 slots, four of them holding the tags (the demo field's and the long one, in slot 12):
    // a reply of about 120 characters.
    const RoundTrip trips[] = {
        {"identification \"FF\"", kIdentify, nullptr, 5},
        {"inventory \"14040100\"", "14040100", kSetUp15693FullPower, 80},
        {"read 255 blocks \"182223...00FE\"", kReadLongReply, kSetUp15693FullPower, 2044},
    };
    int missed = 0;
    for (const RoundTrip& trip : trips) {
        const Outcome outcome = Measure(trip);
        if (outcome == Outcome::Failed || !ground.Boxes().isEmpty()) {
            if (!ground.Boxes().isEmpty())
                std::fprintf(stderr, "bench_round_trip: message box \"%s\"\n",
                             qPrintable(ground.Boxes().constFirst()));
            return 2;
        }
        missed += outcome == Outcome::Met ? 0 : 1;
    }
    return missed == 0 ? 0 : 1;
}
