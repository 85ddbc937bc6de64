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
    void everyBlockSize_data();
    void everyBlockSize();
    void tagWithoutMemorySize();
    void dumpPipedIntoRestore();
    void restoreOfAfiAndDsfid();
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

    // Only the changed blocks are written.
    const CliRunner::Result restored = cli.Run({"restore", kTag1, dumpFile});
    QCOMPARE(restored.status, 0);
    QCOMPARE(restored.out, QStringLiteral("00 04030201 written\n"
                                          "01 08070605 written\n"
                                          "02 44332211 unchanged\n"
                                          "03 EFBEADDE unchanged\n"
                                          "04 00000000 unchanged\n"
                                          "05 00000000 unchanged\n"
                                          "06 00000000 unchanged\n"
                                          "07 00000000 written\n"
                                          "afi 00 unchanged\n"
                                          "dsfid 00 unchanged\n"));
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

void CliDumpTest::everyBlockSize_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("blockCount");
    QTest::newRow("1 byte") << 1 << 3;
    QTest::newRow("8 bytes") << 8 << 4;
    QTest::newRow("32 bytes") << 32 << 2;
}

// A tag of any block size is written, dumped and restored as it is: write sends the block as
// given, dump and restore take the size from the tag's system information.
void CliDumpTest::everyBlockSize() {
    QFETCH(int, blockSize);
    QFETCH(int, blockCount);
    BoardScenario field;
    field.iso15693 = {BoardScenario::MakeTag(0xE004000000000033ULL, blockSize, blockCount)};
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, field);
    const QString uid = QStringLiteral("E004000000000033");
    QByteArray pattern(blockSize, '\0');
    for (int i = 0; i < blockSize; ++i)
        pattern[i] = char(0x11 * (i % 15 + 1));
    const QString shown = QString::fromLatin1(pattern.toHex().toUpper());
    QCOMPARE(cli.Run({"write", uid, "01", shown}).status, 0);
    QCOMPARE(cli.Run({"read", uid, "01"}).out, "01 " + shown + "\n");
    const QByteArray written = board.Iso15693Tags().at(0).memory;

    const QString dumpFile = cli.File("tag.json");
    QCOMPARE(cli.Run({"dump", uid, "--out", dumpFile}).status, 0);
    QVERIFY(
        ReadAll(dumpFile).contains(QStringLiteral(R"("blockSize": %1,)").arg(blockSize).toUtf8()));
    // A write of another length is the tag's to refuse.
    const int otherSize = blockSize == 32 ? 31 : blockSize + 1;
    const CliRunner::Result refused = cli.Run({"write", uid, "00", QString(2 * otherSize, 'A')});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains("the tag answered with error"), qPrintable(refused.err));

    QCOMPARE(cli.Run({"write", uid, "01", QString(2 * blockSize, '0')}).status, 0);
    QVERIFY(board.Iso15693Tags().at(0).memory != written);
    const CliRunner::Result restored = cli.Run({"restore", uid, dumpFile});
    QCOMPARE(restored.status, 0);
    QCOMPARE(restored.out.count(" written\n"), 1);
    QCOMPARE(restored.out.count(" unchanged\n"), blockCount - 1 + 2);
    QCOMPARE(board.Iso15693Tags().at(0).memory, written);
}

// A tag whose system information gives no memory size is dumped only with its shape given; the
// dump then restores onto it.
void CliDumpTest::tagWithoutMemorySize() {
    BoardScenario field;
    BoardScenario::Iso15693Tag tag = BoardScenario::MakeTag(0xE004000000000044ULL, 8, 3);
    tag.infoFlags = 0x0B; // DSFID, AFI and IC reference, no memory size
    tag.memory = QByteArray::fromHex("000102030405060710111213141516172021222324252627");
    field.iso15693 = {tag};
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, field);
    const QString uid = QStringLiteral("E004000000000044");

    const CliRunner::Result untold = cli.Run({"dump", uid});
    QCOMPARE(untold.status, 1);
    QCOMPARE(untold.err, QStringLiteral("talven-cli: the tag's system information gives no memory "
                                        "size: give it with --blocks N --block-size S\n"));
    QCOMPARE(cli.Run(Words("dump " + uid + " --blocks 3")).status, 2);

    const QString dumpFile = cli.File("tag.json");
    QCOMPARE(cli.Run(Words("dump " + uid + " --blocks 3 --block-size 8 --out " + dumpFile)).status,
             0);
    QVERIFY(ReadAll(dumpFile).contains(R"({"block":"02","data":"2726252423222120")"));
    QCOMPARE(cli.Run({"write", uid, "02", "0000000000000000"}).status, 0);
    const CliRunner::Result restored = cli.Run({"restore", uid, dumpFile});
    QCOMPARE(restored.status, 0);
    QCOMPARE(board.Iso15693Tags().at(0).memory, tag.memory);
}

// dump --out - writes the dump to stdout and frees the port before it ends; a restore reading it
// from the pipe opens the port only once the dump is whole.
void CliDumpTest::dumpPipedIntoRestore() {
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, TwoLikeTags());
    int dumpStatus = -1;
    const CliRunner::Result restored = cli.RunPiped(
        {"dump", "E004000000000011", "--out", "-"},
        {"--port", "COM3", "restore", "E004000000000022", "-", "--force"}, &dumpStatus);
    QVERIFY(restored.finished);
    QCOMPARE(dumpStatus, 0);
    // Block 04 of the second tag is locked.
    QCOMPARE(restored.status, 1);
    QVERIFY2(restored.err.contains("block 04 is locked: not restored"), qPrintable(restored.err));
    QByteArray expected = board.Iso15693Tags().at(0).memory;
    expected.replace(16, 4, QByteArray(4, '\0'));
    QCOMPARE(board.Iso15693Tags().at(1).memory, expected);
}

// Restore puts the AFI and the DSFID back unless --blocks-only; a locked one that differs is
// reported and fails the restore.
void CliDumpTest::restoreOfAfiAndDsfid() {
    CliRunner cli;
    cli.AddBoard(3, DemoScenario());
    const QString dumpFile = cli.File("tag.json");
    QCOMPARE(cli.Run({"dump", kTag1, "--out", dumpFile}).status, 0);
    const QString maker = QStringLiteral(" maker Texas Instruments Tag-it HF-I Plus (inlay)\n");
    const QString original =
        QStringLiteral("uid E007000012345678 dsfid 00 afi 00 blocks 8 block-size 4") + maker;
    const QString changed =
        QStringLiteral("uid E007000012345678 dsfid 5a afi 3c blocks 8 block-size 4") + maker;
    for (const char* step : {"afi TAG 3C", "dsfid TAG 5A"})
        QCOMPARE(cli.Run(Words(QString::fromLatin1(step).replace("TAG", kTag1))).status, 0);

    const CliRunner::Result blocksOnly = cli.Run({"restore", kTag1, dumpFile, "--blocks-only"});
    QCOMPARE(blocksOnly.status, 0);
    QVERIFY(!blocksOnly.out.contains("afi") && !blocksOnly.out.contains("dsfid"));
    QCOMPARE(cli.Run({"sysinfo", kTag1}).out, changed);

    const CliRunner::Result restored = cli.Run({"--json", "restore", kTag1, dumpFile});
    QCOMPARE(restored.status, 0);
    QVERIFY(restored.out.endsWith(R"({"field":"afi","data":"00","result":"written"})"
                                  "\n"
                                  R"({"field":"dsfid","data":"00","result":"written"})"
                                  "\n"));
    QCOMPARE(cli.Run({"sysinfo", kTag1}).out, original);

    for (const char* step : {"afi TAG 3C", "lock-afi TAG"})
        QCOMPARE(cli.Run(Words(QString::fromLatin1(step).replace("TAG", kTag1))).status, 0);
    const CliRunner::Result locked = cli.Run({"restore", kTag1, dumpFile});
    QCOMPARE(locked.status, 1);
    QVERIFY2(locked.err.contains("the AFI is not restored (it holds 3c, the dump 00)"),
             qPrintable(locked.err));
    QVERIFY(!locked.out.contains("afi 00 written"));
    QVERIFY(locked.out.endsWith("dsfid 00 unchanged\n"));
}

void CliDumpTest::badDumpFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QByteArray good =
        R"({"uid":"E007000012345678","blockSize":4,"blockCount":1,"blocks":[{"block":"00","data":"01020304"}]})";
    const auto row = [&good](const char* name, const char* from, const char* to,
                             const char* message) {
        QTest::newRow(name) << QByteArray(good).replace(from, to) << QString::fromLatin1(message);
    };
    QTest::newRow("not JSON") << QByteArray("{\n  \"uid\": \"E007000012345678\"\n  \"afi\": 1\n}")
                              << "-: not JSON at line 3, column ";
    row("no UID", R"("uid":"E007000012345678",)", "", "-: no uid");
    row("short UID", "E007000012345678", "E007", R"(-: uid "E007" has 2 bytes, not 8)");
    row("AFI not a byte", R"("uid")", R"("afi":"7","uid")",
        R"(-: afi "7" is no whole number of bytes (1 digits))");
    row("no block size", R"("blockSize":4,)", "", "-: no blockSize");
    row("block size too large", R"("blockSize":4)", R"("blockSize":33)",
        "-: blockSize 33: not a number of bytes from 1 to 32");
    row("count differs", R"("blockCount":1)", R"("blockCount":2)",
        "-: blockCount 2, but blocks holds 1");
    row("short block", "01020304", "010203", R"(-: block 00: data "010203" has 3 bytes, not 4)");
    row("bad characters", "01020304", "01G2O304",
        R"(-: block 00: data "01G2O304" has characters that are no hexadecimal digits: GO)");
    row("block out of place", R"("block":"00")", R"("block":"01")",
        "-: block 01 stands where block 00 belongs");
    row("bad block number", R"("block":"00")", R"("block":"zz")",
        R"(-: entry 1 of blocks: block "zz" is not a block number of two hexadecimal digits)");
    row("bad security", R"("data":"01020304")", R"("data":"01020304","security":"0x")",
        R"(-: block 00: security "0x" has characters that are no hexadecimal digits: x)");
    row("tag order", R"("blockSize")", R"("byteOrder":"lsb-first","blockSize")",
        R"(-: byteOrder "lsb-first": a dump's block data is msb-first)");
    QTest::newRow("shape of another tag")
        << good << "the tag has 8 blocks of 4 bytes, the dump 1 of 4";
    QTest::newRow("block size of another tag")
        << QByteArray(good)
               .replace(R"("blockSize":4)", R"("blockSize":8)")
               .replace("01020304", "0102030405060708")
        << "the tag has 8 blocks of 4 bytes, the dump 1 of 8";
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
