// talven-cli's dump and restore: a tag dumped, changed and restored holds its original memory
// again; locked blocks, dumps of other tags and bad dump files are refused as they should be.
#include "cli_runner.h"

#include <QFile>
#include <QTest>

namespace {

const QString kTag1 = QStringLiteral("E007000012345678");

// Two tags of the same shape: a dump of one fits the other.
BoardScenario TwoLikeTags() {
    BoardScenario field;
    BoardScenario::Iso15693Tag first = BoardScenario::MakeTag(0xE004000000000011ULL, 4, 6);
    first.memory = QByteArray::fromHex("000102031011121320212223303132334041424350515253");
    BoardScenario::Iso15693Tag second = BoardScenario::MakeTag(0xE004000000000022ULL, 4, 6);
    second.locked[4] = true;
    field.iso15693 = {first, second};
    return field;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class CliDumpTest : public QObject {
    Q_OBJECT
private slots:
    void restoreGivesTheOriginalBack();
    void restoreAroundLockedBlocks();
    void restoreOfAnotherTag();
    void badDumpFiles_data();
    void badDumpFiles();
};

void CliDumpTest::restoreGivesTheOriginalBack() {
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario());
    const QByteArray original = board.Iso15693Tags().at(0).memory;
    const QString dumpFile = cli.File("tag.json");
    QCOMPARE(cli.Run({"dump", kTag1, "--out", dumpFile}).status, 0);
    const QByteArray dump = ReadAll(dumpFile);
    QVERIFY(dump.contains(R"({"block":"03","data":"EFBEADDE","locked":true,"security":"01"})"));

    for (const char* change : {"00 CAFEBABE", "01 00000000", "07 FFFFFFFF"})
        QCOMPARE(cli.Run(Words(QStringLiteral("write %1 %2").arg(kTag1, change))).status, 0);
    QVERIFY(board.Iso15693Tags().at(0).memory != original);

    const CliRunner::Result restored = cli.Run({"restore", kTag1, dumpFile});
    QCOMPARE(restored.status, 0);
    QCOMPARE(restored.out, QStringLiteral("00 04030201 written\n"
                                          "01 08070605 written\n"
                                          "02 44332211 written\n"
                                          "03 EFBEADDE unchanged\n"
                                          "04 00000000 written\n"
                                          "05 00000000 written\n"
                                          "06 00000000 written\n"
                                          "07 00000000 written\n"));
    QCOMPARE(board.Iso15693Tags().at(0).memory, original);
    // Dumped again, the tag gives the same file.
    QCOMPARE(cli.Run({"dump", kTag1, "--out", cli.File("again.json")}).status, 0);
    QCOMPARE(ReadAll(cli.File("again.json")), dump);
}

// A locked block that holds other data than the dump's is reported, and fails the restore; the
// other blocks are still written.
void CliDumpTest::restoreAroundLockedBlocks() {
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario());
    const QString dumpFile = cli.File("tag.json");
    QCOMPARE(cli.Run({"dump", kTag1, "--out", dumpFile}).status, 0);
    for (const char* step : {"write TAG 02 0BADF00D", "lock TAG 02", "write TAG 06 12345678"})
        QCOMPARE(cli.Run(Words(QString::fromLatin1(step).replace("TAG", kTag1))).status, 0);

    const CliRunner::Result restored = cli.Run({"--json", "restore", kTag1, dumpFile});
    QCOMPARE(restored.status, 1);
    QCOMPARE(restored.err, QStringLiteral("talven-cli: block 02 is locked: not restored (it holds "
                                          "0BADF00D, the dump 44332211)\n"));
    QVERIFY(restored.out.contains(R"({"block":"06","data":"00000000","result":"written"})"));
    QVERIFY(restored.out.contains(R"({"block":"03","data":"EFBEADDE","result":"unchanged"})"));
    QVERIFY(!restored.out.contains(R"("block":"02")"));
    QCOMPARE(board.Iso15693Tags().at(0).Block(6), QByteArray(4, '\0'));
    QCOMPARE(board.Iso15693Tags().at(0).Block(2), QByteArray::fromHex("0DF0AD0B"));
}

// A dump goes onto another tag only with --force; piped in on stdin here.
void CliDumpTest::restoreOfAnotherTag() {
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, TwoLikeTags());
    const CliRunner::Result dumped = cli.Run({"--json", "dump", "E004000000000011"});
    QCOMPARE(dumped.status, 0);
    const QByteArray dump = dumped.out.toUtf8();

    const CliRunner::Result refused = cli.Run({"restore", "E004000000000022", "-"}, dump);
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains("- is a dump of tag E004000000000011, not E004000000000022 "
                                  "(--force writes it anyway)"),
             qPrintable(refused.err));
    QCOMPARE(board.Iso15693Tags().at(1).memory, QByteArray(24, '\0'));

    // Block 04 of the second tag is locked and holds zeros: reported, the others written.
    const CliRunner::Result forced = cli.Run({"restore", "E004000000000022", "-", "--force"}, dump);
    QCOMPARE(forced.status, 1);
    QVERIFY(forced.err.contains("block 04 is locked: not restored"));
    QByteArray expected = board.Iso15693Tags().at(0).memory;
    expected.replace(16, 4, QByteArray(4, '\0'));
    QCOMPARE(board.Iso15693Tags().at(1).memory, expected);
}

void CliDumpTest::badDumpFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QByteArray good =
        R"({"uid":"E007000012345678","blockSize":4,"blockCount":1,"blocks":[{"block":"00","data":"01020304"}]})";
    QTest::newRow("not JSON") << QByteArray("uid E007000012345678") << "not JSON";
    QTest::newRow("no UID") << QByteArray(good).replace("E007000012345678", "E007")
                            << "no UID of 16 hexadecimal digits";
    QTest::newRow("count differs")
        << QByteArray(good).replace(R"("blockCount":1)", R"("blockCount":2)")
        << "blockCount does not match";
    QTest::newRow("short block") << QByteArray(good).replace("01020304", "010203")
                                 << "block 1 of the dump is not its block 00 with 4 bytes";
    QTest::newRow("tag order") << QByteArray(good).replace(R"("blockSize")",
                                                           R"("byteOrder":"lsb-first","blockSize")")
                               << "byte order is not msb-first";
    QTest::newRow("8-byte blocks") << QByteArray(good)
                                          .replace(R"("blockSize":4)", R"("blockSize":8)")
                                          .replace("01020304", "0102030405060708")
                                   << "Write Single Block writes blocks of 4";
    QTest::newRow("shape of another tag")
        << good << "the tag has 8 blocks of 4 bytes, the dump 1 of 4";
}

void CliDumpTest::badDumpFiles() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, DemoScenario());
    const QByteArray before = board.Iso15693Tags().at(0).memory;
    const CliRunner::Result result = cli.Run({"restore", kTag1, "-"}, content);
    QCOMPARE(result.status, 2);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(board.Iso15693Tags().at(0).memory, before);
}

QTEST_GUILESS_MAIN(CliDumpTest)
#include "tst_cli_dump.moc"
