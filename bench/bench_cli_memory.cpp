// talven-cli's dump and restore of a whole tag (256 blocks) against the simulated board at the
// line rate: the time each takes against its floor, the line's own time for the fewest exchanges
// the commands allow (every frame and reply byte at 11,520 characters/s, plus the 100 ms of quiet
// that ends each read). Dump, restore of the unchanged tag, restore of 16 scattered blocks, and
// restore --all; for blocks of 4 and 8 bytes, and for a tag that refuses Read Multiple Blocks.
//   bench_cli_memory

#include "bench_stats.h"
#include "sim/simulated_board.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr int kBoardPort = 3;
constexpr int kBlocks = 256;
constexpr double kTargetRatio = 1.5;
constexpr int kRuns = 3;
// 115200 bit/s, ten bits per character.
constexpr double kLineCharactersPerSecond = 11520;
constexpr double kReadQuietSeconds = 0.1;
// What one read holds: 2047 characters, of which a Read Multiple Blocks reply spends four on its
// brackets and response flags.
constexpr int kReadCharacters = 2047 - 4;
constexpr quint64 kUid = 0xE004000000000256ULL;
const QString kUidText = QStringLiteral("E004000000000256");
// Scattered over the whole memory, both ends included.
const QList<int> kChanged{0x00, 0x11, 0x22, 0x40, 0x41, 0x77, 0x80, 0x81,
                          0x90, 0xA0, 0xB3, 0xC1, 0xD0, 0xE0, 0xF0, 0xFF};

struct TagKind {
    const char* name;
    int blockSize;
    BoardScenario::ReadMultiple readMultiple;
    bool hasTarget;
};

// What the --log file says a run carried.
struct Traffic {
    int reads = 0;       // exchanges that read a reply
    int memoryReads = 0; // of them, Read Single and Read Multiple Blocks
    qint64 bytes = 0;    // frames and replies
};

struct Measured {
    double seconds = 0;
    Traffic traffic;
};

Traffic TrafficOf(const QString& logPath) {
    Traffic traffic;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return traffic;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype tab = line.indexOf('\t');
        const QByteArray text = tab < 0 ? QByteArray() : line.mid(tab + 1);
        if (text.startsWith("--> ")) {
            // The frame in hexadecimal: 01, length, 0003, 04, the payload, 0000.
            const QByteArray frame = text.mid(4);
            traffic.bytes += frame.size() / 2;
            const QByteArray payload = frame.mid(10);
            if (payload.startsWith("18") &&
                (payload.mid(4, 2) == "20" || payload.mid(4, 2) == "23"))
                ++traffic.memoryReads;
        } else if (text.startsWith("<-- ")) {
            ++traffic.reads;
            traffic.bytes += text.size() - 4;
        }
    }
    return traffic;
}

// The blocks one read holds whole; 1 for a tag that answers only Read Single Block.
int MostPerRead(const TagKind& kind) {
    if (kind.readMultiple != BoardScenario::ReadMultiple::Answers)
        return 1;
    return std::min(kBlocks, kReadCharacters / (2 * kind.blockSize));
}

int ReadsFor(int blocks, int perRead) {
    return (blocks + perRead - 1) / perRead;
}

// The floor: the run's bytes at the line rate and the quiet of each read, with its memory read
// in the fewest reads.
double FloorSeconds(const Traffic& traffic, int fewestMemoryReads) {
    const int reads = traffic.reads - traffic.memoryReads + fewestMemoryReads;
    return double(traffic.bytes) / kLineCharactersPerSecond + reads * kReadQuietSeconds;
}

class Bench {
public:
    Bench(const QString& portDir, const QString& workDir) : m_workDir(workDir) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TALVEN_PORT_DIR"), portDir);
        m_environment = environment;
    }

    std::optional<Measured> Run(const QStringList& arguments) const {
        const QString log = m_workDir + QStringLiteral("/run.log");
        QFile::remove(log);
        QProcess cli;
        cli.setProcessEnvironment(m_environment);
        cli.setWorkingDirectory(m_workDir);
        const double start = MonotonicSeconds();
        cli.start(QStringLiteral(TALVEN_CLI),
                  QStringList{"--port", "COM3", "--log", log} + arguments);
        if (!cli.waitForFinished(600000) || cli.exitStatus() != QProcess::NormalExit ||
            cli.exitCode() != 0) {
            std::fprintf(stderr, "talven-cli %s: exit %d: %s\n", qPrintable(arguments.join(' ')),
                         cli.exitCode(), cli.readAllStandardError().constData());
            return std::nullopt;
        }
        return Measured{MonotonicSeconds() - start, TrafficOf(log)};
    }

    QString File(const QString& name) const { return m_workDir + QLatin1Char('/') + name; }

private:
    QString m_workDir;
    QProcessEnvironment m_environment;
};

BoardScenario::Iso15693Tag Tag(const TagKind& kind) {
    BoardScenario::Iso15693Tag tag = BoardScenario::MakeTag(kUid, kind.blockSize, kBlocks);
    for (qsizetype i = 0; i < tag.memory.size(); ++i)
        tag.memory[i] = char((i * 7 + 1) & 0xFF);
    tag.locked[5] = true;
    tag.locked[200] = true;
    tag.readMultiple = kind.readMultiple;
    return tag;
}

// The dump with the changed blocks' data replaced.
bool WriteChangedDump(const QString& from, const QString& to, int blockSize) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    QString dump = QString::fromUtf8(in.readAll());
    for (const int block : kChanged) {
        const QString number = QStringLiteral("%1").arg(block, 2, 16, QLatin1Char('0')).toUpper();
        const QRegularExpression entry(
            QStringLiteral("(\"block\":\"%1\",\"data\":\")[0-9A-F]+").arg(number));
        dump.replace(entry, QStringLiteral("\\1") + QString(2 * blockSize, QLatin1Char('C')));
    }
    return out.write(dump.toUtf8()) > 0;
}

struct Line {
    QString what;
    int fewestMemoryReads;
    bool targeted; // --all has no target: a write per block is what it asks for
    std::vector<double> seconds = {};
    Traffic traffic = {};
};

// Prints a line, and tells whether it is within the target (when it has one).
bool Report(const TagKind& kind, const Line& line) {
    const double median = SpreadOf(line.seconds).median;
    const double floor = FloorSeconds(line.traffic, line.fewestMemoryReads);
    std::printf("  %-22s %7.2f s  floor %6.2f s  ratio %5.2f  %4d exchanges (fewest %d)\n",
                qPrintable(line.what), median, floor, median / floor, line.traffic.reads,
                line.traffic.reads - line.traffic.memoryReads + line.fewestMemoryReads);
    std::fflush(stdout);
    return !kind.hasTarget || !line.targeted || median <= kTargetRatio * floor;
}

int CannotMeasure(const QString& why) {
    std::fprintf(stderr, "bench_cli_memory: %s\n", qPrintable(why));
    return 2;
}

// Dump, unchanged restore, 16-block restore, --all, on one tag of that kind.
std::optional<bool> MeasureKind(const TagKind& kind) {
    QTemporaryDir portDir;
    QTemporaryDir workDir;
    if (!portDir.isValid() || !workDir.isValid())
        return std::nullopt;
    BoardScenario field;
    field.iso15693 = {Tag(kind)};
    SimulatedBoard board(field);
    QString error;
    if (!board.Plug(portDir.path(), kBoardPort, &error)) {
        std::fprintf(stderr, "bench_cli_memory: %s\n", qPrintable(error));
        return std::nullopt;
    }
    const Bench bench(portDir.path(), workDir.path());
    const int perRead = MostPerRead(kind);
    const int runs = kind.hasTarget ? kRuns : 1;
    const QString dump = bench.File(QStringLiteral("tag.json"));
    const QString changed = bench.File(QStringLiteral("changed.json"));
    const int memoryReads = ReadsFor(kBlocks, perRead);
    const int changedSpan = kChanged.constLast() - kChanged.constFirst() + 1;
    // A tag that refuses Read Multiple Blocks is asked once before it is read block by block.
    const int asked = kind.readMultiple == BoardScenario::ReadMultiple::Answers ? 0 : 1;
    std::printf("%s\n", kind.name);
    std::fflush(stdout);

    bool met = true;
    const auto measure = [&](Line line, const std::vector<QStringList>& commands, int times) {
        for (int run = 0; run < times; ++run) {
            for (const QStringList& command : commands) {
                const std::optional<Measured> measured = bench.Run(command);
                if (!measured)
                    return false;
                line.seconds.push_back(measured->seconds);
                line.traffic = measured->traffic;
            }
        }
        met = Report(kind, line) && met;
        return true;
    };
    if (!measure({QStringLiteral("dump"), memoryReads + asked, true},
                 {{"dump", kUidText, "--out", dump}}, runs))
        return std::nullopt;
    if (!WriteChangedDump(dump, changed, kind.blockSize))
        return std::nullopt;
    if (!measure({QStringLiteral("restore, unchanged"), memoryReads + asked, true},
                 {{"restore", kUidText, dump}}, runs))
        return std::nullopt;
    // Changed and back: both restores write the 16 blocks.
    const int verifyReads = kind.readMultiple == BoardScenario::ReadMultiple::Answers
                                ? ReadsFor(changedSpan, perRead)
                                : int(kChanged.size());
    if (!measure({QStringLiteral("restore, 16 blocks"), memoryReads + asked + verifyReads, true},
                 {{"restore", kUidText, changed}, {"restore", kUidText, dump}}, runs))
        return std::nullopt;
    const int allVerifyReads = kind.readMultiple == BoardScenario::ReadMultiple::Answers
                                   ? ReadsFor(kBlocks, perRead)
                                   : kBlocks - 2;
    if (!measure({QStringLiteral("restore --all"), memoryReads + asked + allVerifyReads, false},
                 {{"restore", kUidText, dump, "--all"}}, 1))
        return std::nullopt;
    return met;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    static const TagKind kKinds[] = {
        {"256 blocks of 4 bytes", 4, BoardScenario::ReadMultiple::Answers, true},
        {"256 blocks of 8 bytes", 8, BoardScenario::ReadMultiple::Answers, true},
        {"256 blocks of 4 bytes, Read Multiple Blocks refused", 4,
         BoardScenario::ReadMultiple::Refuses, false},
    };
    std::printf("talven-cli against the simulated board at the line rate; median of %d runs "
                "(1 for --all and the refusing tag)\n",
                kRuns);
    bool met = true;
    for (const TagKind& kind : kKinds) {
        const std::optional<bool> kindMet = MeasureKind(kind);
        if (!kindMet)
            return CannotMeasure(QStringLiteral("%1: a run failed").arg(kind.name));
        met = *kindMet && met;
    }
    const bool reported =
        ReportTarget(QStringLiteral("dump and restore against their floor"), met,
                     QStringLiteral("dump, unchanged and 16-block restore within 1.5 x floor "
                                    "(4- and 8-byte blocks)"));
    return reported ? 0 : 1;
}
