// talven-reader-sim: a simulated TRF7960 reader board on a pseudo-terminal, linked as COMn in a
// port directory, for running Talven Control without the hardware.

#include "board_faults.h"
#include "board_scenario.h"
#include "simulated_board.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

constexpr int kBadArguments = 2;

const char* const kDescription = R"(A simulated TRF7960 HF reader board on a serial line.

The board opens a pseudo-terminal, links its slave under a stable name of its own in the
port directory's by-id folder (as udev does for a USB adapter) and that name as COM<n> in the
port directory (--port-dir, or $TALVEN_PORT_DIR). Talven Control finds it there when it runs
with the same TALVEN_PORT_DIR. The board answers host frames as a real board does, paced at
115200 bit/s, until SIGINT or SIGTERM; then it removes its links. On SIGHUP it reads the
scenario file again: tags and cards enter and leave the field as the file now says (ISO 15693
tags that stay keep what was written to them).

The scenario (JSON) describes the field of tags; every key is optional:
  {
    "identification": "Talven reader simulator, TRF7960 HF reader",
    "iso15693": [ { "uid": "E007000012345678", "dsfid": "00", "afi": "00",
                    "blockSize": 4, "blockCount": 8, "blocks": ["01020304"],
                    "lockedBlocks": [3], "signal": "1A", "afiLocked": false,
                    "dsfidLocked": false, "icReference": "01", "infoFlags": "0F" } ],
    "iso14443a": [ { "uid": "04A1B2C3" } ],
    "iso14443b": [ { "pupi": "11223344", "applicationData": "00000000",
                     "protocolInfo": "718171" } ]
  }
UIDs and PUPIs are written most significant byte first; blocks in tag memory order. Without
a scenario the board has no tags. See sim/README.md for the details.)";

struct Options {
    bool helpShown = false;
    QString portDir;
    int comNumber = 3;
    QString scenarioPath;
    BoardFaults faults;
};

std::optional<int> Number(const QCommandLineParser& parser, const QString& name, int low,
                          int high) {
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < low || value > high) {
        std::fprintf(stderr, "talven-reader-sim: --%s must be a number from %d to %d\n",
                     qPrintable(name), low, high);
        return std::nullopt;
    }
    return value;
}

// Reads the command line; nothing when it is not usable (the reason is printed).
std::optional<Options> ParseArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    parser.addOption(help);
    parser.addOptions({
        {"port-dir", "Directory for the COMn link (default: $TALVEN_PORT_DIR).", "DIR"},
        {"com", "Port number n of the link COMn (default: 3).", "N", "3"},
        {"scenario", "Scenario file (JSON) with the tags in the field.", "FILE"},
        {"latency", "Milliseconds added before every reply.", "MS", "0"},
        {"silent", "Never answer."},
        {"garbage", "Answer every frame with random noise."},
        {"zero-byte", "Put a zero byte in the middle of every reply."},
        {"oversized", "Pad every reply to 3000 bytes."},
        {"gap", "Send every reply in two halves with this pause between.", "MS", "0"},
        {"unplug-after", "Vanish on this frame, after half of its reply.", "N", "0"},
        {"no-pacing", "Write replies at once instead of at the line rate."},
    });
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        const QString reason =
            parser.errorText().isEmpty()
                ? QStringLiteral("unexpected argument ") + parser.positionalArguments().constFirst()
                : parser.errorText();
        std::fprintf(stderr, "talven-reader-sim: %s\n", qPrintable(reason));
        return std::nullopt;
    }
    Options options;
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        options.helpShown = true;
        return options;
    }
    options.portDir = parser.isSet("port-dir") ? parser.value("port-dir")
                                               : qEnvironmentVariable("TALVEN_PORT_DIR");
    if (options.portDir.isEmpty()) {
        std::fprintf(stderr, "talven-reader-sim: no port directory: give --port-dir or set "
                             "TALVEN_PORT_DIR\n");
        return std::nullopt;
    }
    if (!QDir(options.portDir).exists()) {
        std::fprintf(stderr, "talven-reader-sim: no port directory %s\n",
                     qPrintable(options.portDir));
        return std::nullopt;
    }
    options.scenarioPath = parser.value("scenario");
    const auto com = Number(parser, "com", 0, 255);
    const auto latency = Number(parser, "latency", 0, 60000);
    const auto gap = Number(parser, "gap", 0, 60000);
    const auto unplugAfter = Number(parser, "unplug-after", 0, 1000000);
    if (!com || !latency || !gap || !unplugAfter) {
        return std::nullopt;
    }
    options.comNumber = *com;
    options.faults.latencyMs = *latency;
    options.faults.gapMs = *gap;
    options.faults.unplugAfterFrames = *unplugAfter;
    options.faults.silent = parser.isSet("silent");
    options.faults.garbage = parser.isSet("garbage");
    options.faults.zeroByte = parser.isSet("zero-byte");
    options.faults.oversized = parser.isSet("oversized");
    options.faults.pacing = !parser.isSet("no-pacing");
    return options;
}

// The field as the scenario file says now; a file that cannot be read leaves it as it was.
void ReloadField(SimulatedBoard& board, const QString& path) {
    if (path.isEmpty()) {
        std::fprintf(stderr, "talven-reader-sim: no scenario file to read again\n");
        return;
    }
    QString error;
    const auto scenario = BoardScenario::FromFile(path, &error);
    if (!scenario) {
        std::fprintf(stderr, "talven-reader-sim: field unchanged: %s\n", qPrintable(error));
        return;
    }
    board.ChangeField(*scenario);
    std::printf("talven-reader-sim: field changed: %zu ISO 15693, %zu ISO 14443A, %zu ISO 14443B\n",
                scenario->iso15693.size(), scenario->iso14443a.size(), scenario->iso14443b.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const auto options = ParseArguments(app.arguments());
    if (!options) {
        return kBadArguments;
    }
    if (options->helpShown) {
        return 0;
    }
    BoardScenario scenario;
    if (!options->scenarioPath.isEmpty()) {
        QString error;
        auto loaded = BoardScenario::FromFile(options->scenarioPath, &error);
        if (!loaded) {
            std::fprintf(stderr, "talven-reader-sim: %s\n", qPrintable(error));
            return kBadArguments;
        }
        scenario = std::move(*loaded);
    }

    // The board thread inherits the mask, so the signals reach only the wait below.
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);

    SimulatedBoard board(std::move(scenario), options->faults);
    QString error;
    if (!board.Plug(options->portDir, options->comNumber, &error)) {
        std::fprintf(stderr, "talven-reader-sim: %s\n", qPrintable(error));
        return 1;
    }
    const QDir portDir(options->portDir);
    std::printf("talven-reader-sim: COM%d -> %s -> %s in %s\n", options->comNumber,
                qPrintable(portDir.relativeFilePath(board.StablePath())),
                qPrintable(board.SlavePath()), qPrintable(portDir.absolutePath()));
    std::fflush(stdout);

    const timespec poll{0, 100'000'000};
    while (board.IsPlugged()) {
        const int signal = sigtimedwait(&handled, nullptr, &poll);
        if (signal == SIGHUP) {
            ReloadField(board, options->scenarioPath);
            continue;
        }
        if (signal > 0) {
            board.Unplug();
            return 0;
        }
        // Nobody here reads the board's record of frames; an all-day session must not grow it.
        board.ClearPayloads();
    }
    std::printf("talven-reader-sim: COM%d unplugged\n", options->comNumber);
    std::fflush(stdout);
    return 0;
}
