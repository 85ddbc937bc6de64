// talven-cli's ndef read, write and erase against the simulated board: the NDEF messages of
// Type 5 tags read record by record, written and read back, refused before anything is written,
// and written in the order that never shows half a message; and a dumped tag that becomes a tag
// of the simulated field.
#include "cli_runner.h"

#include <QFile>
#include <QTest>

namespace {

constexpr quint64 kUidValue = 0xE004015000000A01ULL;
const QString kUid = QStringLiteral("E004015000000A01");
const QString kWriteSingleBlock = QStringLiteral("182021");

// A field of one tag whose memory starts with the bytes given (spaces for reading) and is zero
// after them.
BoardScenario TagField(const char* memory, int blockSize = 4, int blockCount = 28,
                       std::vector<int> locked = {}) {
    BoardScenario field;
    BoardScenario::Iso15693Tag tag = BoardScenario::MakeTag(kUidValue, blockSize, blockCount);
    const QByteArray bytes = QByteArray::fromHex(memory);
    tag.memory.replace(0, bytes.size(), bytes);
    for (const int block : locked)
        tag.locked[size_t(block)] = true;
    field.iso15693 = {tag};
    return field;
}

// The Write Single Block requests the board received: block number and data in memory order.
QList<QPair<int, QByteArray>> BlockWrites(const SimulatedBoard& board) {
    QList<QPair<int, QByteArray>> writes;
    const qsizetype blockAt = kWriteSingleBlock.size() + 16;
    for (const QString& payload : board.Payloads()) {
        if (payload.startsWith(kWriteSingleBlock))
            writes.append({payload.mid(blockAt, 2).toInt(nullptr, 16),
                           QByteArray::fromHex(payload.mid(blockAt + 2).toLatin1())});
    }
    return writes;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char* const kEmptyContainer = "E1 40 0E 01 03 00 FE";

} // namespace

Q_DECLARE_METATYPE(BoardScenario)

class CliNdefTest : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void writeThenRead_data();
    void writeThenRead();
    void writeRefusedWithNothingWritten_data();
    void writeRefusedWithNothingWritten();
    void lengthZeroFirstOnTheBoard();
    void usageErrors_data();
    void usageErrors();
    void dumpedTagInTheSimulatedField();
};

void CliNdefTest::read_data() {
    QTest::addColumn<BoardScenario>("field");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("URI with a prefix, blocks of 4")
        << TagField("E1400E01 0317D101 13550265 78616D70 6C652E63 6F6D2F74 616C7665 6EFE") << ""
        << 0 << "1 well-known U uri https://www.example.com/talven\n"
        << "";
    QTest::newRow("Text in two languages, JSON")
        << TagField("E1400E01 0317 91010554 02656E6869 51010A54 026465C3 9C6265722F3F FE")
        << "--json" << 0
        << R"({"record":1,"tnf":"well-known","type":"T","id":null,"kind":"text","language":"en","encoding":"UTF-8","text":"hi"}
{"record":2,"tnf":"well-known","type":"T","id":null,"kind":"text","language":"de","encoding":"UTF-8","text":"Über/?"}
)"
        << "";
    QTest::newRow("MIME after a lock control TLV")
        << TagField("E1400E01 0103A01044 0310 D20A03746578742F706C61696E 616263 FE") << "" << 0
        << "1 media text/plain 3 bytes 616263\n"
        << "";
    QTest::newRow("8-byte container, blocks of 8, split across blocks")
        << TagField("E240000100000020 0313 D1010F55 04746167732E6578616D706C652F78 FE", 8, 32) << ""
        << 0 << "1 well-known U uri https://tags.example/x\n"
        << "";
    QTest::newRow("raw bytes") << TagField("E1400E01 0305 D1010155 00 FE") << "--raw" << 0
                               << "D101015500\n"
                               << "";
    QTest::newRow("empty message") << TagField(kEmptyContainer) << "" << 0 << ""
                                   << "talven-cli: the tag's NDEF message is empty\n";
    QTest::newRow("length past the memory")
        << TagField("E1400E01 0380 D1010155 00 FE") << "" << 1 << ""
        << "talven-cli: TLV 03 at byte 4: its length of 128 bytes runs past the area's end at "
           "byte 112\n";
    QTest::newRow("no container")
        << TagField("01020304") << "" << 1 << ""
        << "talven-cli: block 0 holds no capability container (byte 0 is 01, not E1 or E2)\n";
    QTest::newRow("container of version 2")
        << TagField("E1800E01 0300FE") << "" << 1 << ""
        << "talven-cli: the capability container is of version 2.0; this tool reads version "
           "1.x\n";
    QTest::newRow("no NDEF TLV") << TagField("E1400E01 FE") << "" << 1 << ""
                                 << "talven-cli: the tag holds no NDEF message: no NDEF TLV "
                                    "before byte 4\n";
    // The first record parses, the second breaks off: nothing is shown.
    QTest::newRow("record structure that does not parse")
        << TagField("E1400E01 030A 91010155 00 51010555 00 FE") << "" << 1 << ""
        << "talven-cli: the NDEF message of 10 bytes at byte 6 does not parse: record at byte "
           "5: its lengths (type 1, ID 0, payload 5) run past the message's end\n";
}

void CliNdefTest::read() {
    QFETCH(BoardScenario, field);
    QFETCH(QString, options);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    CliRunner cli;
    cli.AddBoard(3, field);
    const CliRunner::Result result = cli.Run(Words("ndef read " + kUid + " " + options));
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.status, status);
}

void CliNdefTest::writeThenRead_data() {
    QTest::addColumn<BoardScenario>("field");
    QTest::addColumn<QStringList>("write");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");

    QTest::newRow("URI") << TagField(kEmptyContainer)
                         << QStringList{"--uri", "https://www.example.com/a?b=1"}
                         << "ok 22 bytes in blocks 01-07, verified\n"
                         << "1 well-known U uri https://www.example.com/a?b=1\n";
    QTest::newRow("Text with a language, over a longer message")
        << TagField("E1400E01 0317D101 13550265 78616D70 6C652E63 6F6D2F74 616C7665 6EFE")
        << QStringList{"--text", "Grüezi mitenand", "--lang", "de-CH"}
        << "ok 26 bytes in blocks 01-08, verified\n"
        << "1 well-known T text de-CH UTF-8 Grüezi mitenand\n";
    QTest::newRow("MIME from a file")
        << TagField(kEmptyContainer) << QStringList{"--mime", "application/json", "--data", "DATA"}
        << "ok 28 bytes in blocks 01-08, verified\n"
        << "1 media application/json 9 bytes 7B2261223A317D0D0A\n";
    QTest::newRow("whole message from a file")
        << TagField(kEmptyContainer) << QStringList{"--message", "MESSAGE"}
        << "ok 14 bytes in blocks 01-05, verified\n"
        << "1 well-known U uri tel:1\n2 well-known T text en UTF-8 x\n";
    QTest::newRow("format a blank tag of blocks of 8")
        << TagField("", 8, 16) << QStringList{"--uri", "urn:nfc:x", "--format"}
        << "ok 6 bytes in blocks 00-01, verified\n"
        << "1 well-known U uri urn:nfc:x\n";
    QTest::newRow("erase") << TagField("E1400E01 0305 D1010155 00 FE") << QStringList{"erase"}
                           << "ok 0 bytes in blocks 01, verified\n"
                           << "";
}

void CliNdefTest::writeThenRead() {
    QFETCH(BoardScenario, field);
    QFETCH(QStringList, write);
    QFETCH(QString, written);
    QFETCH(QString, read);
    CliRunner cli;
    cli.AddBoard(3, field);
    QVERIFY(WriteFile(cli.File("data.json"), "{\"a\":1}\r\n"));
    // URI "tel:1" and Text "x" in English.
    QVERIFY(
        WriteFile(cli.File("message.ndef"), QByteArray::fromHex("9101025505 31 5101045402656E78")));
    write.replaceInStrings(QStringLiteral("DATA"), cli.File("data.json"));
    write.replaceInStrings(QStringLiteral("MESSAGE"), cli.File("message.ndef"));
    QStringList command{"ndef", "write", kUid};
    if (write.first() == QLatin1String("erase"))
        command = QStringList{"ndef", "erase", kUid};
    else
        command += write;

    const CliRunner::Result result = cli.Run(command);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, written);
    QCOMPARE(result.status, 0);
    const CliRunner::Result readBack = cli.Run({"ndef", "read", kUid});
    QCOMPARE(readBack.out, read);
    QCOMPARE(readBack.status, 0);
}

void CliNdefTest::writeRefusedWithNothingWritten_data() {
    QTest::addColumn<BoardScenario>("field");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("err");

    QTest::newRow("message larger than the memory")
        << TagField(kEmptyContainer, 4, 8) << "--text " + QString(40, QLatin1Char('x'))
        << "talven-cli: the message of 47 bytes does not fit: the tag has room for 26 bytes from "
           "byte 4; nothing written\n";
    QTest::newRow("read-only container")
        << TagField("E1430E01 0300FE") << "--uri tel:1"
        << "talven-cli: the capability container makes the tag read-only (write access 3); "
           "nothing written\n";
    QTest::newRow("locked block in the way")
        << TagField(kEmptyContainer, 4, 28, {3}) << "--uri https://talven.example/"
        << "talven-cli: block 03 is locked and the message needs it; nothing written\n";
    QTest::newRow("no container without --format")
        << TagField("01020304") << "--uri tel:1"
        << "talven-cli: block 0 holds no capability container (byte 0 is 01, not E1 or E2); "
           "--format writes one; nothing written\n";
}

void CliNdefTest::writeRefusedWithNothingWritten() {
    QFETCH(BoardScenario, field);
    QFETCH(QString, write);
    QFETCH(QString, err);
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(3, field);
    const QByteArray before = board.Iso15693Tags().at(0).memory;
    const CliRunner::Result result = cli.Run(Words("ndef write " + kUid + " " + write));
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.status, 1);
    QCOMPARE(BlockWrites(board).size(), 0);
    QCOMPARE(board.Iso15693Tags().at(0).memory, before);
}

// The board sees the NDEF TLV's length set to zero before any byte of the new message, and set
// to the message's length last.
void CliNdefTest::lengthZeroFirstOnTheBoard() {
    CliRunner cli;
    SimulatedBoard& board = cli.AddBoard(
        3, TagField("E1400E01 0317D101 13550265 78616D70 6C652E63 6F6D2F74 616C7665 6EFE"));
    QCOMPARE(cli.Run({"ndef", "write", kUid, "--text", "twelve bytes"}).status, 0);
    const QList<QPair<int, QByteArray>> writes = BlockWrites(board);
    QVERIFY(writes.size() >= 3);
    // Block 01 holds the TLV's type and length: 03 00 first, 03 13 (19 bytes) last.
    QCOMPARE(writes.first().first, 1);
    QCOMPARE(writes.first().second.left(2), QByteArray::fromHex("0300"));
    QCOMPARE(writes.last().first, 1);
    QCOMPARE(writes.last().second.left(2), QByteArray::fromHex("0313"));
    for (qsizetype i = 1; i + 1 < writes.size(); ++i)
        QVERIFY2(writes.at(i).first > 1, qPrintable(QString::number(writes.at(i).first)));
}

void CliNdefTest::usageErrors_data() {
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("err");
    QTest::newRow("unknown action") << "ndef show UID"
                                    << "ndef takes read, write or erase, not "
                                       "'show'";
    QTest::newRow("write without a message")
        << "ndef write UID"
        << "give one of --uri, --text, --mime with --data, --message";
    QTest::newRow("two messages") << "ndef write UID --uri tel:1 --text x"
                                  << "give one of --uri, --text, --mime with --data, --message";
    QTest::newRow("media type without data") << "ndef write UID --mime text/plain"
                                             << "--mime and --data go together";
    QTest::newRow("language of a URI") << "ndef write UID --uri tel:1 --lang en"
                                       << "--lang goes with --text";
    QTest::newRow("language not a code") << "ndef write UID --text x --lang=eü"
                                         << "--lang takes a language code of 1 to 63 ASCII "
                                            "characters, such as en or de-CH";
    QTest::newRow("message file that holds none")
        << "ndef write UID --message MESSAGE"
        << "MESSAGE holds no NDEF message: record at byte 0: the first record lacks the begin "
           "flag (MB)";
    QTest::newRow("message options to read") << "ndef read UID --uri tel:1"
                                             << "ndef read takes no message options";
    QTest::newRow("raw to write") << "ndef erase UID --raw"
                                  << "--raw goes with ndef read";
}

// Refused before the reader is looked for: no board is plugged in.
void CliNdefTest::usageErrors() {
    QFETCH(QString, arguments);
    QFETCH(QString, err);
    CliRunner cli;
    QVERIFY(WriteFile(cli.File("message.ndef"), QByteArray::fromHex("5101015500")));
    const QString message = cli.File("message.ndef");
    QStringList words = Words(QString(arguments).replace("UID", kUid));
    words.replaceInStrings(QStringLiteral("MESSAGE"), message);
    const CliRunner::Result result = cli.Run(words);
    QCOMPARE(result.status, 2);
    QCOMPARE(result.err.section('\n', 0, 0),
             "talven-cli: " + QString(err).replace("MESSAGE", message));
}

// A tag dumped at the bench goes into a scenario as {"dump": file} and is then the same tag in
// the simulated field: the same dump, the same NDEF message.
void CliNdefTest::dumpedTagInTheSimulatedField() {
    const QString nxpTag = QStringLiteral("E004010012AB34C1");
    CliRunner cli;
    cli.AddBoard(3, DemoScenario());
    QCOMPARE(cli.Run({"dump", nxpTag, "--out", cli.File("tag.json")}).status, 0);
    const CliRunner::Result message = cli.Run({"ndef", "read", nxpTag});
    QCOMPARE(message.out, QStringLiteral("1 well-known U uri https://www.example.com/talven\n"));

    QVERIFY(WriteFile(cli.File("field.json"), R"({"iso15693": [{"dump": "tag.json"}]})"));
    QString error;
    const std::optional<BoardScenario> field =
        BoardScenario::FromFile(cli.File("field.json"), &error);
    QVERIFY2(field, qPrintable(error));
    cli.AddBoard(4, *field);
    QCOMPARE(cli.Run({"--port", "COM4", "ndef", "read", nxpTag}).out, message.out);
    QCOMPARE(cli.Run({"--port", "COM4", "dump", nxpTag, "--out", cli.File("again.json")}).status,
             0);
    QCOMPARE(ReadAll(cli.File("again.json")), ReadAll(cli.File("tag.json")));
}

QTEST_GUILESS_MAIN(CliNdefTest)
#include "tst_cli_ndef.moc"
