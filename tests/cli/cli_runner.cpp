#include "cli_runner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Long enough for the slowest command here (a restore of 8 blocks takes about 3 s), short of
// a silent reader's 41 s read.
constexpr int kRunTimeoutMs = 30000;

} // namespace

CliRunner::CliRunner() {
    QVERIFY2(m_portDir.isValid() && m_workDir.isValid(), "temporary directories");
}

CliRunner::~CliRunner() = default;

SimulatedBoard& CliRunner::AddBoard(int number, BoardScenario scenario, BoardFaults faults) {
    // The program probes with the tool's own 3 ms interval time-out, which a busy machine
    // (sanitizers, suites side by side) can stretch into a gap inside a reply paced at the line
    // rate; written at once, the identification always arrives whole. Every read still ends
    // 100 ms after the reply, as on a real line.
    faults.pacing = false;
    auto board = std::make_unique<SimulatedBoard>(std::move(scenario), faults);
    QString error;
    if (!board->Plug(m_portDir.path(), number, &error))
        qFatal("cannot plug a simulated board: %s", qPrintable(error));
    SimulatedBoard& added = *board;
    m_boards[number] = std::move(board);
    return added;
}

void CliRunner::Prepare(QProcess& process, const QStringList& arguments) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALVEN_PORT_DIR"), m_portDir.path());
    for (const auto& [name, value] : m_environment)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_workDir.path());
    if (m_wrapper.isEmpty()) {
        process.setProgram(QStringLiteral(TALVEN_CLI));
        process.setArguments(arguments);
        return;
    }
    process.setProgram(m_wrapper.first());
    process.setArguments(m_wrapper.mid(1) + QStringList{QStringLiteral(TALVEN_CLI)} + arguments);
}

CliRunner::Result CliRunner::Run(const QStringList& arguments, const QByteArray& input) const {
    QProcess process;
    Prepare(process, arguments);
    process.start();
    Result result;
    if (!process.waitForStarted())
        return result;
    process.write(input);
    process.closeWriteChannel();
    result.finished = process.waitForFinished(kRunTimeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

CliRunner::Result CliRunner::RunPiped(const QStringList& first, const QStringList& second,
                                      int* firstStatus) const {
    QProcess writer;
    QProcess reader;
    Prepare(writer, first);
    Prepare(reader, second);
    writer.setStandardOutputProcess(&reader);
    writer.start();
    reader.start();
    Result result;
    result.finished =
        writer.waitForFinished(kRunTimeoutMs) && reader.waitForFinished(kRunTimeoutMs);
    for (QProcess* process : {&writer, &reader}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
    *firstStatus = writer.exitStatus() == QProcess::NormalExit ? writer.exitCode() : -1;
    result.status = reader.exitStatus() == QProcess::NormalExit ? reader.exitCode() : -1;
    result.out = QString::fromUtf8(reader.readAllStandardOutput());
    result.err = QString::fromUtf8(writer.readAllStandardError() + reader.readAllStandardError());
    return result;
}

CliRunner::Result CliRunner::RunOnTerminal(const QStringList& arguments) const {
    Result result;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0)
            ::close(master);
        return result;
    }
    QProcess process;
    Prepare(process, arguments);
    process.setStandardErrorFile(QString::fromLocal8Bit(::ptsname(master)));
    process.start();
    QByteArray terminal;
    char buffer[4096];
    // Read as it comes, so a full terminal buffer never holds the program up.
    const auto drain = [&](int waitMs) {
        pollfd ready{master, POLLIN, 0};
        while (::poll(&ready, 1, waitMs) > 0 && (ready.revents & POLLIN) != 0) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            terminal.append(buffer, got);
        }
    };
    if (process.waitForStarted()) {
        process.closeWriteChannel();
        QElapsedTimer timer;
        timer.start();
        while (!process.waitForFinished(50) && timer.elapsed() < kRunTimeoutMs)
            drain(0);
        result.finished = process.state() == QProcess::NotRunning;
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        drain(100);
    }
    ::close(master);
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(terminal);
    return result;
}

std::unique_ptr<QProcess> CliRunner::Start(const QStringList& arguments) const {
    auto process = std::make_unique<QProcess>();
    Prepare(*process, arguments);
    process->start();
    return process;
}

BoardScenario DemoScenario() {
    QString error;
    const std::optional<BoardScenario> scenario =
        BoardScenario::FromFile(QStringLiteral(TALVEN_DEMO_SCENARIO), &error);
    if (!scenario)
        qFatal("demo scenario: %s", qPrintable(error));
    return *scenario;
}

bool OutputSoFar::Has(const QString& text) {
    return Text().contains(text);
}

const QString& OutputSoFar::Text() {
    m_text += QString::fromUtf8(m_process.readAllStandardOutput());
    return m_text;
}

QString CliManual() {
    QFile file(QStringLiteral(TALVEN_CLI_MANUAL));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", TALVEN_CLI_MANUAL);
    return QString::fromUtf8(file.readAll());
}

QString WithoutTimes(const QString& text) {
    static const QRegularExpression stamp(QStringLiteral(R"(\d\d:\d\d:\d\d\.\d\d\d)"));
    return QString(text).replace(stamp, QStringLiteral("T"));
}

QStringList Words(const QString& line) {
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
