// The exit statuses of talven-cli for each kind of failure, with the message on stderr, and the
// port held exclusively against another holder both ways.
#include "cli_runner.h"
#include "link/serial_line.h"

#include <QTest>

namespace {

enum class Field { None, Demo, Empty, Silent, Unplugged };

const QString kTag1 = QStringLiteral("E007000012345678");

} // namespace

Q_DECLARE_METATYPE(Field)

class CliFailuresTest : public QObject {
    Q_OBJECT
private slots:
    void exitStatuses_data();
    void exitStatuses();
    void portHeldByAnother();
};

void CliFailuresTest::exitStatuses_data() {
    QTest::addColumn<Field>("field");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("messages"); // each on a line of stderr, in this order
    QTest::addColumn<QString>("out");

    const auto row = [](const char* name, Field field, const QString& arguments, int status,
                        const QStringList& messages, const QString& out = QString()) {
        QTest::newRow(name) << field << Words(QString(arguments).replace("TAG1", kTag1)) << status
                            << messages << out;
    };
    // Bad usage: nothing is sent, so no reader is needed.
    row("no command", Field::None, "", 2, {"no command given"});
    row("unknown command", Field::None, "scan", 2, {"unknown command 'scan'"});
    row("unknown option", Field::None, "read TAG1 00 --fast", 2,
        {"unknown option --fast for read", "usage: talven-cli [OPTIONS] read UID BLOCK [N]"});
    row("option needs a value", Field::None, "inventory --afi", 2, {"option --afi needs a value"});
    row("flag takes no value", Field::None, "read TAG1 00 --option=1", 2,
        {"option --option takes no value"});
    row("missing arguments", Field::None, "write TAG1 00", 2, {"write: missing arguments"});
    row("too many arguments", Field::None, "sysinfo TAG1 00", 2,
        {"sysinfo: unexpected argument '00'"});
    row("port path not absolute", Field::None, "--port dev/ttyS0 inventory", 2,
        {"--port takes COMn, \\\\.\\COMn, a device path such as /dev/ttyUSB0 or a device name"});
    for (const char* timeout :
         {"0.05", "0", "60.5", "61", "-1", "1e1", "2s", "inf", "0x10", "", "1,5"})
        row(qPrintable(QStringLiteral("time-out '%1'").arg(QLatin1String(timeout))), Field::None,
            QStringLiteral("--timeout=%1 inventory").arg(QLatin1String(timeout)), 2,
            {QStringLiteral("--timeout takes seconds from 0.1 to 60, such as 2 or 0.5, not '%1'")
                 .arg(QLatin1String(timeout))});
    row("bad coding", Field::None, "inventory --coding 16", 2, {"--coding takes 4 or 256"});
    row("bad switch", Field::None, "switch agc up", 2, {"a switch is on or off, not 'up'"});
    row("odd payload", Field::None, "raw F", 2, {"a payload is pairs of hexadecimal digits"});
    row("both limits", Field::None, "find --ticks 2 --seconds 5", 2,
        {"give --ticks or --seconds, not both"});
    row("unknown protocol", Field::None, "find --protocols 15693,felica", 2,
        {"--protocols takes 15693, 14443a and 14443b, not 'felica'"});
    row("log file not writable", Field::None, "--log /nonexistent/dir/x.log inventory", 2,
        {"cannot write the log file /nonexistent/dir/x.log"});
    row("dump file not writable", Field::None, "dump TAG1 --out /nonexistent/dir/t.json", 2,
        {"cannot write /nonexistent/dir/t.json"});
    row("dump file missing", Field::None, "restore TAG1 /nonexistent.json", 2,
        {"cannot read the dump file /nonexistent.json"});

    // Fields refused by the page's checks, with their messages.
    row("UID too short", Field::None, "read E0070000123456 00", 2,
        {"a UID has 16 hexadecimal digits, not 14: E0070000123456"});
    row("UID not hexadecimal", Field::None, "sysinfo E00700001234567X", 2,
        {"Invalid characters in UID", "Enter even number of characters in UID", "Send aborted"});
    row("block number past FF", Field::None, "read TAG1 100", 2,
        {"Long First Block Number", "Enter even number of characters in First Block Number",
         "Send aborted"});
    row("data longer than a block can be", Field::None, "write TAG1 00 " + QString(66, '1'), 2,
        {"Long Data", "Send aborted"});
    row("data not whole bytes", Field::None, "write TAG1 00 012", 2,
        {"Enter even number of characters in Data", "Send aborted"});
    row("AFI not hexadecimal", Field::None, "afi TAG1 G7", 2,
        {"Invalid characters in AFI", "Send aborted"});
    row("empty AFI of an inventory", Field::None, "inventory --afi=", 2,
        {"Empty AFI", "Send aborted"});
    row("payload too long for a frame", Field::Demo, "raw " + QString(2048, 'F'), 2,
        {"Output buffer overflow at FFFF"});
    row("count too long", Field::None, "security TAG1 00 100", 2,
        {"Long Number of Blocks", "Enter even number of characters in Number of Blocks",
         "Send aborted"});

    // No reader or port.
    row("no reader", Field::None, "inventory", 3, {"no reader found on COM9 to COM0"});
    row("no such port", Field::Demo, "--port COM5 inventory", 3, {"COM5: no such port"});
    row("reader silent", Field::Silent, "inventory", 3, {"no reader found on COM9 to COM0"});
    row("reader silent on its port", Field::Silent, "--port COM3 raw FF", 3,
        {"COM3: no reader answered"});
    // The board vanished halfway through its reply to the first tick's register write: no tick
    // lists IDs, and what became of the reader is said as the search ends.
    row("reader unplugged during a search", Field::Unplugged, "find --ticks 2", 3,
        {"COM3: the reader is gone (Write to port failed)"});

    // The reader or a tag answered with an error, or no tag answered.
    row("no tag", Field::Empty, "inventory", 1,
        {"no tag answered", "likely no tag in the field, or the TRF7960 switched off "
                            "(talven-cli switch enable on)"});
    row("data of another block size", Field::Demo, "write TAG1 00 0102", 1,
        {"the tag answered with error 02 (command not recognised)"});
    row("no tag of that UID", Field::Demo, "read 0123456789ABCDEF 00", 1, {"no tag answered"});
    row("block not available", Field::Demo, "read TAG1 08", 1,
        {"the tag answered with error 10 (block not available)"});
    row("block locked", Field::Demo, "write TAG1 03 00000000", 1,
        {"the tag answered with error 12 (block locked)"});
    row("already locked", Field::Demo, "lock TAG1 03", 1,
        {"the tag answered with error 11 (block already locked)"});
    row("AFI locked", Field::Demo, "afi E0160200C0FFEE0D 01", 1,
        {"the tag answered with error 12 (block locked)"});
    row("fewer blocks than asked", Field::Demo, "security TAG1 06 03", 1,
        {"the tag answered with error 10 (block not available)"});
    row("no tag to dump", Field::Empty, "dump TAG1", 1,
        {"system information: no tag answered", "likely no tag in the field"});
}

void CliFailuresTest::exitStatuses() {
    QFETCH(Field, field);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, messages);
    QFETCH(QString, out);
    CliRunner cli;
    switch (field) {
    case Field::None:
        break;
    case Field::Demo:
        cli.AddBoard(3, DemoScenario());
        break;
    case Field::Empty:
        cli.AddBoard(3, BoardScenario());
        break;
    case Field::Silent:
        cli.AddBoard(3, DemoScenario(), BoardFaults{.silent = true});
        break;
    case Field::Unplugged:
        cli.AddBoard(3, DemoScenario(), BoardFaults{.unplugAfterFrames = 3});
        break;
    }
    const CliRunner::Result result = cli.Run(arguments);
    QVERIFY(result.finished);
    QCOMPARE(WithoutTimes(result.out), out);
    QVERIFY2(result.status == status,
             qPrintable(QStringLiteral("exit %1, stderr: %2").arg(result.status).arg(result.err)));
    const QStringList lines = result.err.split('\n', Qt::SkipEmptyParts);
    qsizetype at = 0;
    for (const QString& message : messages) {
        while (at < lines.size() && !lines.at(at).startsWith("talven-cli: " + message))
            ++at;
        QVERIFY2(at < lines.size(), qPrintable(message + " not in: " + result.err));
        ++at;
    }
}

// A port held elsewhere (here by the link's own line, as the window holds it) is refused with
// "port in use", whether named or found by discovery; and talven-cli holds its port against the
// others while it waits for the reader.
void CliFailuresTest::portHeldByAnother() {
    CliRunner cli;
    cli.AddBoard(3, DemoScenario());
    {
        SerialLine holder;
        QVERIFY(holder.Open(cli.PortDir() + "/COM3"));
        for (const QStringList& arguments :
             {QStringList{"inventory"}, QStringList{"--port", "COM3", "inventory"}}) {
            const CliRunner::Result result = cli.Run(arguments);
            QCOMPARE(result.status, 3);
            QVERIFY2(
                result.err.contains("talven-cli: COM3: port in use (another program holds it)\n"),
                qPrintable(result.err));
        }
    }

    // A command waiting for its reply holds the port: the board answers ISO 15693's set-up frame
    // with silence, so the read after it waits its 41 s.
    SimulatedBoard& board = cli.Board(3);
    board.ClearPayloads();
    const std::unique_ptr<QProcess> waiting = cli.Start({"raw", "0CFF"});
    QVERIFY(board.WaitForPayloads(2, 30000));
    SerialLine other;
    QVERIFY(!other.Open(cli.PortDir() + "/COM3"));
    QCOMPARE(other.LastOpenError(), SerialLine::OpenError::InUse);
    const CliRunner::Result second = cli.Run({"--port", "COM3", "raw", "FF"});
    QCOMPARE(second.status, 3);
    QVERIFY(second.err.contains("COM3: port in use"));
    // However it ends, the port is free again.
    waiting->kill();
    QVERIFY(waiting->waitForFinished(30000));
    QTRY_VERIFY(other.Open(cli.PortDir() + "/COM3"));
}

QTEST_GUILESS_MAIN(CliFailuresTest)
#include "tst_cli_failures.moc"
