// talven-cli reads and writes a tag's whole memory in few exchanges: dump and read in chunks of
// Read Multiple Blocks, block by block where the tag refuses it or a chunk's reply came short;
// restore writes only the blocks that differ (or every unlocked one with --all) and reads them
// back. Counted by the frames the board received.
#include "cli_runner.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

using ReadMultiple = BoardScenario::ReadMultiple;

const QString kUid = QStringLiteral("E004000000000256");

// Requests are "18", the flags byte, the command code, then the UID (addressed).
const QString kReadSingle = QStringLiteral("20");
const QString kWriteSingle = QStringLiteral("21");
const QString kReadMultiple = QStringLiteral("23");
// Addressed, without the Option flag.
const QString kAddressed = QStringLiteral("1820");

// Discovery, Set Protocol (four frames), system information, security status: the frames before
// the first memory read.
constexpr int kFramesBeforeMemory = 7;

// The UID as it travels: least significant byte first.
QString UidOnAir() {
    QString reversed;
    for (qsizetype at = kUid.size() - 2; at >= 0; at -= 2)
        reversed += kUid.mid(at, 2);
    return reversed;
}

QString Number(int block) {
    return QStringLiteral("%1").arg(block, 2, 16, QLatin1Char('0')).toUpper();
}

// A tag whose every block differs from the others, with blocks 05 and 0B locked where it has
// them.
BoardScenario::Iso15693Tag PatternTag(int blockSize, int blockCount,
                                      ReadMultiple readMultiple = ReadMultiple::Answers) {
    BoardScenario::Iso15693Tag tag =
        BoardScenario::MakeTag(kUid.toULongLong(nullptr, 16), blockSize, blockCount);
    for (qsizetype i = 0; i < tag.memory.size(); ++i)
        tag.memory[i] = char((i * 7 + i / blockSize * 13 + 1) & 0xFF);
    for (const int block : {5, 11}) {
        if (block < blockCount)
            tag.locked[size_t(block)] = true;
    }
    tag.readMultiple = readMultiple;
    return tag;
}

BoardScenario FieldOf(const BoardScenario::Iso15693Tag& tag) {
    BoardScenario field;
    field.iso15693 = {tag};
    return field;
}

// A block as the dump shows it: most significant byte first.
QString Shown(const BoardScenario::Iso15693Tag& tag, int block) {
    QByteArray data = tag.Block(block);
    std::reverse(data.begin(), data.end());
    return QString::fromLatin1(data.toHex().toUpper());
}

// The dump file of the tag, written out here as the file has always looked.
QByteArray ExpectedDump(const BoardScenario::Iso15693Tag& tag) {
    QString text =
        QStringLiteral("{\n  \"uid\": \"%1\",\n  \"dsfid\": \"00\",\n  \"afi\": \"00\",\n"
                       "  \"blockSize\": %2,\n  \"blockCount\": %3,\n"
                       "  \"byteOrder\": \"msb-first\",\n  \"blocks\": [\n")
            .arg(kUid)
            .arg(tag.blockSize)
            .arg(tag.blockCount);
    for (int block = 0; block < tag.blockCount; ++block) {
        const bool locked = tag.locked[size_t(block)];
        text += QStringLiteral("    {\"block\":\"%1\",\"data\":\"%2\",\"locked\":%3,"
                               "\"security\":\"%4\"}%5\n")
                    .arg(Number(block), Shown(tag, block), locked ? "true" : "false",
                         locked ? "01" : "00", block + 1 < tag.blockCount ? "," : "");
    }
    text += QStringLiteral("  ]\n}\n");
    return text.toUtf8();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The requests with that command code, whatever their flags.
int Sent(const SimulatedBoard& board, const QString& command) {
    int count = 0;
    for (const QString& payload : board.Payloads())
        count += payload.startsWith("18") && payload.mid(4, 2) == command ? 1 : 0;
    return count;
}

// The block numbers of the Write Single Block requests the board received, in order.
QStringList WrittenBlocks(const SimulatedBoard& board) {
    QStringList blocks;
    for (const QString& payload : board.Payloads()) {
        if (payload.startsWith(kAddressed + kWriteSingle))
            blocks << payload.mid(6 + 16, 2);
    }
    return blocks;
}

// The dump with the data of the given blocks replaced.
QByteArray ChangedDump(QByteArray dump, const QList<int>& blocks, const QString& data) {
    for (const int block : blocks) {
        const QRegularExpression entry(
            QStringLiteral("(\"block\":\"%1\",\"data\":\")[0-9A-F]+").arg(Number(block)));
        dump = QString::fromUtf8(dump).replace(entry, QStringLiteral("\\1") + data).toUtf8();
    }
    return dump;
}

} // namespace

Q_DECLARE_METATYPE(BoardFaults)
Q_DECLARE_METATYPE(BoardScenario::ReadMultiple)

class CliMemoryTest : public QObject {
    Q_OBJECT
private slots:
    void dumpInFewExchanges_data();
    void dumpInFewExchanges();
    void chunkReplyUnusable_data();
    void chunkReplyUnusable();
    void chunkCutByAFailingPort();
    void readOverOneChunk_data();
    void readOverOneChunk();
    void restoreWritesWhatDiffers_data();
    void restoreWritesWhatDiffers();
    void restoreAll();
    void progressOnATerminal();
};

void CliMemoryTest::dumpInFewExchanges_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("blockCount");
    QTest::addColumn<ReadMultiple>("readMultiple");
    QTest::addColumn<int>("multipleReads");
    QTest::addColumn<int>("singleReads");
    // 512 bytes a chunk.
    QTest::newRow("256 blocks of 4 bytes") << 4 << 256 << ReadMultiple::Answers << 2 << 0;
    QTest::newRow("256 blocks of 8 bytes") << 8 << 256 << ReadMultiple::Answers << 4 << 0;
    QTest::newRow("3 blocks of 1 byte") << 1 << 3 << ReadMultiple::Answers << 1 << 0;
    // Refused once, then block by block to the end: no further Read Multiple Blocks.
    QTest::newRow("error 01") << 32 << 20 << ReadMultiple::Refuses << 1 << 20;
    QTest::newRow("no answer") << 32 << 20 << ReadMultiple::Ignores << 1 << 20;
}

// The dump file is the same whichever way the memory was read.
void CliMemoryTest::dumpInFewExchanges() {
    QFETCH(int, blockSize);
    QFETCH(int, blockCount);
    QFETCH(ReadMultiple, readMultiple);
    QFETCH(int, multipleReads);
    QFETCH(int, singleReads);
    const BoardScenario::Iso15693Tag tag = PatternTag(blockSize, blockCount, readMultiple);
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, FieldOf(tag));
    const QString dumpFile = cli.File("tag.json");
    const CliRunner::Result dumped = cli.Run({"dump", kUid, "--out", dumpFile});
    QCOMPARE(dumped.status, 0);
    QCOMPARE(dumped.err, QString());
    QCOMPARE(ReadAll(dumpFile), ExpectedDump(tag));
    QCOMPARE(Sent(board, kReadMultiple), multipleReads);
    QCOMPARE(Sent(board, kReadSingle), singleReads);
}

void CliMemoryTest::chunkReplyUnusable_data() {
    QTest::addColumn<BoardFaults>("fault");
    // Half the reply, then a pause past the read's 100 ms: the rest comes late.
    QTest::newRow("cut short") << BoardFaults{.gapMs = 300};
    QTest::newRow("noise") << BoardFaults{.garbage = true};
    QTest::newRow("zero byte") << BoardFaults{.zeroByte = true};
}

// One bad reply from a reader that still answers costs its chunk: that chunk is read block by
// block, the next ones in chunks again, and the dump is whole and right.
void CliMemoryTest::chunkReplyUnusable() {
    QFETCH(BoardFaults, fault);
    // Three chunks of 16 blocks of 32 bytes; the second one's reply is the bad one.
    const BoardScenario::Iso15693Tag tag = PatternTag(32, 40);
    fault.sparedFrames = kFramesBeforeMemory + 1;
    fault.faultedFrames = 1;
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, FieldOf(tag), fault);
    const QString dumpFile = cli.File("tag.json");
    const CliRunner::Result dumped = cli.Run({"dump", kUid, "--out", dumpFile});
    QCOMPARE(dumped.status, 0);
    QCOMPARE(ReadAll(dumpFile), ExpectedDump(tag));
    QCOMPARE(board.Payloads().at(kFramesBeforeMemory + 1),
             kAddressed + kReadMultiple + UidOnAir() + "100F");
    QCOMPARE(Sent(board, kReadMultiple), 3);
    QCOMPARE(Sent(board, kReadSingle), 16);
    for (int block = 0x10; block < 0x20; ++block)
        QVERIFY(board.Payloads().contains(kAddressed + kReadSingle + UidOnAir() + Number(block)));
}

// A chunk's read cut by a port that fails is the reader lost, not a short chunk: the dump ends
// with exit status 3 and leaves no file.
void CliMemoryTest::chunkCutByAFailingPort() {
    CliRunner cli;
    cli.AddBoard(3, FieldOf(PatternTag(4, 256)),
                 BoardFaults{.unplugAfterFrames = kFramesBeforeMemory + 1});
    const QString dumpFile = cli.File("tag.json");
    const CliRunner::Result dumped = cli.Run({"dump", kUid, "--out", dumpFile});
    QCOMPARE(dumped.status, 3);
    QVERIFY2(dumped.err.contains("COM3: the reader is gone"), qPrintable(dumped.err));
    QVERIFY(!QFile::exists(dumpFile));
}

void CliMemoryTest::readOverOneChunk_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("multipleReads");
    // The first 16 blocks tell the block size; then 512 bytes a chunk.
    QTest::newRow("4-byte blocks") << QStringList() << 4 << 3;
    QTest::newRow("4-byte blocks, Option flag") << QStringList{"--option"} << 4 << 4;
    QTest::newRow("32-byte blocks") << QStringList() << 32 << 16;
}

// read UID 00 FF: the whole memory, one listing, in chunks that each reply holds whole.
void CliMemoryTest::readOverOneChunk() {
    QFETCH(QStringList, options);
    QFETCH(int, blockSize);
    QFETCH(int, multipleReads);
    const BoardScenario::Iso15693Tag tag = PatternTag(blockSize, 256);
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, FieldOf(tag));
    const CliRunner::Result read = cli.Run(QStringList{"read", kUid, "00", "FF"} + options);
    QCOMPARE(read.status, 0);
    QString expected;
    for (int block = 0; block < 256; ++block) {
        expected += Number(block) + ' ' + Shown(tag, block);
        if (!options.isEmpty())
            expected += tag.locked[size_t(block)] ? " 01" : " 00";
        expected += '\n';
    }
    QCOMPARE(read.out, expected);
    QCOMPARE(Sent(board, kReadMultiple), multipleReads);
    QCOMPARE(Sent(board, kReadSingle), 0);

    // Up to 15 blocks (16 without the Option flag) it stays the one request it always was.
    board.ClearPayloads();
    const QStringList lines = expected.split('\n');
    QCOMPARE(cli.Run(QStringList{"read", kUid, "00", "0E"} + options).out,
             lines.mid(0, 15).join('\n') + '\n');
    QCOMPARE(Sent(board, kReadMultiple), 1);
}

void CliMemoryTest::restoreWritesWhatDiffers_data() {
    QTest::addColumn<ReadMultiple>("readMultiple");
    QTest::addColumn<int>("multipleReads");
    QTest::addColumn<int>("singleReads");
    // Two chunks read to compare; each chunk that had writes read back once.
    QTest::newRow("Read Multiple Blocks") << ReadMultiple::Answers << 4 << 0;
    // Block by block throughout: the memory, then each written block.
    QTest::newRow("refused") << ReadMultiple::Refuses << 1 << 160 + 16;
}

// An unchanged tag gets no write; after changes exactly the changed blocks are written, each
// read back, and the listing still names every block.
void CliMemoryTest::restoreWritesWhatDiffers() {
    QFETCH(ReadMultiple, readMultiple);
    QFETCH(int, multipleReads);
    QFETCH(int, singleReads);
    const BoardScenario::Iso15693Tag tag = PatternTag(4, 160, readMultiple);
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, FieldOf(tag));
    const QString dumpFile = cli.File("tag.json");
    QVERIFY(WriteAll(dumpFile, ExpectedDump(tag)));

    const CliRunner::Result unchanged = cli.Run({"restore", kUid, dumpFile});
    QCOMPARE(unchanged.status, 0);
    QCOMPARE(unchanged.out.count(" unchanged\n"), 160 + 2);
    QCOMPARE(WrittenBlocks(board), QStringList());

    // 16 blocks scattered over both chunks; locked block 05 holds the dump's data.
    const QList<int> changed{0, 3, 6, 17, 18, 40, 63, 64, 99, 127, 128, 129, 140, 150, 158, 159};
    const QString changedFile = cli.File("changed.json");
    QVERIFY(WriteAll(changedFile, ChangedDump(ExpectedDump(tag), changed, "C0FFEE00")));
    board.ClearPayloads();
    const CliRunner::Result restored = cli.Run({"restore", kUid, changedFile});
    QCOMPARE(restored.status, 0);
    QStringList expectedBlocks;
    for (const int block : changed)
        expectedBlocks << Number(block);
    QCOMPARE(WrittenBlocks(board), expectedBlocks);
    QCOMPARE(Sent(board, kReadMultiple), multipleReads);
    QCOMPARE(Sent(board, kReadSingle), singleReads);
    QCOMPARE(restored.out.count(" C0FFEE00 written\n"), 16);
    QVERIFY(restored.out.startsWith("00 C0FFEE00 written\n01 " + Shown(tag, 1) + " unchanged\n"));
    for (const int block : changed)
        QCOMPARE(board.Iso15693Tags().at(0).Block(block), QByteArray::fromHex("00EEFFC0"));
}

// --all writes every unlocked block, whatever it holds; locked ones are still compared, and one
// that differs still fails the restore.
void CliMemoryTest::restoreAll() {
    const BoardScenario::Iso15693Tag tag = PatternTag(4, 20);
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, FieldOf(tag));
    const QString dumpFile = cli.File("tag.json");
    QVERIFY(WriteAll(dumpFile, ChangedDump(ExpectedDump(tag), {11}, "0BADF00D")));

    const CliRunner::Result restored = cli.Run({"restore", kUid, dumpFile, "--all"});
    QCOMPARE(restored.status, 1);
    QCOMPARE(restored.err, "talven-cli: block 0B is locked: not restored (it holds " +
                               Shown(tag, 11) + ", the dump 0BADF00D)\n");
    QStringList unlocked;
    for (int block = 0; block < 20; ++block) {
        if (block != 5 && block != 11)
            unlocked << Number(block);
    }
    QCOMPARE(WrittenBlocks(board), unlocked);
    QCOMPARE(restored.out.count(" written\n"), 18);
    QVERIFY(restored.out.contains("05 " + Shown(tag, 5) + " unchanged\n"));
    QVERIFY(!restored.out.contains("\n0B "));
    QCOMPARE(board.Iso15693Tags().at(0).memory, tag.memory);
}

// On a terminal, a dump that takes more than a few exchanges says how far it has come, and
// clears the line before it ends; elsewhere it says nothing (the tests above).
void CliMemoryTest::progressOnATerminal() {
    const BoardScenario::Iso15693Tag tag = PatternTag(4, 12, ReadMultiple::Refuses);
    CliRunner cli;
    cli.AddBoard(3, FieldOf(tag));
    const CliRunner::Result dumped = cli.RunOnTerminal({"dump", kUid});
    QVERIFY(dumped.finished);
    QCOMPARE(dumped.status, 0);
    QVERIFY(dumped.out.endsWith("0B " + Shown(tag, 11) + " 01 locked\n"));
    // Shown from the fifth block read on.
    QVERIFY2(!dumped.err.contains("reading 4 of 12"), qPrintable(dumped.err));
    QVERIFY2(dumped.err.contains("\r\x1b[Ktalven-cli: dump: reading 5 of 12 blocks"),
             qPrintable(dumped.err));
    QVERIFY(dumped.err.endsWith("talven-cli: dump: reading 12 of 12 blocks\r\x1b[K"));
}

QTEST_GUILESS_MAIN(CliMemoryTest)
#include "tst_cli_memory.moc"
