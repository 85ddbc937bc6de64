// talven-cli's find against the simulated board at the line rate, side by side with the window's
// tag search (bench_tick for about as many ticks, without its minimal client, run at the same
// time against a board of its own): the ticks each makes per second, from the median period
// between the starts of two ticks, and their ratio. Both run the same search steps with the
// tool's own command time-outs, so the program should keep the window's pace.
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

// The median period between tick starts, in milliseconds, from find's JSON lines (each line
// carries its tick's start, to the millisecond).
std::optional<double> CliMedianPeriod(const QByteArray& output, int* ticks) {
    std::vector<double> periods;
    int previousTick = 0;
    int previousMs = 0;
    for (const QByteArray& line : output.split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const int tick = object.value(QLatin1String("tick")).toInt();
        const QTime time =
            QTime::fromString(object.value(QLatin1String("time")).toString(), "hh:mm:ss.zzz");
        if (tick < 1 || !time.isValid() || tick == previousTick)
            continue;
        const int ms = time.msecsSinceStartOfDay();
        if (tick == previousTick + 1 && previousTick > 0)
            periods.push_back((ms - previousMs + kMillisecondsPerDay) % kMillisecondsPerDay);
        previousTick = tick;
        previousMs = ms;
    }
    *ticks = previousTick;
    if (periods.empty())
        return std::nullopt;
    return SpreadOf(periods).median;
}

std::optional<double> WindowMedianPeriod(const QByteArray& output) {
    static const QRegularExpression line(
        QStringLiteral(R"(tool: tick period ms: median ([0-9.]+))"));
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
    // A tick takes about 0.65 s: the window's search runs about as long as the program's.
    const int windowTicks = seconds * 3 / 2;
    std::printf("talven-cli find --seconds %d and bench_tick %d 0 at the same time, each against "
                "its own board\n",
                seconds, windowTicks);
    std::fflush(stdout);
    window.start(QStringLiteral(TALVEN_BENCH_TICK), {QString::number(windowTicks), "0"});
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
    const std::optional<double> cliPeriod = CliMedianPeriod(cli.readAllStandardOutput(), &cliTicks);
    const std::optional<double> windowPeriod = WindowMedianPeriod(windowOutput);
    if (!cliPeriod || !windowPeriod)
        return CannotMeasure(
            QStringLiteral("no tick period from %1")
                .arg(cliPeriod ? QStringLiteral("bench_tick") : QStringLiteral("talven-cli")));
    const double cliRate = 1000 / *cliPeriod;
    const double windowRate = 1000 / *windowPeriod;
    const double ratio = cliRate / windowRate;
    std::printf("median tick period ms: talven-cli %.1f (%d ticks), window %.1f\n", *cliPeriod,
                cliTicks, *windowPeriod);
    std::printf("ticks per second: talven-cli %.4f, window %.4f; ratio %.4f\n", cliRate, windowRate,
                ratio);
    const bool met =
        ReportTarget(QStringLiteral("talven-cli against the window"),
                     std::fabs(ratio - 1) <= kTargetDeviation, QStringLiteral("within 1 %"));
    return met ? 0 : 1;
}
