// Discovery through the USB serial adapters people plug in: the simulated board behind each
// adapter profile, with identification texts whose "TRF79" stands at the start, the middle and
// the end. For each, the window's discovery (FindReaderPort inside the running tool, with the
// tool's probe read) and talven-cli's (the program run as a process, discovering the port
// before one exchange) are run many times; the rates found are the figures. A run that does not
// find the reader misses the target.

#include "app/control_app.h"
#include "app/main_window.h"
#include "bench_ground.h"
#include "bench_stats.h"
#include "link/reader_discovery.h"
#include "sim/simulated_board.h"

#include <QProcess>
#include <chrono>

#include <cstdio>
#include <thread>

namespace {

constexpr int kDefaultRuns = 100;
constexpr int kIdentificationLength = 100; // longer than one 62- or 64-byte packet
constexpr int kSettleMs = 50;              // beyond the longest latency timer measured

struct Place {
    const char* name;
    qsizetype at; // where "TRF7960" starts
};
constexpr Place kPlaces[] = {{"start", 0}, {"middle", 46}, {"end", kIdentificationLength - 7}};

QString Identification(qsizetype markerAt) {
    QString text = QStringLiteral("Talven HF reader board, firmware 2.4.1, serial 0042, ISO 15693 "
                                  "ISO 14443A ISO 14443B, 115200 8N1. ")
                       .repeated(2)
                       .left(kIdentificationLength - 7);
    return text.insert(markerAt, QStringLiteral("TRF7960"));
}

struct Profile {
    const char* name;
    sim::UsbAdapter adapter;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ControlApp app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : kDefaultRuns;
    BenchGround ground;
    if (!ground.IsValid() || runs <= 0)
        return 2;
    MainWindow window;
    window.Create(nullptr);
    window.show();

    const std::vector<Profile> profiles{
        {"direct", *sim::AdapterNamed(QStringLiteral("direct"), 0)},
        {"cdc-acm", *sim::AdapterNamed(QStringLiteral("cdc-acm"), 0)},
        {"ftdi 16 ms", *sim::AdapterNamed(QStringLiteral("ftdi"), 16)},
        {"ftdi 2 ms", *sim::AdapterNamed(QStringLiteral("ftdi"), 2)},
    };
    std::printf("Discovery through USB serial adapters: %d runs per case, identification of %d "
                "characters\n",
                runs, kIdentificationLength);
    std::printf("  %-11s %-7s %-22s %-22s\n", "adapter", "marker", "window found",
                "talven-cli found");
    bool allFound = true;
    for (const Profile& profile : profiles) {
        for (const Place& place : kPlaces) {
            BoardScenario scenario;
            scenario.identification = Identification(place.at);
            SimulatedBoard board(scenario);
            board.SetAdapter(profile.adapter);
            QString error;
            if (!board.Plug(ground.PortDir(), 3, &error)) {
                std::fprintf(stderr, "bench_adapters: %s\n", qPrintable(error));
                return 2;
            }
            int windowFound = 0;
            std::vector<double> windowMs;
            for (int run = 0; run < runs; ++run) {
                window.OnClearLog();
                const double start = MonotonicSeconds();
                const int found = FindReaderPort();
                windowFound += found;
                // What the probe read had when it ended, for the one who looks into a miss.
                if (found == 0 && qEnvironmentVariableIsSet("BENCH_ADAPTERS_SHOW"))
                    std::printf("    not found, probe reply: '%s'\n", qPrintable(LastProbeReply()));
                windowMs.push_back((MonotonicSeconds() - start) * 1000);
                // The window discovers once, at its start: the tail of this run's reply, which
                // may still come after the probe ended, is left to arrive before the next run
                // (which reads it off as late) instead of landing in its probe.
                std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
            }
            int cli = 0;
            for (int run = 0; run < runs; ++run) {
                QProcess program;
                program.setProgram(QStringLiteral(TALVEN_CLI));
                program.setArguments({QStringLiteral("raw"), QStringLiteral("FF")});
                program.start();
                program.waitForFinished(60000);
                cli += program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
            }
            allFound = allFound && windowFound == runs && cli == runs;
            std::printf("  %-11s %-7s %3d/%-3d (median %5.1f ms) %3d/%d\n", profile.name,
                        place.name, windowFound, runs, SpreadOf(windowMs).median, cli, runs);
            std::fflush(stdout);
        }
    }
    return ReportTarget(QStringLiteral("found"), allFound,
                        QStringLiteral("every run, on every adapter"))
               ? 0
               : 1;
}
