#include "board_logic.h"

#include <QTest>

using sim::BoardLogic;

Q_DECLARE_METATYPE(BoardScenario)

namespace {

// Tag 1 answers in slot 8, tag 2 in slot 1.
const QByteArray kUid1 = "78563412000007E0"; // E007000012345678 as it travels
const QByteArray kUid2 = "C134AB12000104E0"; // E004010012AB34C1

BoardScenario FieldOfTwo() {
    BoardScenario scenario;
    auto tag1 = BoardScenario::MakeTag(0xE007000012345678ULL, 4, 8);
    tag1.memory.replace(0, 8, QByteArray::fromHex("0102030405060708"));
    tag1.locked[3] = true;
    auto tag2 = BoardScenario::MakeTag(0xE004010012AB34C1ULL, 4, 28);
    tag2.afi = 0x07;
    tag2.dsfid = 0x10;
    tag2.signal = 0x3F;
    scenario.iso15693 = {tag1, tag2};
    scenario.iso14443a = {{QByteArray::fromHex("04A1B2C3")},
                          {QByteArray::fromHex("04112233445566")}};
    scenario.iso14443b = {{QByteArray::fromHex("11223344"), QByteArray::fromHex("00000000"),
                           QByteArray::fromHex("718171")}};
    return scenario;
}

QByteArray Slots(std::initializer_list<std::pair<int, QByteArray>> filled, int count = 16) {
    QByteArrayList groups(count, "[]");
    for (const auto& [slot, group] : filled) {
        groups[slot] = group;
    }
    return groups.join();
}

// Runs "payload=reply" steps ("-" for no reply) and reports the first step that differs.
void RunSteps(BoardLogic& logic, const QByteArrayList& steps) {
    for (const QByteArray& step : steps) {
        const qsizetype split = step.indexOf('=');
        const QByteArray payload = step.left(split);
        const QByteArray expected = step.mid(split + 1);
        const auto reply = logic.Handle(payload);
        const QByteArray actual = reply ? *reply : QByteArray("-");
        if (actual != expected) {
            QFAIL(qPrintable(QStringLiteral("%1: got %2, expected %3")
                                 .arg(QString::fromLatin1(payload), QString::fromLatin1(actual),
                                      QString::fromLatin1(expected))));
        }
    }
}

} // namespace

class TestBoardLogic : public QObject {
    Q_OBJECT

private slots:
    void boardCommands_data();
    void boardCommands();
    void registerWrite();
    void iso15693_data();
    void iso15693();
    void systemInformationByInfoFlags_data();
    void systemInformationByInfoFlags();
    void writesStayInTagMemory();
    void fieldChanges();
    void iso14443_data();
    void iso14443();
};

void TestBoardLogic::boardCommands_data() {
    QTest::addColumn<QByteArrayList>("steps");
    QTest::newRow("switches acknowledge")
        << QByteArrayList{"0300=OK", "03FF=OK", "F0FF=OK", "F000=OK", "F1FF=OK", "F100=OK"};
    QTest::newRow("set-ups are not answered")
        << QByteArrayList{"0CFF=-", "0C00=-", "0AFF=-", "0BFF=-"};
    QTest::newRow("unknown or malformed") << QByteArrayList{
        "=ERR",    "99=ERR",       "0312=ERR",   "F0=ERR",   "0C12=ERR", "0A00=ERR",
        "10=ERR",  "10002101=ERR", "1020FF=ERR", "A002=ERR", "B005=ERR", "FF00=ERR",
        "123=ERR", "1G=ERR",       "14=ERR",     "1406=ERR"};
}

void TestBoardLogic::boardCommands() {
    QFETCH(QByteArrayList, steps);
    BoardLogic logic(FieldOfTwo());
    RunSteps(logic, steps);
}

void TestBoardLogic::registerWrite() {
    BoardLogic logic(FieldOfTwo());
    QVERIFY(logic.Handle("FF")->contains("TRF79"));
    QCOMPARE(*logic.Handle("1000310107"), QByteArray("OK"));
    QCOMPARE(logic.Register(BoardLogic::kChipStatusControl), 0x31);
    QCOMPARE(logic.Register(BoardLogic::kIsoControl), 0x07);
    logic.PowerUp();
    QCOMPARE(logic.Register(BoardLogic::kChipStatusControl), 0x01);
    QCOMPARE(logic.Register(BoardLogic::kIsoControl), 0x02);
}

void TestBoardLogic::iso15693_data() {
    QTest::addColumn<QByteArrayList>("steps");

    const QByteArray bothTags = Slots({{1, '[' + kUid2 + ",3F]"}, {8, '[' + kUid1 + ",1A]"}});
    const QByteArray tag2Only = Slots({{1, '[' + kUid2 + ",3F]"}});
    const QByteArray noTag = Slots({});
    const QByteArray read1 = "182220" + kUid1; // addressed Read Single Block of tag 1
    const QByteArray read2 = "182220" + kUid2;

    QTest::newRow("inventory, 16 slots") << QByteArrayList{"0CFF=-", "14060100=" + bothTags};
    QTest::newRow("inventory, one slot, collision") << QByteArrayList{"0CFF=-", "14260100=[z,3F]"};
    QTest::newRow("inventory with AFI")
        << QByteArrayList{"0CFF=-", "1416010700=" + tag2Only, "1416010000=" + bothTags,
                          "1416010100=" + noTag, "1416011000=" + noTag};
    QTest::newRow("inventory with a mask")
        << QByteArrayList{"0CFF=-", "1406010408=" + Slots({{7, '[' + kUid1 + ",1A]"}}),
                          "1426010408=[" + kUid1 + ",1A]"};
    QTest::newRow("no tags before ISO 15693 set-up") << QByteArrayList{
        "14060100=" + noTag, "18022000=[]", "0AFF=-", "1000210109=OK", "14060100=" + noTag};
    QTest::newRow("no tags while disabled")
        << QByteArrayList{"0CFF=-",        "03FF=OK", "14060100=" + noTag,
                          read1 + "00=[]", "0300=OK", "14060100=" + bothTags};

    QTest::newRow("stay quiet") << QByteArrayList{"0CFF=-",
                                                  "182202" + kUid1 + "=[]",
                                                  "14060100=" + tag2Only,
                                                  "18022000=[0000000000]",
                                                  read1 + "00=[0001020304]",
                                                  "182226" + kUid1 + "=[00]",
                                                  "14060100=" + bothTags};
    QTest::newRow("stay quiet needs the address")
        << QByteArrayList{"0CFF=-", "180202=[]", "14060100=" + bothTags};
    QTest::newRow("select mode") << QByteArrayList{"0CFF=-",
                                                   "18122000=[]",
                                                   "182225" + kUid1 + "=[00]",
                                                   "18122000=[0001020304]",
                                                   "182225" + kUid2 + "=[00]",
                                                   "18122000=[0000000000]",
                                                   "181226=[00]",
                                                   "18122000=[]"};
    QTest::newRow("select and address together")
        << QByteArrayList{"0CFF=-", "183220" + kUid1 + "00=[]", "182225" + kUid1 + "=[00]",
                          "183220" + kUid1 + "00=[0001020304]"};
    QTest::newRow("non-addressed: one answer, several") << QByteArrayList{
        "0CFF=-", "18022000=[z]", "182202" + kUid2 + "=[]", "18022001=[0005060708]", "180226=[00]"};
    QTest::newRow("quiet tag stays silent to reset, answers addressed")
        << QByteArrayList{"0CFF=-", "182202" + kUid1 + "=[]", "182202" + kUid2 + "=[]", "180226=[]",
                          read2 + "00=[0000000000]"};

    QTest::newRow("write, read back, read multiple")
        << QByteArrayList{"0CFF=-", "182221" + kUid2 + "05AABBCCDD=[00]", read2 + "05=[00AABBCCDD]",
                          "182223" + kUid1 + "0001=[000102030405060708]"};
    QTest::newRow("option flag: security status before each block")
        << QByteArrayList{"0CFF=-", "186220" + kUid1 + "03=[000100000000]",
                          "186223" + kUid1 + "0201=[0000000000000100000000]"};
    QTest::newRow("block locks") << QByteArrayList{"0CFF=-",
                                                   "182221" + kUid1 + "0311111111=[0112]",
                                                   "182222" + kUid1 + "03=[0111]",
                                                   "182222" + kUid1 + "00=[00]",
                                                   "182221" + kUid1 + "0011111111=[0112]",
                                                   read1 + "00=[0001020304]",
                                                   "18222C" + kUid1 + "0004=[000100000100]"};
    QTest::newRow("blocks not available") << QByteArrayList{"0CFF=-",
                                                            read1 + "08=[0110]",
                                                            "182223" + kUid1 + "0701=[0110]",
                                                            "182221" + kUid1 + "0811111111=[0110]",
                                                            "182222" + kUid1 + "FF=[0110]",
                                                            "18222C" + kUid1 + "0008=[0110]"};
    QTest::newRow("requests not recognised or not supported")
        << QByteArrayList{"0CFF=-",
                          read1 + "=[0102]",
                          read1 + "0000=[0102]",
                          "182221" + kUid1 + "00AABB=[0102]",
                          "182224" + kUid1 + "000011=[0101]",
                          "1822A0" + kUid1 + "=[0101]",
                          "18222B" + kUid1 + "00=[0102]"};
    QTest::newRow("unknown or cut UID") << QByteArrayList{"0CFF=-",
                                                          "1822200102030405060708"
                                                          "00=[]",
                                                          "18222078563412=[]"};
    QTest::newRow("AFI write and lock")
        << QByteArrayList{"0CFF=-",
                          "182227" + kUid1 + "35=[00]",
                          "182228" + kUid1 + "=[00]",
                          "182227" + kUid1 + "36=[0112]",
                          "182228" + kUid1 + "=[0112]",
                          "1416013000=" + Slots({{8, '[' + kUid1 + ",1A]"}})};
    QTest::newRow("DSFID write and lock")
        << QByteArrayList{"0CFF=-",
                          "182229" + kUid2 + "44=[00]",
                          "18222A" + kUid2 + "=[00]",
                          "182229" + kUid2 + "45=[0112]",
                          "18222A" + kUid2 + "=[0112]",
                          "18222B" + kUid2 + "=[000F" + kUid2 + "44071B0301]"};
    QTest::newRow("system information")
        << QByteArrayList{"0CFF=-", "18222B" + kUid1 + "=[000F" + kUid1 + "0000070301]"};
}

void TestBoardLogic::systemInformationByInfoFlags_data() {
    QTest::addColumn<int>("infoFlags");
    QTest::addColumn<QByteArray>("fields"); // after the UID
    // Tag 2: DSFID 10, AFI 07, 28 blocks of 4 bytes, IC reference 01.
    QTest::newRow("none") << 0x00 << QByteArray();
    QTest::newRow("DSFID") << 0x01 << QByteArray("10");
    QTest::newRow("all but DSFID") << 0x0E << QByteArray("071B0301");
    QTest::newRow("all but the memory size") << 0x0B << QByteArray("100701");
}

void TestBoardLogic::systemInformationByInfoFlags() {
    QFETCH(int, infoFlags);
    QFETCH(QByteArray, fields);
    BoardScenario scenario = FieldOfTwo();
    scenario.iso15693[1].infoFlags = quint8(infoFlags);
    BoardLogic logic(scenario);
    const QByteArray flagsByte = QByteArray::number(infoFlags, 16).rightJustified(2, '0').toUpper();
    RunSteps(logic, {"0CFF=-", "18222B" + kUid2 + "=[00" + flagsByte + kUid2 + fields + "]"});
}

void TestBoardLogic::iso15693() {
    QFETCH(QByteArrayList, steps);
    BoardLogic logic(FieldOfTwo());
    RunSteps(logic, steps);
}

void TestBoardLogic::writesStayInTagMemory() {
    BoardLogic logic(FieldOfTwo());
    RunSteps(logic, {"0CFF=-", "182221" + kUid1 + "0100FF7F80=[00]", "182222" + kUid1 + "01=[00]"});
    const auto& tag = logic.Tags15693().Tags()[0];
    QCOMPARE(tag.Block(1), QByteArray::fromHex("00FF7F80"));
    QVERIFY(tag.locked[1]);
    // Power comes and goes; the tag keeps its memory and leaves quiet state.
    RunSteps(logic, {"182202" + kUid1 + "=[]"});
    QCOMPARE(logic.Tags15693().State(0), sim::Iso15693Field::TagState::Quiet);
    logic.PowerUp();
    QCOMPARE(logic.Tags15693().State(0), sim::Iso15693Field::TagState::Ready);
    RunSteps(logic, {"0CFF=-", "182220" + kUid1 + "01=[0000FF7F80]"});
}

// Tags enter and leave while the board runs; one that stays keeps what was written and its state.
void TestBoardLogic::fieldChanges() {
    BoardLogic logic(FieldOfTwo());
    RunSteps(logic, {"0CFF=-", "182221" + kUid2 + "0011223344=[00]", "182202" + kUid2 + "=[]"});
    BoardScenario changed;
    auto entering = BoardScenario::MakeTag(0xE0160200C0FFEE0DULL);
    entering.signal = 0x12;
    changed.iso15693 = {entering, FieldOfTwo().iso15693[1]};
    changed.iso14443b = FieldOfTwo().iso14443b;
    logic.ChangeField(changed);
    QCOMPARE(int(logic.Tags15693().Tags().size()), 2);
    QCOMPARE(logic.Tags15693().Tags()[1].Block(0), QByteArray::fromHex("11223344"));
    QCOMPARE(logic.Tags15693().State(1), sim::Iso15693Field::TagState::Quiet);
    // Tag 1 (slot 8) has left, tag 2 stays quiet, the new tag answers in slot 13; the ISO 14443A
    // cards have left.
    RunSteps(logic, {"14060100=" + Slots({{13, "[0DEEFFC0000216E0,12]"}}), "0AFF=-",
                     "1000210109=OK", "A001=[]"});
}

void TestBoardLogic::iso14443_data() {
    QTest::addColumn<BoardScenario>("scenario");
    QTest::addColumn<QByteArrayList>("steps");

    const BoardScenario field = FieldOfTwo();
    BoardScenario tripleSize;
    tripleSize.iso14443a = {{QByteArray::fromHex("0102030405060708090A")}};
    const QByteArray bothA = "[04A1B2C3D4][041122BF3344556644]";
    const QByteArray atqb = "[501122334400000000718171]";

    QTest::newRow("A: single and double size UIDs")
        << field << QByteArrayList{"0AFF=-", "1000210109=OK", "A001=" + bothA};
    QTest::newRow("A: triple size UID")
        << tripleSize
        << QByteArrayList{"0AFF=-", "1000210109=OK", "A001=[010203880405068F0708090A0C]"};
    QTest::newRow("A: no answer before the set-up is complete")
        << field
        << QByteArrayList{"A001=[]", "0AFF=-", "A001=[]", "1000210109=OK", "A001=" + bothA};
    QTest::newRow("A: other protocols set up")
        << field << QByteArrayList{"0AFF=-", "1000210109=OK", "0CFF=-", "A001=[]",
                                   "0BFF=-", "100021010C=OK", "A001=[]"};
    QTest::newRow("A: disabled") << field
                                 << QByteArrayList{"0AFF=-",  "1000210109=OK", "03FF=OK",
                                                   "A001=[]", "0300=OK",       "A001=" + bothA};
    QTest::newRow("A: no cards") << BoardScenario()
                                 << QByteArrayList{"0AFF=-", "1000210109=OK", "A001=[]"};
    QTest::newRow("B: ATQB") << field
                             << QByteArrayList{"B004=[]", "0BFF=-", "B004=[]", "100021010C=OK",
                                               "B004=" + atqb};
    QTest::newRow("B: not in A mode")
        << field << QByteArrayList{"0AFF=-", "1000210109=OK", "B004=[]"};
    QTest::newRow("ISO 15693 tags silent in A mode")
        << field << QByteArrayList{"0AFF=-", "1000210109=OK", "14060100=" + Slots({})};
}

void TestBoardLogic::iso14443() {
    QFETCH(BoardScenario, scenario);
    QFETCH(QByteArrayList, steps);
    BoardLogic logic(scenario);
    RunSteps(logic, steps);
}

QTEST_GUILESS_MAIN(TestBoardLogic)
#include "tst_board_logic.moc"
