// The tool killed in the middle of a tag search: the log file holds every line logged before the
// kill, each complete. The tool runs as a child process (this program with --tool), with the
// real main window, link and log, and a simulated board of its own.
#include "app/main_window.h"
#include "finder/tag_finder_page.h"
#include "link/port_timeouts.h"
#include "link/serial_port.h"
#include "sim/simulated_board.h"
#include "tests/support/counting_log_window.h"
#include "tests/support/tool_fixture.h"
#include "ui/message_box.h"

#include <QProcess>
#include <QTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The number of lines the child has logged, shared through a file both processes map.
class SharedCounter {
public:
    explicit SharedCounter(const QString& path) {
        const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ftruncate(fd, sizeof(std::atomic<int>)) != 0)
            qFatal("cannot make the shared counter");
        void* memory =
            mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (memory == MAP_FAILED)
            qFatal("cannot map the shared counter");
        m_value = static_cast<std::atomic<int>*>(memory);
    }
    ~SharedCounter() { munmap(m_value, sizeof(std::atomic<int>)); }
    void Set(int value) { m_value->store(value); }
    int Get() const { return m_value->load(); }

private:
    std::atomic<int>* m_value;
};

// Publishes the count after each line has been written.
class PublishingLogWindow : public CountingLogWindow {
public:
    PublishingLogWindow(LogWindow& window, SharedCounter& counter, int linesBefore)
        : CountingLogWindow(window), m_counter(counter), m_linesBefore(linesBefore) {}
    void LogLine(const QString& text) override {
        CountingLogWindow::LogLine(text);
        m_counter.Set(m_linesBefore + Lines());
    }

private:
    SharedCounter& m_counter;
    int m_linesBefore;
};

int RunTool(const QString& workDir, const QString& portDir, const QString& counterPath) {
    QDir::setCurrent(workDir);
    qputenv("TALVEN_PORT_DIR", portDir.toLocal8Bit());
    g_commandTimeouts = kTestCommandTimeouts;
    g_probeTimeouts = kTestProbeTimeouts;
    BoardScenario scenario = *BoardScenario::FromFile(
        QStringLiteral(TALVEN_SCENARIOS "/demo.json"), nullptr);
    SimulatedBoard board(scenario);
    if (!board.Plug(portDir, 3))
        return 3;
    SetMessageBoxResponder([](QWidget*, const QString&, const QString&) {});
    SharedCounter counter(counterPath);
    MainWindow window;
    window.Create(nullptr);
    window.show();
    QFile discoveryLines(QStringLiteral("Talven.log"));
    discoveryLines.open(QIODevice::ReadOnly);
    const int before = int(discoveryLines.readAll().count("\r\n"));
    PublishingLogWindow publishing(window, counter, before);
    g_mainWindow = &publishing;
    counter.Set(before);
    static_cast<TagFinderPage*>(window.Tabs().Page(1))->OnRunStop();
    return QApplication::exec();
}

} // namespace

class LogDurabilityTest : public QObject {
    Q_OBJECT
private slots:
    void killedDuringSearchKeepsEveryLine();
};

void LogDurabilityTest::killedDuringSearchKeepsEveryLine() {
    QTemporaryDir work;
    QTemporaryDir ports;
    const QString counterPath = work.filePath(QStringLiteral("counter"));
    SharedCounter counter(counterPath);
    counter.Set(0);
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(environment);
    tool.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--tool"), work.path(), ports.path(), counterPath});
    QVERIFY(tool.waitForStarted());
    // Well into the search: several ticks of all three protocols.
    QTRY_VERIFY_WITH_TIMEOUT(counter.Get() > 150, 60000);
    ::kill(pid_t(tool.processId()), SIGKILL);
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitStatus(), QProcess::CrashExit);

    const int logged = counter.Get();
    QFile file(work.filePath(QStringLiteral("Talven.log")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.endsWith("\r\n"));
    const QStringList lines = QString::fromLatin1(bytes.chopped(2)).split(QStringLiteral("\r\n"));
    for (const QString& line : lines)
        QVERIFY2(IsWellFormedLogLine(line), qPrintable(line));
    // The line being written as the kill came may or may not be there; none before it is lost.
    QVERIFY2(lines.size() == logged || lines.size() == logged + 1,
             qPrintable(QStringLiteral("%1 lines for %2 logged").arg(lines.size()).arg(logged)));
    // The search was under way: its anticollision frames are in the file.
    QVERIFY(lines.filter(QStringLiteral("\t--> 0109000304A0010000")).size() >= 2);
}

int main(int argc, char** argv) {
    if (argc == 5 && QByteArray(argv[1]) == "--tool") {
        QApplication app(argc, argv);
        return RunTool(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QString::fromLocal8Bit(argv[4]));
    }
    QApplication app(argc, argv);
    LogDurabilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_log_durability.moc"
