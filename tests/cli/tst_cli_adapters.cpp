// talven-cli against boards behind the USB serial adapters people plug in: its discovery with
// the reader's marker anywhere in an identification longer than a USB packet, and a search and
// a dump through an FTDI-style adapter with its 16 ms latency timer.
#include "cli_runner.h"

#include <QTest>

namespace {

QString Identification(qsizetype markerAt) {
    QString text = QStringLiteral("Talven HF reader board, firmware 2.4.1, serial 0042, ISO 15693 "
                                  "ISO 14443A ISO 14443B, 115200 8N1. ")
                       .repeated(2)
                       .left(93);
    return text.insert(markerAt, QStringLiteral("TRF7960"));
}

SimulatedBoard& BoardBehind(CliRunner& cli, const QString& adapter, BoardScenario scenario) {
    SimulatedBoard& board = cli.AddBoard(3, std::move(scenario));
    board.SetFaults(BoardFaults{}); // paced, so the adapter hands the bytes over as it does
    board.SetAdapter(*sim::AdapterNamed(adapter, 16));
    return board;
}

} // namespace

class CliAdaptersTest : public QObject {
    Q_OBJECT
private slots:
    void discovery_data();
    void discovery();
    void searchAndDumpThroughFtdi();
};

void CliAdaptersTest::discovery_data() {
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<int>("markerAt");
    for (const char* adapter : {"direct", "cdc-acm", "ftdi"}) {
        for (const auto& [where, at] :
             {std::pair{"start", 0}, std::pair{"middle", 46}, std::pair{"end", 93}})
            QTest::addRow("%s, marker at the %s", adapter, where)
                << QString::fromLatin1(adapter) << at;
    }
}

void CliAdaptersTest::discovery() {
    QFETCH(QString, adapter);
    QFETCH(int, markerAt);
    CliRunner cli;
    BoardScenario scenario;
    scenario.identification = Identification(markerAt);
    BoardBehind(cli, adapter, scenario);
    for (int run = 0; run < 3; ++run) {
        const CliRunner::Result result = cli.Run({"raw", "FF"});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out.trimmed(), scenario.identification.trimmed());
    }
}

void CliAdaptersTest::searchAndDumpThroughFtdi() {
    CliRunner cli;
    BoardBehind(cli, QStringLiteral("ftdi"), DemoScenario());
    const CliRunner::Result find = cli.Run({"find", "--ticks", "3"});
    QCOMPARE(find.status, 0);
    QCOMPARE(find.out.count(QStringLiteral(" 15693 E004010012AB34C1 E007000012345678 "
                                           "E0160200C0FFEE0D\n")),
             3);
    QCOMPARE(find.out.count(QStringLiteral(" 14443B 11223344\n")), 3);
    const CliRunner::Result dump = cli.Run({"dump", "E004010012AB34C1"});
    QCOMPARE(dump.status, 0);
    QVERIFY2(dump.out.startsWith(QStringLiteral("uid E004010012AB34C1")), qPrintable(dump.out));
    // The whole memory came through: the NDEF container in block 00 and the message to block 07.
    QVERIFY2(dump.out.contains(QStringLiteral("\n00 010E40E1 00 unlocked\n")),
             qPrintable(dump.out));
    QVERIFY2(dump.out.contains(QStringLiteral("\n07 0000FE6E 00 unlocked\n")),
             qPrintable(dump.out));
}

QTEST_GUILESS_MAIN(CliAdaptersTest)
#include "tst_cli_adapters.moc"
