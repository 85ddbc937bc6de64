// Every command of talven-cli against the simulated board's demo field: what it prints, as text
// and as JSON, and its exit status; commands that change a tag are followed by one that shows
// the change.
#include "cli_runner.h"

#include <QRegularExpression>
#include <QTest>

namespace {

struct Step {
    QString command;
    QString out;
    int status = 0;
};
using Steps = QList<Step>;

const QString kTag1 = QStringLiteral("E007000012345678");
const QString kTag2 = QStringLiteral("E004010012AB34C1");
const QString kTag3 = QStringLiteral("E0160200C0FFEE0D");

// The makers and chip families the demo field's UIDs give.
#define MAKER_NXP " NXP Semiconductors ICODE SLI"
#define MAKER_TI " Texas Instruments Tag-it HF-I Plus (inlay)"
#define MAKER_EM " EM Microelectronic-Marin"
// find's JSON list of the demo field's ISO 15693 tags with their makers.
// The chip family "(inlay)" holds a raw string's default end: these take the delimiter "j".
const QString kFieldTags = QStringLiteral(
    R"j([{"chip":"ICODE SLI","id":"E004010012AB34C1","maker":"NXP Semiconductors","makerCode":"04"},{"chip":"Tag-it HF-I Plus (inlay)","id":"E007000012345678","maker":"Texas Instruments","makerCode":"07"},{"chip":null,"id":"E0160200C0FFEE0D","maker":"EM Microelectronic-Marin","makerCode":"16"}])j");

const QString kInventory = QStringLiteral("1 E004010012AB34C1 7 7" MAKER_NXP "\n"
                                          "8 E007000012345678 3 2" MAKER_TI "\n"
                                          "13 E0160200C0FFEE0D 2 2" MAKER_EM "\n");
const QString kIdentification = QStringLiteral("Talven reader simulator, TRF7960 HF reader");

QString Cmd(const QString& pattern) {
    return QString(pattern)
        .replace(QStringLiteral("TAG1"), kTag1)
        .replace("TAG2", kTag2)
        .replace("TAG3", kTag3);
}

QString JsonBlock(const char* number, const char* data, bool locked) {
    return QStringLiteral(R"({"block":"%1","data":"%2","locked":%3,"security":"%4"})")
        .arg(QLatin1String(number), QLatin1String(data),
             locked ? QStringLiteral("true") : QStringLiteral("false"),
             locked ? QStringLiteral("01") : QStringLiteral("00"));
}

} // namespace

Q_DECLARE_METATYPE(Steps)

class CliCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void protocolOptionsReachTheReader();
    void logFileAndVerbose();
    void help();
};

void CliCommandsTest::commands_data() {
    QTest::addColumn<Steps>("steps");

    QTest::newRow("inventory") << Steps{{"inventory", kInventory}};
    QTest::newRow("inventory, JSON")
        << Steps{{"--json inventory", R"j({"slot":"1","uid":"E004010012AB34C1","m":7,"a":7,"maker":"NXP Semiconductors","makerCode":"04","chip":"ICODE SLI"}
{"slot":"8","uid":"E007000012345678","m":3,"a":2,"maker":"Texas Instruments","makerCode":"07","chip":"Tag-it HF-I Plus (inlay)"}
{"slot":"13","uid":"E0160200C0FFEE0D","m":2,"a":2,"maker":"EM Microelectronic-Marin","makerCode":"16","chip":null}
)j"}};
    QTest::newRow("inventory in one slot") << Steps{{"inventory --one-slot", "0 collision 7 7\n"}};
    QTest::newRow("inventory, JSON collision")
        << Steps{{"inventory --json --one-slot",
                  R"({"slot":"0","uid":null,"m":7,"a":7,"maker":null,"makerCode":null,"chip":null})"
                  "\n"}};
    QTest::newRow("inventory by AFI")
        << Steps{{"inventory --afi 07", "1 E004010012AB34C1 7 7" MAKER_NXP "\n"}};
    QTest::newRow("port named") << Steps{{"--port COM3 inventory", kInventory},
                                         {"--port \\\\.\\com3 inventory", kInventory}};

    QTest::newRow("read") << Steps{{"read TAG1 02", "02 44332211\n"}};
    QTest::newRow("read 8-byte block") << Steps{{"read TAG3 0F", "0F 0000000000000000\n"}};
    QTest::newRow("read multiple") << Steps{{"read TAG1 01 02", "01 08070605\n"
                                                                "02 44332211\n"
                                                                "03 EFBEADDE\n"}};
    QTest::newRow("read multiple with status, JSON") << Steps{
        {"--json read TAG1 02 01 --option", R"({"block":"02","data":"44332211","security":"00"}
{"block":"03","data":"EFBEADDE","security":"01"}
)"}};
    QTest::newRow("security") << Steps{{"security TAG1 02 02", "02 00 unlocked\n"
                                                               "03 01 locked\n"
                                                               "04 00 unlocked\n"}};
    QTest::newRow("security, JSON")
        << Steps{{"security TAG1 03 00 --json", R"({"block":"03","security":"01","locked":true})"
                                                "\n"}};
    QTest::newRow("sysinfo") << Steps{
        {"sysinfo TAG2",
         "uid E004010012AB34C1 dsfid 10 afi 07 blocks 28 block-size 4 maker" MAKER_NXP "\n"}};
    QTest::newRow("sysinfo, UID in lower case")
        << Steps{{"sysinfo e004010012ab34c1",
                  "uid E004010012AB34C1 dsfid 10 afi 07 blocks 28 block-size 4 maker" MAKER_NXP
                  "\n"}};
    QTest::newRow("sysinfo, JSON") << Steps{
        {"--json sysinfo TAG3",
         R"({"uid":"E0160200C0FFEE0D","dsfid":"00","afi":"00","blockCount":16,"blockSize":8,)"
         R"("maker":"EM Microelectronic-Marin","makerCode":"16","chip":null})"
         "\n"}};

    QTest::newRow("write") << Steps{{"write TAG1 01 CAFEBABE", "ok\n"},
                                    {"read TAG1 01", "01 CAFEBABE\n"}};
    QTest::newRow("write, JSON") << Steps{
        {"--json write TAG1 07 01020304",
         R"({"command":"write","uid":"E007000012345678","ok":true})"
         "\n"},
        {"read TAG1 07", "07 01020304\n"}};
    QTest::newRow("lock") << Steps{{"lock TAG1 05", "ok\n"},
                                   {"security TAG1 05 00", "05 01 locked\n"},
                                   {"write TAG1 05 11111111", "", 1}};
    QTest::newRow("afi") << Steps{
        {"afi TAG1 3C", "ok\n"},
        {"sysinfo TAG1",
         "uid E007000012345678 dsfid 00 afi 3c blocks 8 block-size 4 maker" MAKER_TI "\n"}};
    QTest::newRow("dsfid") << Steps{
        {"dsfid TAG1 5A", "ok\n"},
        {"sysinfo TAG1",
         "uid E007000012345678 dsfid 5a afi 00 blocks 8 block-size 4 maker" MAKER_TI "\n"}};
    QTest::newRow("lock-afi") << Steps{{"lock-afi TAG1", "ok\n"}, {"afi TAG1 01", "", 1}};
    QTest::newRow("lock-dsfid") << Steps{{"lock-dsfid TAG1", "ok\n"}, {"dsfid TAG1 01", "", 1}};
    QTest::newRow("quiet and ready")
        << Steps{{"quiet TAG1", "ok\n"},
                 {"inventory",
                  "1 E004010012AB34C1 7 7" MAKER_NXP "\n13 E0160200C0FFEE0D 2 2" MAKER_EM "\n"},
                 {"ready TAG1", "ok\n"},
                 {"inventory", kInventory}};
    QTest::newRow("select") << Steps{{"select TAG2", "ok\n"}};

    QTest::newRow("dump") << Steps{{"dump TAG1",
                                    "uid E007000012345678 dsfid 00 afi 00 blocks 8 block-size 4 "
                                    "maker" MAKER_TI "\n"
                                    "00 04030201 00 unlocked\n"
                                    "01 08070605 00 unlocked\n"
                                    "02 44332211 00 unlocked\n"
                                    "03 EFBEADDE 01 locked\n"
                                    "04 00000000 00 unlocked\n"
                                    "05 00000000 00 unlocked\n"
                                    "06 00000000 00 unlocked\n"
                                    "07 00000000 00 unlocked\n"}};
    QTest::newRow("dump, JSON") << Steps{
        {"dump --json TAG1",
         R"({"uid":"E007000012345678","dsfid":"00","afi":"00","blockSize":4,"blockCount":8,)"
         R"("byteOrder":"msb-first","blocks":[)" +
             QStringList{JsonBlock("00", "04030201", false), JsonBlock("01", "08070605", false),
                         JsonBlock("02", "44332211", false), JsonBlock("03", "EFBEADDE", true),
                         JsonBlock("04", "00000000", false), JsonBlock("05", "00000000", false),
                         JsonBlock("06", "00000000", false), JsonBlock("07", "00000000", false)}
                 .join(',') +
             "]}\n"}};

    QTest::newRow("find") << Steps{{"find --ticks 1",
                                    "T 1 15693 E004010012AB34C1 E007000012345678 E0160200C0FFEE0D\n"
                                    "T 1 14443A 04A1B2C3D4 041122BF3344556644\n"
                                    "T 1 14443B 11223344\n"}};
    QTest::newRow("find two protocols, JSON") << Steps{
        {"--json find --ticks 2 --protocols 14443b,15693",
         R"({"time":"T","tick":1,"protocol":"15693","ids":["E004010012AB34C1","E007000012345678","E0160200C0FFEE0D"],"tags":)" + kFieldTags + R"(}
{"time":"T","tick":1,"protocol":"14443B","ids":["11223344"]}
{"time":"T","tick":2,"protocol":"15693","ids":["E004010012AB34C1","E007000012345678","E0160200C0FFEE0D"],"tags":)" + kFieldTags + R"(}
{"time":"T","tick":2,"protocol":"14443B","ids":["11223344"]}
)"}};

    QTest::newRow("raw") << Steps{{"raw FF", kIdentification + "\n"}};
    QTest::newRow("time-outs at their bounds")
        << Steps{{"--timeout 0.1 raw FF", kIdentification + "\n"},
                 {"--timeout=60 raw FF", kIdentification + "\n"},
                 {"raw FF --timeout .5", kIdentification + "\n"}};
    QTest::newRow("raw, JSON") << Steps{
        {"--json raw FF", R"({"payload":"FF","reply":")" + kIdentification + "\"}\n"}};
    QTest::newRow("switch") << Steps{{"switch agc on", "OK\n"}};
    QTest::newRow("switch, JSON") << Steps{{"--json switch am off",
                                            R"({"switch":"am","on":false,"reply":"OK"})"
                                            "\n"}};
    QTest::newRow("switch the reader off and on") << Steps{{"switch enable off", "OK\n"},
                                                           {"inventory", "", 1},
                                                           {"switch enable on", "OK\n"},
                                                           {"inventory", kInventory}};
}

void CliCommandsTest::commands() {
    QFETCH(Steps, steps);
    CliRunner cli;
    cli.AddBoard(3, DemoScenario());
    for (const Step& step : steps) {
        const CliRunner::Result result = cli.Run(Words(Cmd(step.command)));
        QVERIFY2(result.finished, qPrintable(step.command));
        if (WithoutTimes(result.out) != step.out)
            qWarning("%s: stderr: %s", qPrintable(step.command), qPrintable(result.err));
        QCOMPARE(WithoutTimes(result.out), step.out);
        QVERIFY2(result.status == step.status, qPrintable(QStringLiteral("%1: exit %2, stderr: %3")
                                                              .arg(step.command)
                                                              .arg(result.status)
                                                              .arg(result.err)));
        // Messages say why a command failed, and only then.
        QCOMPARE(result.err.isEmpty(), step.status == 0);
    }
}

// The Set Protocol options take effect on the reader as the page's boxes do: half power, 1 out of
// 256, high data rate and double sub-carrier in the set-up and in the request's flags.
void CliCommandsTest::protocolOptionsReachTheReader() {
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario());
    const CliRunner::Result result =
        cli.Run(Words("inventory --coding 256 --high-rate --double-subcarrier --half-power"));
    QCOMPARE(result.status, 0);
    QCOMPARE(board.Payloads(),
             QStringList({"FF", "0C00", "1000310107", "F000", "F1FF", "14070100"}));
    QCOMPARE(board.RegisterValue(1), 0x07);
    QCOMPARE(result.out, kInventory);
}

// --log writes the window's log format; -v writes the same lines to stderr.
void CliCommandsTest::logFileAndVerbose() {
    CliRunner cli;
    cli.AddBoard(3, DemoScenario());
    const QString path = cli.File(QStringLiteral("traffic.log"));
    const CliRunner::Result result = cli.Run({"--log", path, "-v", "raw", "FF"});
    QCOMPARE(result.status, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromLatin1(file.readAll());
    QVERIFY(log.endsWith("\r\n"));
    const QStringList lines = log.chopped(2).split("\r\n");
    static const QRegularExpression line(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d\t.+$)"));
    for (const QString& text : lines)
        QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
    QStringList texts;
    for (const QString& text : lines)
        texts << text.mid(13);
    QCOMPARE(texts, QStringList({"COM9", "COM8", "COM7", "COM6", "COM5", "COM4", "COM3",
                                 "--> 0108000304FF0000", "<-- " + kIdentification,
                                 "**** COM Port found! ****", "--> 0108000304FF0000", "COM3",
                                 "<-- " + kIdentification}));
    QCOMPARE(result.err, log);
}

// --help and the manual page agree with the program: every command, every option of the program
// and of each command, every exit status and --version.
void CliCommandsTest::help() {
    const CliRunner cli;
    const CliRunner::Result program = cli.Run({"--help"});
    QCOMPARE(program.status, 0);
    const QString manual = CliManual();
    // The manual writes each dash of an option as "\-".
    const auto inManual = [&manual](const QString& option) {
        return manual.contains(QString(option).replace("-", "\\-"));
    };
    static const QRegularExpression optionName(QStringLiteral(R"(^\s+((?:-\w, )?--[\w-]+))"),
                                               QRegularExpression::MultilineOption);
    const auto optionsOf = [](const QString& help) {
        QStringList names;
        for (auto match = optionName.globalMatch(help); match.hasNext();)
            names << match.next().captured(1).split(", ");
        return names;
    };
    const QStringList global = optionsOf(program.out);
    QCOMPARE(global, QStringList({"--port", "--timeout", "--log", "--json", "-v", "--verbose", "-h",
                                  "--help", "--version"}));
    for (const QString& option : global)
        QVERIFY2(inManual(option), qPrintable(option));

    const QStringList commands{"find",     "inventory",  "read",   "write",   "lock", "sysinfo",
                               "security", "quiet",      "select", "ready",   "afi",  "lock-afi",
                               "dsfid",    "lock-dsfid", "dump",   "restore", "ndef", "ports",
                               "raw",      "switch",     "trace"};
    for (const QString& command : commands) {
        QVERIFY2(program.out.contains("\n  " + command + ' '), qPrintable(command));
        const QRegularExpression entry(
            "^\\.BR? .*\\b" + QRegularExpression::escape(QString(command).replace("-", "\\-")) +
                "\\b",
            QRegularExpression::MultilineOption);
        QVERIFY2(entry.match(manual).hasMatch(), qPrintable(command));
        const CliRunner::Result own = cli.Run({command, "--help"});
        QCOMPARE(own.status, 0);
        QVERIFY2(own.out.startsWith("Usage: talven-cli [OPTIONS] " + command), qPrintable(own.out));
        for (const QString& option : optionsOf(own.out))
            QVERIFY2(inManual(option), qPrintable(command + ' ' + option));
    }
    for (const char* status : {"0", "1", "2", "3"}) {
        QVERIFY(program.out.contains(QLatin1String(status) + QLatin1Char(' ')));
        QVERIFY(manual.contains(QStringLiteral(".TP\n.B %1\n").arg(QLatin1String(status))));
    }
    QVERIFY(cli.Run({"read", "--help"}).out.contains("--option"));
    QVERIFY(cli.Run({"dump", "--help"}).out.contains("--coding 4|256"));
    QCOMPARE(cli.Run({"--version"}).out, QStringLiteral("talven-cli 1.0.0\n"));
}

QTEST_GUILESS_MAIN(CliCommandsTest)
#include "tst_cli_commands.moc"
