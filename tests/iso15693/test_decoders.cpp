#include "iso15693/block_chunks.h"
#include "iso15693/block_data_decoder.h"
#include "iso15693/block_read_decoder.h"
#include "iso15693/block_security_decoder.h"
#include "iso15693/hex_text.h"
#include "iso15693/inventory_decoder.h"
#include "iso15693/system_info_decoder.h"
#include "iso15693/tag_answer.h"

#include <QTest>

namespace {

// Rows as "label|uid|m|a", so a table row can list them.
QStringList RowTexts(const InventoryResult& result) {
    QStringList texts;
    for (const InventoryRow& row : result.rows)
        texts.append(QStringList{row.label, row.uid, row.m, row.a}.join(QLatin1Char('|')));
    return texts;
}

QString Repeated(const QString& group, int times) {
    QString reply;
    for (int i = 0; i < times; ++i)
        reply += group;
    return reply;
}

// The UID of tag n as it travels, least significant byte first.
QString UidToken(int n) {
    return QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')).toUpper() + "000000000007E0";
}

const QString kTagUid = QStringLiteral("0102030405060708");
const QString kTagToken = QStringLiteral("0807060504030201");

} // namespace

class TestDecoders : public QObject {
    Q_OBJECT

private slots:
    void inventory_data();
    void inventory();
    void inventoryLabelsOverEveryRound();
    void inventoryStopsAfter32Uids();
    void inventoryReplacesUidTable();
    void blockRead_data();
    void blockRead();
    void multipleBlockRead_data();
    void multipleBlockRead();
    void systemInfo_data();
    void systemInfo();
    void systemInfoUidCheck_data();
    void systemInfoUidCheck();
    void tagAnswer_data();
    void tagAnswer();
    void blockSecurity_data();
    void blockSecurity();
    void shownBlockWithStatus();
    void blocksExactly_data();
    void blocksExactly();
    void requestRefused_data();
    void requestRefused();
    void chunks_data();
    void chunks();
};

void TestDecoders::inventory_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("uids");

    QTest::newRow("one tag in slot 2")
        << "[][][" + kTagToken + ",1A][]" << QStringList{"2|" + kTagUid + "|3|2"}
        << QStringList{kTagUid};
    QTest::newRow("no reply") << "" << QStringList() << QStringList();
    QTest::newRow("16 empty slots") << Repeated("[]", 16) << QStringList() << QStringList();
    QTest::newRow("collision without signal") << "[z,00]" << QStringList() << QStringList();
    QTest::newRow("collision with signal") << "[][Z,1A]" << QStringList{"1||3|2"} << QStringList();
    QTest::newRow("collision without comma") << "[z]" << QStringList() << QStringList();
    QTest::newRow("uid without signal")
        << "[" + kTagToken + "]" << QStringList() << QStringList{kTagUid};
    QTest::newRow("empty signal counts as 0")
        << "[" + kTagToken + ",]" << QStringList{"0|" + kTagUid + "|0|0"} << QStringList{kTagUid};
    QTest::newRow("bit 6 is not shown")
        << "[" + kTagToken + ",7F][" + kTagToken + ",40]"
        << QStringList{"0|" + kTagUid + "|7|7", "1|" + kTagUid + "|0|0"}
        << QStringList{kTagUid, kTagUid};
    QTest::newRow("text around the groups")
        << "\r\n[,1A] x [" + kTagToken.toLower() + ",09]\r\n"
        << QStringList{"0||3|2", "1|" + ReverseHexBytes(kTagToken.toLower()) + "|1|1"}
        << QStringList{ReverseHexBytes(kTagToken.toLower())};
    QTest::newRow("group left open at the end")
        << "[][" + kTagToken + ",1A" << QStringList{"1|" + kTagUid + "|3|2"}
        << QStringList{kTagUid};
    QTest::newRow("malformed group passed over")
        << "[0807 0605,1A][z,09]" << QStringList{"1||1|1"} << QStringList();
    QTest::newRow("short uid") << "[3412,1A]" << QStringList{"0|1234|3|2"} << QStringList{"1234"};
    QTest::newRow("odd uid is no uid")
        << "[ABC,1A][z,09]" << QStringList{"1||1|1"} << QStringList();
    QTest::newRow("uid longer than 16 is no uid")
        << "[" + kTagToken + "09,1A][z,09]" << QStringList{"1||1|1"} << QStringList();
    // The levels are the low bits of the value, in its last byte.
    QTest::newRow("signal longer than a byte")
        << "[" + kTagToken + ",7F1A][" + kTagToken + ",12C]"
        << QStringList{"0|" + kTagUid + "|3|2", "1|" + kTagUid + "|5|4"}
        << QStringList{kTagUid, kTagUid};
}

void TestDecoders::inventory() {
    QFETCH(QString, reply);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, uids);

    const InventoryResult result = DecodeInventory(reply);
    QCOMPARE(RowTexts(result), rows);
    QCOMPARE(result.uids, uids);
    QCOMPARE(g_inventoryUids, uids);
}

void TestDecoders::inventoryLabelsOverEveryRound() {
    // 130 collision groups: rows for the first 128 only.
    const InventoryResult result = DecodeInventory(Repeated("[z,01]", 130));
    QCOMPARE(result.rows.size(), 128);
    const QStringList expected{"0",  "15",  "0A", "15A", "0B", "0C", "0D",
                               "0E", "15E", "0",  "15",  "0",  "15"};
    const QList<int> slotIndices{0, 15, 16, 31, 32, 48, 64, 80, 95, 96, 111, 112, 127};
    for (int i = 0; i < slotIndices.size(); ++i)
        QCOMPARE(result.rows.at(slotIndices.at(i)).label, expected.at(i));
}

void TestDecoders::inventoryStopsAfter32Uids() {
    QString reply;
    for (int n = 0; n < 40; ++n)
        reply += QStringLiteral("[%1,09]").arg(UidToken(n));
    const InventoryResult result = DecodeInventory(reply);
    QCOMPARE(result.uids.size(), 32);
    QCOMPARE(result.uids.first(), QStringLiteral("E007000000000000"));
    QCOMPARE(result.uids.last(), QStringLiteral("E00700000000001F"));
    QCOMPARE(result.rows.size(), 32);
    QCOMPARE(result.rows.last().label, QStringLiteral("15A"));

    // A UID reported twice is listed twice.
    const InventoryResult twice =
        DecodeInventory(QStringLiteral("[%1,09][%1,09]").arg(UidToken(7)));
    QCOMPARE(twice.uids, QStringList(2, QStringLiteral("E007000000000007")));
    QCOMPARE(twice.rows.size(), 2);
}

void TestDecoders::inventoryReplacesUidTable() {
    DecodeInventory("[" + kTagToken + ",1A]");
    QCOMPARE(g_inventoryUids, QStringList{kTagUid});
    DecodeInventory(QString());
    QVERIFY(g_inventoryUids.isEmpty());
}

void TestDecoders::blockRead_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("shown");

    QTest::newRow("four bytes") << "[0004030201]"
                                << "01020304" << true;
    QTest::newRow("around the group") << "\r\n[0011223344]\r\n"
                                      << "44332211" << true;
    QTest::newRow("error code as data") << "[010F]"
                                        << "0F" << true;
    QTest::newRow("status byte last") << "[000144332211]"
                                      << "1122334401" << true;
    QTest::newRow("flags only") << "[00]"
                                << "" << true;
    QTest::newRow("no reply") << ""
                              << "" << false;
    QTest::newRow("no closing bracket") << "[0004030201"
                                        << "" << false;
    QTest::newRow("closing bracket before") << "]0004030201["
                                            << "" << false;
    QTest::newRow("empty group") << "[]"
                                 << "" << false;
    QTest::newRow("one character") << "[0]"
                                   << "" << false;
    QTest::newRow("odd length") << "[00ABC]"
                                << "" << false;
    // Pairs are reversed whatever they hold.
    QTest::newRow("not hexadecimal, even length") << "[00AB CDE]"
                                                  << "DE CAB" << true;
    QTest::newRow("not hexadecimal, odd length") << "[00AB CD]"
                                                 << "" << false;
}

void TestDecoders::blockRead() {
    QFETCH(QString, reply);
    QFETCH(QString, data);
    QFETCH(bool, shown);

    const std::optional<QString> decoded = DecodeBlockRead(reply);
    QCOMPARE(decoded.has_value(), shown);
    if (shown)
        QCOMPARE(*decoded, data);
}

void TestDecoders::multipleBlockRead_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("blockCount");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("note"); // for the log; empty when the blocks asked came
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("blocks"); // entries of the block list, a part block counted

    QTest::newRow("two blocks") << "[000403020108070605]"
                                << "01" << 0 << "0102030405060708"
                                << "" << true << 2;
    QString elevenBlocks;
    QString elevenShown;
    for (int b = 0; b < 11; ++b) {
        const QString block = QStringLiteral("%1A1B2C3").arg(b, 2, 16, QLatin1Char('0'));
        elevenBlocks += block;
        elevenShown += ReverseHexBytes(block);
    }
    QTest::newRow("0A is 11 blocks") << "[00" + elevenBlocks + "]"
                                     << "0A" << 0 << elevenShown << "" << true << 11;
    QTest::newRow("empty count is one block") << "[0004030201]"
                                              << "" << 0 << "01020304"
                                              << "" << true << 1;
    QTest::newRow("security status per block") << "[0001040302010008070605]"
                                               << "01" << 1 << "01020304010506070800"
                                               << "" << true << 2;
    QTest::newRow("8-byte blocks") << "[0008070605040302011817161514131211]"
                                   << "01" << 0 << "01020304050607081112131415161718"
                                   << "" << true << 2;
    QTest::newRow("not hexadecimal") << "[00040302010807 605]"
                                     << "01" << 0 << "0102030405 60708"
                                     << "" << true << 2;

    // Fewer blocks than asked: the blocks that came, and a note.
    QTest::newRow("two of four blocks")
        << "[000403020108070605]"
        << "03" << 0 << "0102030405060708"
        << "Read Multiple Blocks: 4 blocks asked, 2 blocks in reply" << true << 2;
    QTest::newRow("one of two blocks, with status")
        << "[000104030201]"
        << "01" << 1 << "0102030401"
        << "Read Multiple Blocks: 2 blocks asked, 1 block in reply" << true << 1;
    QTest::newRow("a block and a part")
        << "[00040302010605]"
        << "01" << 0 << "010203040506"
        << "Read Multiple Blocks: 2 blocks asked, 1 block and 2 bytes in reply" << true << 2;
    QTest::newRow("count past the data")
        << "[0004030201]"
        << "FF" << 0 << "01020304"
        << "Read Multiple Blocks: 256 blocks asked, 1 block in reply" << true << 1;
    QTest::newRow("error reply")
        << "[010F]"
        << "01" << 0 << "0F"
        << "Read Multiple Blocks: 2 blocks asked, 0 blocks and 1 byte in reply" << true << 1;

    QTest::newRow("empty group") << "[]"
                                 << "01" << 0 << ""
                                 << "" << false << 0;
    QTest::newRow("odd length") << "[000403020]"
                                << "00" << 0 << ""
                                << "" << false << 0;
}

void TestDecoders::multipleBlockRead() {
    QFETCH(QString, reply);
    QFETCH(QString, blockCount);
    QFETCH(int, option);
    QFETCH(QString, data);
    QFETCH(QString, note);
    QFETCH(bool, shown);
    QFETCH(int, blocks);

    const std::optional<MultipleBlockRead> read = ReadMultipleBlockReply(reply, blockCount, option);
    QCOMPARE(read.has_value(), shown);
    if (shown) {
        QCOMPARE(read->data, data);
        QCOMPARE(read->note, note);
        QCOMPARE(int(read->blocks.size()), blocks);
        QCOMPARE(read->blocks.join(QString()), data);
    }
}

void TestDecoders::systemInfo_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("fields"); // uid, DSFID, AFI, blocks, block size; empty: none

    // Every information flags value, with each field a value of its own so that one shown under
    // another's label stands out; cut by a byte, the reply is short of what its flags announce.
    for (int flags = 0x00; flags <= 0x0F; ++flags) {
        QString sent = kTagToken;
        QStringList fields{kTagUid, "", "", "", ""};
        if (flags & 0x01) {
            sent += "D5";
            fields[1] = "d5";
        }
        if (flags & 0x02) {
            sent += "A7";
            fields[2] = "a7";
        }
        if (flags & 0x04) {
            sent += "3F03";
            fields[3] = "3f";
            fields[4] = "03";
        }
        if (flags & 0x08)
            sent += "1C";
        const QString flagsByte = UpperHexByte(flags);
        QTest::addRow("flags %s", qPrintable(flagsByte))
            << "[00" + flagsByte + sent + "]" << fields;
        QTest::addRow("flags %s, a byte short", qPrintable(flagsByte))
            << "[00" + flagsByte + sent.chopped(2) + "]" << QStringList();
    }

    QTest::newRow("no DSFID") << "[000E" + kTagToken + "E13F03AB]"
                              << QStringList{kTagUid, "", "e1", "3f", "03"};
    QTest::newRow("no memory size")
        << "[000B" + kTagToken + "E0E1AB]" << QStringList{kTagUid, "e0", "e1", "", ""};
    QTest::newRow("other flag bits not looked at")
        << "[00F1" + kTagToken + "E0]" << QStringList{kTagUid, "e0", "", "", ""};
    const QString info = "000F" + kTagToken + "E0E13F0301";
    QTest::newRow("lower case in the reply")
        << "[" + info.toLower() + "]\r\n"
        << QStringList{kTagUid.toLower(), "e0", "e1", "3f", "03"};
    QTest::newRow("more after the fields")
        << "[" + info + "AB]" << QStringList{kTagUid, "e0", "e1", "3f", "03"};
    QTest::newRow("group left open") << "[" + info << QStringList{kTagUid, "e0", "e1", "3f", "03"};
    QTest::newRow("no reply") << "" << QStringList();
    QTest::newRow("empty slot") << "[]" + info << QStringList();
    QTest::newRow("collision") << "[z" + info.mid(1) + "]" << QStringList();
    QTest::newRow("ends after the bracket") << "[" << QStringList();
    QTest::newRow("flags cut short") << "[00]" << QStringList();
    QTest::newRow("error reply") << "[010F]" << QStringList();
    QTest::newRow("malformed token") << "[" + info + " ]" << QStringList();
}

void TestDecoders::systemInfo() {
    QFETCH(QString, reply);
    QFETCH(QStringList, fields);

    const std::optional<SystemInfoResult> info = ReadSystemInfoReply(reply);
    QCOMPARE(info.has_value(), !fields.isEmpty());
    if (info) {
        QCOMPARE(
            (QStringList{info->uid, info->dsfid, info->afi, info->blockCount, info->blockSize}),
            fields);
    }
}

void TestDecoders::systemInfoUidCheck_data() {
    QTest::addColumn<QString>("pageUid");
    QTest::addColumn<int>("addressed");
    QTest::addColumn<QString>("message");

    QTest::newRow("same uid") << "E007000012345678" << 1 << "";
    QTest::newRow("lower-case entry")
        << "e007000012345678" << 1
        << "Invalid UID number in reply E007000012345678 !- e007000012345678";
    QTest::newRow("another tag")
        << "E007000012345679" << 1
        << "Invalid UID number in reply E007000012345678 !- E007000012345679";
    QTest::newRow("not addressed") << "" << 0 << "";
}

void TestDecoders::systemInfoUidCheck() {
    QFETCH(QString, pageUid);
    QFETCH(int, addressed);
    QFETCH(QString, message);

    const std::optional<SystemInfoResult> info =
        ReadSystemInfoReply(QStringLiteral("[000F78563412000007E0000001FF03]"));
    QVERIFY(info.has_value());
    QCOMPARE(SystemInfoUidMismatch(*info, pageUid, addressed), message);
}

void TestDecoders::tagAnswer_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("errorCode");
    QTest::newRow("answered") << "[0004030201]" << int(TagAnswer::Answered) << -1;
    QTest::newRow("flags only") << "[00]" << int(TagAnswer::Answered) << -1;
    QTest::newRow("other flag bits") << "[08AB]" << int(TagAnswer::Answered) << -1;
    QTest::newRow("error with code") << "[010F]" << int(TagAnswer::Error) << 0x0F;
    QTest::newRow("error after a line end") << "\r\n[0112]" << int(TagAnswer::Error) << 0x12;
    QTest::newRow("error without code") << "[01]" << int(TagAnswer::Error) << -1;
    QTest::newRow("error, code cut short") << "[011" << int(TagAnswer::Error) << -1;
    QTest::newRow("no tag") << "[]" << int(TagAnswer::NoTag) << -1;
    QTest::newRow("collision") << "[z]" << int(TagAnswer::Collision) << -1;
    QTest::newRow("collision, upper case") << "[Z,1A]" << int(TagAnswer::Collision) << -1;
    QTest::newRow("nothing came") << "" << int(TagAnswer::NoReply) << -1;
    QTest::newRow("reader's own text") << "ERR" << int(TagAnswer::NotTagData) << -1;
    QTest::newRow("bracket at the end") << "OK[" << int(TagAnswer::NotTagData) << -1;
    QTest::newRow("no flags byte") << "[0]" << int(TagAnswer::NotTagData) << -1;
    QTest::newRow("flags not hexadecimal") << "[G0]" << int(TagAnswer::NotTagData) << -1;
}

void TestDecoders::tagAnswer() {
    QFETCH(QString, reply);
    QFETCH(int, answer);
    QFETCH(int, errorCode);
    const TagAnswerStatus status = ReadTagAnswer(reply);
    QCOMPARE(int(status.answer), answer);
    QCOMPARE(status.errorCode, errorCode);
}

void TestDecoders::blockSecurity_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<bool>("read");
    QTest::newRow("four blocks, the third locked")
        << "[0000000100]" << QList<int>{0, 0, 1, 0} << true;
    QTest::newRow("other bits kept") << "[00FF]" << QList<int>{0xFF} << true;
    QTest::newRow("around the group") << "\r\n[0001]\r\n" << QList<int>{1} << true;
    QTest::newRow("flags only") << "[00]" << QList<int>{} << true;
    QTest::newRow("no tag") << "[]" << QList<int>{} << false;
    QTest::newRow("odd length") << "[00010]" << QList<int>{} << false;
    QTest::newRow("not hexadecimal") << "[0001 0]" << QList<int>{} << false;
    QTest::newRow("left open") << "[000100" << QList<int>{} << false;
    QTest::newRow("nothing came") << "" << QList<int>{} << false;
}

void TestDecoders::blockSecurity() {
    QFETCH(QString, reply);
    QFETCH(QList<int>, statuses);
    QFETCH(bool, read);
    const std::optional<QList<int>> decoded = ReadBlockSecurityReply(reply);
    QCOMPARE(decoded.has_value(), read);
    if (decoded)
        QCOMPARE(*decoded, statuses);
}

// With the Option flag the status byte travels first and is shown last: taken off again.
void TestDecoders::shownBlockWithStatus() {
    const std::optional<QString> shown = DecodeBlockRead(QStringLiteral("[000144332211]"));
    QVERIFY(shown);
    const ShownBlock block = SplitShownBlock(*shown, 1);
    QCOMPARE(block.data, QStringLiteral("11223344"));
    QCOMPARE(block.securityStatus, QStringLiteral("01"));
    const ShownBlock plain = SplitShownBlock(QStringLiteral("11223344"), 0);
    QCOMPARE(plain.data, QStringLiteral("11223344"));
    QVERIFY(plain.securityStatus.isEmpty());
}

void TestDecoders::blocksExactly_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("blocks"); // data, and " SS" with the Option flag
    QTest::addColumn<bool>("read");
    const QStringList two{"04030201", "08070605"};
    QTest::newRow("two blocks of 4 bytes") << "[000102030405060708]" << 2 << 4 << 0 << two << true;
    QTest::newRow("lower case, CR LF around") << "\r\n[00a1b2]\r\n"
                                              << 1 << 2 << 0 << QStringList{"B2A1"} << true;
    QTest::newRow("size taken from the answer")
        << "[000102030405060708]" << 2 << 0 << 0 << two << true;
    QTest::newRow("status byte before each block")
        << "[00000102030401AABBCCDD]" << 2 << 4 << 1 << QStringList{"04030201 00", "DDCCBBAA 01"}
        << true;
    QTest::newRow("a block short") << "[0001020304050607]" << 2 << 4 << 0 << QStringList() << false;
    QTest::newRow("a block more") << "[00010203040506070809]" << 2 << 4 << 0 << QStringList()
                                  << false;
    QTest::newRow("blocks of another size")
        << "[000102030405060708]" << 1 << 4 << 0 << QStringList() << false;
    QTest::newRow("cut: no closing bracket")
        << "[0001020304050607" << 2 << 4 << 0 << QStringList() << false;
    QTest::newRow("cut inside a byte, learning the size")
        << "[000102030]" << 2 << 0 << 0 << QStringList() << false;
    QTest::newRow("error answer") << "[0110]" << 1 << 0 << 0 << QStringList() << false;
    QTest::newRow("no tag") << "[]" << 1 << 4 << 0 << QStringList() << false;
    QTest::newRow("noise in the group") << "[0001z20304]" << 1 << 4 << 0 << QStringList() << false;
    QTest::newRow("nothing came") << "" << 1 << 4 << 0 << QStringList() << false;
}

// Only an answer holding exactly the blocks asked is taken: a cut or odd one never passes for
// memory.
void TestDecoders::blocksExactly() {
    QFETCH(QString, reply);
    QFETCH(int, count);
    QFETCH(int, blockSize);
    QFETCH(int, option);
    QFETCH(QStringList, blocks);
    QFETCH(bool, read);
    const std::optional<QList<BlockData>> decoded =
        DecodeBlocksExactly(reply, count, blockSize, option);
    QCOMPARE(decoded.has_value(), read);
    if (!decoded)
        return;
    QStringList shown;
    for (const BlockData& block : *decoded) {
        QCOMPARE(block.security < 0, option == 0);
        shown << block.data + (option != 0 ? " " + UpperHexByte(block.security) : QString());
    }
    QCOMPARE(shown, blocks);
}

void TestDecoders::requestRefused_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("refused");
    QTest::newRow("no answer") << "[]" << true;
    QTest::newRow("not supported") << "[0101]" << true;
    QTest::newRow("not recognised") << "[0102]" << true;
    QTest::newRow("option not supported") << "[0103]" << true;
    // Errors of the blocks asked: the blocks are read one by one, which names the one at fault.
    QTest::newRow("block not available") << "[0110]" << false;
    QTest::newRow("unknown error") << "[010F]" << false;
    QTest::newRow("answered") << "[0001020304]" << false;
    QTest::newRow("several tags") << "[z]" << false;
    QTest::newRow("not tag data") << "ERR" << false;
}

void TestDecoders::requestRefused() {
    QFETCH(QString, reply);
    QFETCH(bool, refused);
    QCOMPARE(RefusesRequest(reply), refused);
}

void TestDecoders::chunks_data() {
    QTest::addColumn<int>("bytesPerBlock");
    QTest::addColumn<int>("perChunk");
    QTest::newRow("security status bytes") << 1 << 256;
    QTest::newRow("4-byte blocks") << 4 << 128;
    QTest::newRow("4-byte blocks and status") << 5 << 102;
    QTest::newRow("8-byte blocks") << 8 << 64;
    QTest::newRow("32-byte blocks and status") << 33 << 15;
}

// A chunk's reply stays well inside one read of 2048 characters, and its requests cover the
// span once, in order.
void TestDecoders::chunks() {
    QFETCH(int, bytesPerBlock);
    QFETCH(int, perChunk);
    QCOMPARE(BlocksPerChunk(bytesPerBlock), perChunk);
    QVERIFY(4 + 2 * perChunk * bytesPerBlock <= 1100);
    const QList<BlockSpan> chunks = ChunksOf({3, 253}, perChunk);
    int next = 3;
    for (const BlockSpan& chunk : chunks) {
        QCOMPARE(chunk.first, next);
        QVERIFY(chunk.count >= 1 && chunk.count <= perChunk);
        next = chunk.End();
    }
    QCOMPARE(next, 256);
    QCOMPARE(chunks.size(), (253 + perChunk - 1) / perChunk);
}

QTEST_GUILESS_MAIN(TestDecoders)
#include "test_decoders.moc"
