#include "reader_sim_options.h"

#include "board_serial.h"

#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

namespace {

const char* const kDescription = R"(A simulated TRF7960 HF reader board on a serial line.

The board opens a pseudo-terminal, links its slave under a stable name of its own in the
port directory's by-id folder (as udev does for a USB adapter) and that name as COM<n> in the
port directory (--port-dir, or $TALVEN_PORT_DIR). Talven Control finds it there when it runs
with the same TALVEN_PORT_DIR. The stable name is by-id/talven-reader-sim-<serial> with
--serial, so a board started again with that serial is the same device for the tool, and
by-id/talven-reader-sim-<pid>-<k> without. The board answers host frames as a real board
does, paced at 115200 bit/s, until SIGINT, SIGTERM or SIGQUIT; then it removes its links
and its control FIFO (a FIFO left by a board killed outright goes too). On SIGHUP
it reads the scenario file again: tags and cards enter and leave the field as the file now
says (ISO 15693 tags that stay keep what was written to them).

With --control PATH the board takes controls from the FIFO it creates at PATH, one a line,
for example: echo unplug > PATH
  unplug    the links go and the tool's open handle fails; the program keeps running
  plug      plugged back in: the same by-id name, a new pseudo-terminal
  silent    frames are taken in and never answered
  answer    frames are answered again (a delay set by late stays)
  late MS   every reply comes MS milliseconds late from now on; late 0 ends it
  reload    reads the scenario file again, as SIGHUP does
Each control prints one line on stdout saying what it did; one that cannot be carried out
says why on stderr and changes nothing.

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
UIDs and PUPIs are written most significant byte first; blocks in tag memory order. An
ISO 15693 entry { "dump": "tag.json" } is the tag of a talven-cli dump file instead (a path
relative to the scenario's folder), as --tag adds one. Without a scenario the board has no
tags. See sim/README.md for the details.)";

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

bool Fail(const QString& reason) {
    std::fprintf(stderr, "talven-reader-sim: %s\n", qPrintable(reason));
    return false;
}

// The port directory, the serial number and the control path, checked.
bool ReadPlaces(const QCommandLineParser& parser, ReaderSimOptions& options) {
    options.portDir = parser.isSet("port-dir") ? parser.value("port-dir")
                                               : qEnvironmentVariable("TALVEN_PORT_DIR");
    if (options.portDir.isEmpty()) {
        return Fail(QStringLiteral("no port directory: give --port-dir or set TALVEN_PORT_DIR"));
    }
    if (!QDir(options.portDir).exists()) {
        return Fail(QStringLiteral("no port directory %1").arg(options.portDir));
    }
    if (parser.isSet("serial")) {
        options.serial = parser.value("serial");
        if (const QString problem = sim::SerialProblem(options.serial); !problem.isEmpty()) {
            return Fail(QStringLiteral("--serial: ") + problem);
        }
    }
    if (parser.isSet("control")) {
        options.controlPath = parser.value("control");
        if (options.controlPath.isEmpty()) {
            return Fail(QStringLiteral("--control: the path is empty"));
        }
    }
    return true;
}

} // namespace

std::optional<ReaderSimOptions> ParseReaderSimArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    parser.addOption(help);
    parser.addOptions({
        {"port-dir", "Directory for the COMn link (default: $TALVEN_PORT_DIR).", "DIR"},
        {"com", "Port number n of the link COMn (default: 3).", "N", "3"},
        {"scenario", "Scenario file (JSON) with the tags in the field.", "FILE"},
        {"tag",
         "A talven-cli dump file (dump UID --out FILE) whose tag joins the field, with its "
         "memory and locks; may be given more than once.",
         "DUMP"},
        {"serial",
         "The board's serial number: letters, digits, '.', '_', '-' (at most 64). It names the "
         "board by-id/talven-reader-sim-TEXT; one live board a serial in a port directory.",
         "TEXT"},
        {"control", "Create a FIFO here and take controls from it while the board runs.", "PATH"},
        {"latency", "Milliseconds added before every reply.", "MS", "0"},
        {"silent", "Never answer."},
        {"garbage", "Answer every frame with random noise."},
        {"zero-byte", "Put a zero byte in the middle of every reply."},
        {"oversized", "Pad every reply to 3000 bytes."},
        {"gap", "Send every reply in two halves with this pause between.", "MS", "0"},
        {"unplug-after",
         "Unplug once, on this frame, after half of its reply; the plug control "
         "plugs it back in.",
         "N", "0"},
        {"no-pacing", "Write replies at once instead of at the line rate."},
        {"replay",
         "Answer as the board in a recorded traffic log (Talven.log, or a talven-cli --log "
         "file) did, frame by frame, on the port discovery found it on (unless --com).",
         "FILE"},
        {"adapter",
         "The USB serial adapter the host reads the board through: direct (bytes at the line "
         "rate, the default), ftdi (62-byte packets and a latency timer) or cdc-acm (64-byte "
         "packets at each 1 ms USB frame).",
         "NAME", "direct"},
        {"latency-timer", "The ftdi adapter's latency timer in milliseconds, 1 to 255.", "MS",
         "16"},
    });
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        const QString reason =
            parser.errorText().isEmpty()
                ? QStringLiteral("unexpected argument ") + parser.positionalArguments().constFirst()
                : parser.errorText();
        Fail(reason);
        return std::nullopt;
    }
    ReaderSimOptions options;
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        options.helpShown = true;
        return options;
    }
    if (!ReadPlaces(parser, options)) {
        return std::nullopt;
    }
    options.scenarioPath = parser.value("scenario");
    options.tagDumps = parser.values("tag");
    options.replayPath = parser.value("replay");
    if (!options.replayPath.isEmpty() &&
        (!options.scenarioPath.isEmpty() || !options.tagDumps.isEmpty())) {
        Fail(
            QStringLiteral("--replay answers from the recording: it takes no --scenario or --tag"));
        return std::nullopt;
    }
    options.comGiven = parser.isSet("com");
    const auto com = Number(parser, "com", 0, 255);
    const auto latency = Number(parser, "latency", 0, kLongestLatencyMs);
    const auto gap = Number(parser, "gap", 0, 60000);
    const auto unplugAfter = Number(parser, "unplug-after", 0, 1000000);
    const auto latencyTimer = Number(parser, "latency-timer", 1, sim::kLongestLatencyTimerMs);
    if (!com || !latency || !gap || !unplugAfter || !latencyTimer) {
        return std::nullopt;
    }
    const std::optional<sim::UsbAdapter> adapter =
        sim::AdapterNamed(parser.value("adapter"), *latencyTimer);
    if (!adapter) {
        Fail(QStringLiteral("--adapter takes direct, ftdi or cdc-acm, not '%1'")
                 .arg(parser.value("adapter")));
        return std::nullopt;
    }
    if (parser.isSet("latency-timer") && adapter->kind != sim::UsbAdapter::Kind::Ftdi) {
        Fail(QStringLiteral("--latency-timer is the ftdi adapter's"));
        return std::nullopt;
    }
    options.adapter = *adapter;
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
