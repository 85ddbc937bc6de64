// talven-cli's ports on a Linux bench: --port in every form a device goes by, refused before
// anything is written where it leads to no serial line; the ports command; the identification
// read across an adapter's pause; a board that answers but is no reader.
#include "cli_runner.h"
#include "link/serial_line.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <list>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kIdentification = QStringLiteral("Talven reader simulator, TRF7960 HF reader");

// A --port value of a row: where it leads is made in the test's port directory.
enum class Form {
    AsGiven,   // the value itself
    InPortDir, // the value as a path in the port directory
    ByIdName,  // the board's by-id name
    Slave,     // the board's pseudo-terminal itself
};

} // namespace

Q_DECLARE_METATYPE(Form)

class CliPortsTest : public QObject {
    Q_OBJECT
private slots:
    void portForms_data();
    void portForms();
    void byIdNameAcrossAReplug();
    void portsListed();
    void identificationWithAPause();
    void notAReader();
};

void CliPortsTest::portForms_data() {
    QTest::addColumn<Form>("form");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // stderr, PORTDIR standing for the port directory

    QTest::newRow("COMn") << Form::AsGiven << "COM3" << 0 << "";
    QTest::newRow("\\\\.\\COMn") << Form::AsGiven << "\\\\.\\com3" << 0 << "";
    QTest::newRow("absolute path") << Form::InPortDir << "COM3" << 0 << "";
    QTest::newRow("by-id link") << Form::ByIdName << "" << 0 << "";
    QTest::newRow("device node") << Form::Slave << "" << 0 << "";
    // Looked up in TALVEN_PORT_DIR, as /dev would be without it; the test links it there.
    QTest::newRow("bare name") << Form::AsGiven << "ttyUSB0" << 0 << "";
    QTest::newRow("bare name of nothing")
        << Form::AsGiven << "ttyACM7" << 3 << "PORTDIR/ttyACM7: no such device";
    QTest::newRow("FIFO") << Form::InPortDir << "fifo" << 3
                          << "PORTDIR/fifo is a FIFO, not a serial device";
    QTest::newRow("regular file") << Form::InPortDir << "file" << 3
                                  << "PORTDIR/file is a regular file, not a serial device";
    QTest::newRow("directory") << Form::InPortDir << "by-id" << 3
                               << "PORTDIR/by-id is a directory, not a serial device";
    QTest::newRow("/dev/null") << Form::AsGiven << "/dev/null" << 3
                               << "/dev/null is a character device but not a terminal, not a "
                                  "serial device";
    QTest::newRow("link to nothing") << Form::InPortDir << "gone" << 3
                                     << "PORTDIR/gone is a link that leads nowhere, not a serial "
                                        "device";
    const QString usage = QStringLiteral("--port takes COMn, \\\\.\\COMn, a device path such as "
                                         "/dev/ttyUSB0 or a device name such as ttyUSB0, not '%1'");
    QTest::newRow("empty") << Form::AsGiven << "" << 2 << usage.arg("");
    QTest::newRow("relative path")
        << Form::AsGiven << "dev/ttyUSB0" << 2 << usage.arg("dev/ttyUSB0");
    QTest::newRow("\\\\.\\ without COMn")
        << Form::AsGiven << "\\\\.\\ttyUSB0" << 2 << usage.arg("\\\\.\\ttyUSB0");
}

void CliPortsTest::portForms() {
    QFETCH(Form, form);
    QFETCH(QString, value);
    QFETCH(int, status);
    QFETCH(QString, message);
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario());
    const QDir dir(cli.PortDir());
    QVERIFY(QFile::link(QStringLiteral("by-id/") + QFileInfo(board.StablePath()).fileName(),
                        dir.filePath("ttyUSB0")));
    QVERIFY(QFile::link(QStringLiteral("nowhere"), dir.filePath("gone")));
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600) == 0);
    QFile file(dir.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("untouched");
    file.close();
    // Held open for reading, so whatever were written to the FIFO would wait here.
    const int fifo =
        ::open(QFile::encodeName(dir.filePath("fifo")).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fifo >= 0);

    const QString port = form == Form::InPortDir  ? dir.filePath(value)
                         : form == Form::ByIdName ? board.StablePath()
                         : form == Form::Slave    ? board.SlavePath()
                                                  : value;
    const CliRunner::Result result = cli.Run({"--port", port, "raw", "FF"});
    QVERIFY(result.finished);
    QCOMPARE(result.status, status);
    QCOMPARE(result.out, status == 0 ? kIdentification + "\n" : QString());
    QCOMPARE(result.err,
             message.isEmpty()
                 ? QString()
                 : "talven-cli: " + QString(message).replace("PORTDIR", dir.path()) + "\n");
    // Nothing but the reader was written to.
    char waiting = 0;
    QCOMPARE(::read(fifo, &waiting, 1), ssize_t(0));
    ::close(fifo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("untouched"));
    QCOMPARE(board.Payloads().size(), status == 0 ? 2 : 0);
}

// A port named by its by-id name keeps that name: the board pulled during a search and plugged
// back under another pseudo-terminal is found again.
void CliPortsTest::byIdNameAcrossAReplug() {
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario());
    const QString before = board.SlavePath();
    const std::unique_ptr<QProcess> find =
        cli.Start({"--port", board.StablePath(), "--json", "find", "--protocols", "14443b"});
    OutputSoFar output(*find);
    QVERIFY(board.WaitForPayloads(4, 10000));
    board.Unplug();
    QTRY_VERIFY_WITH_TIMEOUT(output.Has("reader-lost"), 10000);
    // Another pseudo-terminal takes the old one's place first, so the board comes back elsewhere.
    // The old one is free only once every descriptor of it is closed, which the program does in
    // its own time: should it come free after the other board took its place, the board comes
    // back under it, and a further board takes it before the board is plugged again.
    std::list<SimulatedBoard> others(1);
    QVERIFY(others.back().Plug(cli.PortDir(), 4));
    QVERIFY(board.Plug(cli.PortDir(), 3));
    for (int tries = 0; board.SlavePath() == before && tries < 10; ++tries) {
        board.Unplug();
        others.emplace_back();
        QVERIFY(others.back().Plug(cli.PortDir(), 10 + tries));
        QVERIFY(board.Plug(cli.PortDir(), 3));
    }
    QVERIFY(board.SlavePath() != before);
    QTRY_VERIFY_WITH_TIMEOUT(output.Has("reader-back"), 10000);
    ::kill(pid_t(find->processId()), SIGTERM);
    QVERIFY(find->waitForFinished(10000));
    QCOMPARE(find->exitCode(), 0);
    for (const SimulatedBoard& other : others)
        QCOMPARE(other.Payloads(), QStringList());
}

// ports lists the COMn entries with their devices and by-id names and opens nothing; --probe
// asks each, except the one another program holds.
void CliPortsTest::portsListed() {
    CliRunner cli;
    SimulatedBoard& reader = cli.AddBoard(3, DemoScenario());
    SimulatedBoard& held = cli.AddBoard(5, DemoScenario());
    const QDir dir(cli.PortDir());
    QVERIFY(QFile::link(QStringLiteral("nowhere"), dir.filePath("COM7")));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath("COM12")));
    const auto line = [&](const char* port, const SimulatedBoard* board, const char* probe) {
        QString text = QLatin1String(port) + QLatin1Char(' ');
        text +=
            board ? QFileInfo(board->SlavePath()).canonicalFilePath() + ' ' + board->StablePath()
                  : QString(QLatin1String(port) == QLatin1String("COM12") ? "/dev/null -" : "- -");
        if (*probe)
            text += QLatin1Char(' ') + QLatin1String(probe);
        return text + QLatin1Char('\n');
    };

    const CliRunner::Result listed = cli.Run({"ports"});
    QCOMPARE(listed.status, 0);
    QCOMPARE(listed.out, line("COM12", nullptr, "") + line("COM7", nullptr, "") +
                             line("COM5", &held, "") + line("COM3", &reader, ""));
    QCOMPARE(reader.Payloads().size() + held.Payloads().size(), 0);

    SerialLine holder;
    QVERIFY(holder.Open(dir.filePath("COM5")));
    const CliRunner::Result probed = cli.Run({"ports", "--probe"});
    // Ports it lists that cannot be opened: no program of this user can use them.
    QCOMPARE(probed.status, 3);
    QCOMPARE(probed.out, line("COM12", nullptr, "unusable (not a serial device)") +
                             line("COM7", nullptr, "unusable (no such port)") +
                             line("COM5", &held, "held") +
                             line("COM3", &reader, qPrintable("reader '" + kIdentification + "'")));
    QCOMPARE(held.Payloads(), QStringList());
    QCOMPARE(reader.Payloads(), QStringList({"FF"}));

    const CliRunner::Result json = cli.Run({"--json", "ports", "--probe"});
    const QStringList objects = json.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(objects.size(), 4);
    const QJsonObject com3 = QJsonDocument::fromJson(objects.at(3).toUtf8()).object();
    QCOMPARE(com3.value("port").toString(), QStringLiteral("COM3"));
    QCOMPARE(com3.value("byId").toString(), reader.StablePath());
    QCOMPARE(com3.value("probe").toString(), QStringLiteral("reader"));
    QCOMPARE(com3.value("reply").toString(), kIdentification);
    QVERIFY(QJsonDocument::fromJson(objects.at(1).toUtf8()).object().value("device").isNull());
}

// A USB adapter hands the identification over in two pieces, 16 ms apart, before "TRF79" is
// whole: discovery and a named port still find the reader.
void CliPortsTest::identificationWithAPause() {
    CliRunner cli;
    cli.AddBoard(3, DemoScenario(), BoardFaults{.identificationPauseMs = 16});
    for (const QStringList& arguments :
         {QStringList{"raw", "FF"}, QStringList{"--port", "COM3", "raw", "FF"}}) {
        const CliRunner::Result result = cli.Run(arguments);
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, kIdentification + "\n");
    }
}

// A port whose device answers without the reader's marker says what it answered.
void CliPortsTest::notAReader() {
    BoardScenario modem = DemoScenario();
    modem.identification = QStringLiteral("OK\r\nATI0\tmodem");
    CliRunner cli;
    cli.AddBoard(3, modem);
    const QString said =
        QStringLiteral("talven-cli: COM3 answered 'OK\\x0D\\x0AATI0\\x09modem', which is not a "
                       "TRF7960 reader\n");
    const CliRunner::Result named = cli.Run({"--port", "COM3", "raw", "FF"});
    QCOMPARE(named.status, 3);
    QCOMPARE(named.err, said);
    const CliRunner::Result found = cli.Run({"raw", "FF"});
    QCOMPARE(found.status, 3);
    QVERIFY2(found.err.startsWith(said), qPrintable(found.err));
}

QTEST_GUILESS_MAIN(CliPortsTest)
#include "tst_cli_ports.moc"
