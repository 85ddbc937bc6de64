// talven-cli's find against the simulated board at the line rate, side by side with the window's
// tag search (bench_tick --seconds, run at the same time against a board of its own): the ticks
// each starts per second, and their ratio. Both run the same search steps with the tool's own
// command time-outs, so the program should keep the window's pace.
//   bench_cli_find [SECONDS]   (default 60)

#include "bench_stats.h"
#include "sim/simulated_board.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr int kBoardPort = 3;
constexpr double kTargetDeviation = 0.01;
constexpr int kMillisecondsPerDay = 24 * 60 * 60 * 1000;

// Ticks started per second from find's JSON lines: the first and the last tick's start.
std::optional<double> CliTicksPerSecond(const QByteArray& output, int* ticks) {
    int firstMs = -1;
    int lastMs = -1;
    int lastTick = 0;
    for (const QByteArray& line : output.split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const int tick = object.value(QLatin1String("tick")).toInt();
        const QTime time =
            QTime::fromString(object.value(QLatin1String("time")).toString(), "hh:mm:ss.zzz");
        if (tick < 1 || !time.isValid())
            continue;
        if (tick == 1)
            firstMs = time.msecsSinceStartOfDay();
        lastTick = tick;
        lastMs = time.msecsSinceStartOfDay();
    }
    *ticks = lastTick;
    if (firstMs < 0 || lastTick < 2)
        return std::nullopt;
    const int span = (lastMs - firstMs + kMillisecondsPerDay) % kMillisecondsPerDay;
    return (lastTick - 1) / (span / 1000.0);
}

std::optional<double> WindowTicksPerSecond(const QByteArray& output) {
    static const QRegularExpression line(QStringLiteral(R"(ticks per second: ([0-9.]+))"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(output));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

int CannotMeasure(const QString& why) {
    std::fprintf(stderr, "bench_cli_find: %s\n", qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    if (seconds < 10)
        return CannotMeasure(QStringLiteral("at least 10 seconds"));
    QString error;
    const std::optional<BoardScenario> scenario =
        BoardScenario::FromFile(QStringLiteral(TALVEN_DEMO_SCENARIO), &error);
    QTemporaryDir portDir;
    QTemporaryDir workDir;
    if (!scenario || !portDir.isValid() || !workDir.isValid())
        return CannotMeasure(error.isEmpty() ? QStringLiteral("no temporary directory") : error);
    SimulatedBoard board(*scenario);
    if (!board.Plug(portDir.path(), kBoardPort, &error))
        return CannotMeasure(error);

    // The program writes its traffic log as the window writes Talven.log, so both do the same
    // work per exchange.
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALVEN_PORT_DIR"), portDir.path());
    cli.setProcessEnvironment(environment);
    cli.setWorkingDirectory(workDir.path());
    QProcess window;
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    std::printf("talven-cli find --seconds %d and bench_tick --seconds %d at the same time, each "
                "against its own board\n",
                seconds, seconds);
    std::fflush(stdout);
    window.start(QStringLiteral(TALVEN_BENCH_TICK),
                 {QStringLiteral("--seconds"), QString::number(seconds)});
    cli.start(QStringLiteral(TALVEN_CLI), {"--json", "--log", workDir.filePath("cli.log"), "find",
                                           "--seconds", QString::number(seconds)});
    const int allowedMs = (seconds + 60) * 1000;
    if (!cli.waitForFinished(allowedMs) || !window.waitForFinished(allowedMs))
        return CannotMeasure(QStringLiteral("a search did not end"));
    const QByteArray windowOutput = window.readAllStandardOutput();
    std::printf("\nbench_tick:\n%s\n", windowOutput.constData());
    // bench_tick's own targets are its section's; here only its pace counts.
    if (window.exitStatus() != QProcess::NormalExit || window.exitCode() > 1)
        return CannotMeasure(QStringLiteral("bench_tick could not measure"));
    if (cli.exitCode() != 0)
        return CannotMeasure(QStringLiteral("talven-cli exited with %1: %2")
                                 .arg(cli.exitCode())
                                 .arg(QString::fromLocal8Bit(cli.readAllStandardError())));

    int cliTicks = 0;
    const std::optional<double> cliRate = CliTicksPerSecond(cli.readAllStandardOutput(), &cliTicks);
    const std::optional<double> windowRate = WindowTicksPerSecond(windowOutput);
    if (!cliRate || !windowRate)
        return CannotMeasure(
            QStringLiteral("no tick rate from %1")
                .arg(cliRate ? QStringLiteral("bench_tick") : QStringLiteral("talven-cli")));
    const double ratio = *cliRate / *windowRate;
    std::printf("ticks per second: talven-cli %.4f (%d ticks), window %.4f; ratio %.4f\n", *cliRate,
                cliTicks, *windowRate, ratio);
    const bool met =
        ReportTarget(QStringLiteral("talven-cli against the window"),
                     std::fabs(ratio - 1) <= kTargetDeviation, QStringLiteral("within 1 %"));
    return met ? 0 : 1;
}
