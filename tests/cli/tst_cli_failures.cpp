// The exit statuses of talven-cli for each kind of failure, with the message on stderr, the
// port held exclusively against another holder both ways, results that cannot be written, and a
// device the user may not open.
#include "cli_runner.h"
#include "link/serial_line.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
    void undeliverableOutput_data();
    void undeliverableOutput();
    void deviceTheUserMayNotOpen_data();
    void deviceTheUserMayNotOpen();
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
    // An output that cannot be written is no usage error.
    row("log file not writable", Field::None, "--log /nonexistent/dir/x.log inventory", 4,
        {"cannot write the log file /nonexistent/dir/x.log"});
    row("dump file not writable", Field::None, "dump TAG1 --out /nonexistent/dir/t.json", 4,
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
    // The board vanished halfway through its reply to the first tick's register write: the cut
    // reply is a failed read, no tick lists IDs, and what became of the reader is said as the
    // search ends (the second tick met the failed port at its first write).
    row("reader unplugged during a search", Field::Unplugged, "find --ticks 2", 3,
        {"COM3: the reader is gone (Write to port failed)"});
    row("ports, none in the port directory", Field::None, "ports", 3,
        {"no COMn entry in TALVEN_PORT_DIR ("});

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

// Results that cannot be delivered end the command with the output status and say what could not
// be written; with stdout closed, no file the program opens takes its place.
void CliFailuresTest::undeliverableOutput_data() {
    QTest::addColumn<QString>("redirect"); // of stdout, by the shell that starts the program
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    const QString full = QStringLiteral("cannot write stdout: No space left on device");
    const QString closed = QStringLiteral("cannot write stdout: Bad file descriptor");
    QTest::newRow("inventory, disk full") << ">/dev/full"
                                          << "inventory" << full;
    QTest::newRow("read, stdout closed") << ">&-"
                                         << "read TAG1 00" << closed;
    QTest::newRow("sysinfo, stdout closed") << ">&-"
                                            << "sysinfo TAG1" << closed;
    QTest::newRow("find, disk full") << ">/dev/full"
                                     << "find --ticks 2" << full;
    QTest::newRow("ports, disk full") << ">/dev/full"
                                      << "ports --probe" << full;
    QTest::newRow("dump to stdout, disk full") << ">/dev/full"
                                               << "dump TAG1 --out -" << full;
    QTest::newRow("dump file, disk full") << ""
                                          << "dump TAG1 --out /dev/full"
                                          << "cannot write /dev/full: No space left on device";
    QTest::newRow("log file, disk full")
        << ""
        << "--log /dev/full inventory"
        << "cannot write the log file: /dev/full: No space left on device";
    QTest::newRow("version, stdout closed") << ">&-"
                                            << "--version" << closed;
}

void CliFailuresTest::undeliverableOutput() {
    QFETCH(QString, redirect);
    QFETCH(QString, command);
    QFETCH(QString, message);
    CliRunner cli;
    cli.AddBoard(3, DemoScenario());
    cli.SetWrapper({"/bin/sh", "-c", "exec \"$@\" " + redirect, "sh"});
    const QString log = cli.File("traffic.log");
    const bool ownLog = !command.contains("--log");
    const CliRunner::Result result =
        cli.Run((ownLog ? QStringList{"--log", log} : QStringList()) +
                Words(command.replace("TAG1", QStringLiteral("E007000012345678"))));
    QVERIFY(result.finished);
    QCOMPARE(result.status, 4);
    QCOMPARE(result.err, "talven-cli: " + message + "\n");
    // The log file, opened while stdout was closed, holds log lines alone, every one whole.
    if (ownLog && !command.startsWith("--version")) {
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        static const QRegularExpression logLine(
            QStringLiteral(R"(^(\d\d:\d\d:\d\d\.\d\d\d\t[^\r\n]*\r\n)+$)"));
        QVERIFY2(logLine.match(text).hasMatch(), qPrintable(text.right(200)));
    }
}

// A device the user may not open is named with the reason everywhere, never taken for no
// reader: discovery, a named port and the probe of the ports. The program runs as root without
// the power to override file permissions, on a device of another user: a test tree may not let
// another user reach the program at all (a folder of root's, or a root of mode 0700).
void CliFailuresTest::deviceTheUserMayNotOpen_data() {
    QTest::addColumn<bool>("groupMayUse"); // the device open to its group, the user not in it
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("out");
    const QString owner =
        QStringLiteral("COM3: permission denied: PTY belongs to OWNER:GROUP with mode "
                       "0600: user USER may not read and write it");
    QTest::newRow("discovery")
        << false << "inventory"
        << QStringList{owner, "no reader found on COM9 to COM0 of TALVEN_PORT_DIR (PORTS)"} << "";
    QTest::newRow("named port") << false << "--port COM3 raw FF" << QStringList{owner} << "";
    QTest::newRow("probe of the ports") << false << "ports --probe" << QStringList()
                                        << "COM3 PTY BYID unusable (permission denied: PTY belongs "
                                           "to OWNER:GROUP with mode 0600: user "
                                           "USER may not read and write it)\n";
    QTest::newRow("discovery, a group may use it")
        << true << "inventory"
        << QStringList{"COM3: permission denied: PTY belongs to group GROUP: sudo usermod -aG "
                       "GROUP "
                       "USER, then log in again",
                       "no reader found on COM9 to COM0 of TALVEN_PORT_DIR (PORTS)"}
        << "";
}

void CliFailuresTest::deviceTheUserMayNotOpen() {
    QFETCH(bool, groupMayUse);
    QFETCH(QString, command);
    QFETCH(QStringList, messages);
    QFETCH(QString, out);
    if (::geteuid() != 0)
        QSKIP("needs root, to give the device to another user and run the program without the "
              "power to override file permissions");
    CliRunner cli;
    cli.AddBoard(3, DemoScenario());
    const QString byId = QFileInfo(cli.PortDir() + "/COM3").symLinkTarget();
    const QString pty = QFileInfo(cli.PortDir() + "/COM3").canonicalFilePath();
    const struct group* dialout = ::getgrnam("dialout");
    const gid_t group = dialout ? dialout->gr_gid : 0;
    const QString groupName = QString::fromLocal8Bit(dialout ? dialout->gr_name : "root");
    // The device belongs to nobody; root is not in its group.
    constexpr uid_t kOwner = 65534;
    // Each name read before the next look-up: they share the C library's one record.
    const struct passwd* owner = ::getpwuid(kOwner);
    QVERIFY(owner);
    const QString ownerName = QString::fromLocal8Bit(owner->pw_name);
    const struct passwd* user = ::getpwuid(0);
    QVERIFY(user);
    const QString userName = QString::fromLocal8Bit(user->pw_name);
    QVERIFY(::chown(QFile::encodeName(pty).constData(), kOwner, group) == 0);
    QVERIFY(::chmod(QFile::encodeName(pty).constData(), groupMayUse ? 0660 : 0600) == 0);
    cli.SetWrapper(
        {"setpriv", "--clear-groups", "--bounding-set", "-dac_override,-dac_read_search"});

    const CliRunner::Result result = cli.Run(Words(command));
    QVERIFY(result.finished);
    QCOMPARE(result.status, 3);
    QStringList expected;
    for (const QString& message : messages)
        expected << "talven-cli: " + QString(message)
                                         .replace("PTY", pty)
                                         .replace("GROUP", groupName)
                                         .replace("OWNER", ownerName)
                                         .replace("USER", userName)
                                         .replace("PORTS", cli.PortDir());
    QCOMPARE(result.err.split('\n', Qt::SkipEmptyParts), expected);
    QCOMPARE(result.out, QString(out)
                             .replace("PTY", pty)
                             .replace("BYID", byId)
                             .replace("GROUP", groupName)
                             .replace("OWNER", ownerName)
                             .replace("USER", userName));
}

QTEST_GUILESS_MAIN(CliFailuresTest)
#include "tst_cli_failures.moc"
