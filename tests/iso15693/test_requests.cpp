#include "iso15693/iso15693_request.h"
#include "iso15693/request_composition.h"
#include "iso15693/setup_commands.h"

#include <QTest>

Q_DECLARE_METATYPE(Iso15693Request)

namespace {

// Settings as the page leaves them for a command: inventory flag exactly for Inventory.
Iso15693Request Settings(int command) {
    Iso15693Request settings;
    settings.inventory = command == kInventory ? 1 : 0;
    return settings;
}

Iso15693Request Addressed(int command, const QString& uid) {
    Iso15693Request settings = Settings(command);
    settings.addressOrOneSlot = 1;
    settings.uid = uid;
    return settings;
}

const QString kUidLsbFirst = QStringLiteral("78563412000007E0");

} // namespace

class TestRequests : public QObject {
    Q_OBJECT

private slots:
    void compose_data();
    void compose();
    void writeMultipleBlocks_data();
    void writeMultipleBlocks();
    void requestsNeedIso15693SetUp();
    void setUpCommands_data();
    void setUpCommands();
};

void TestRequests::compose_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<Iso15693Request>("settings");
    QTest::addColumn<QString>("request"); // empty when refused
    QTest::addColumn<QStringList>("messages");

    Iso15693Request s = Settings(kInventory);
    QTest::newRow("inventory") << int(kInventory) << s << "14040100" << QStringList();
    s.addressOrOneSlot = 1;
    QTest::newRow("inventory one slot") << int(kInventory) << s << "14240100" << QStringList();
    s = Settings(kInventory);
    s.selectOrAfi = 1;
    s.afi = "07";
    QTest::newRow("inventory with AFI") << int(kInventory) << s << "1414010700" << QStringList();
    s.afi.clear();
    QTest::newRow("inventory with empty AFI")
        << int(kInventory) << s << "" << QStringList{"Empty AFI", "Short AFI", "Send aborted"};
    s = Settings(kInventory);
    s.highDataRate = 1;
    QTest::newRow("inventory high rate") << int(kInventory) << s << "14060100" << QStringList();
    s = Settings(kInventory);
    s.afi = "07"; // no AFI flag: the entry is left out unchecked
    s.uid = "zz";
    QTest::newRow("inventory ignores other entries")
        << int(kInventory) << s << "14040100" << QStringList();

    s = Addressed(kReadSingleBlock, kUidLsbFirst);
    s.highDataRate = 1;
    s.firstBlock = "05";
    QTest::newRow("read single block addressed")
        << int(kReadSingleBlock) << s << "18222078563412000007E005" << QStringList();
    s = Addressed(kReadSingleBlock, "");
    s.firstBlock = "05";
    QTest::newRow("addressed with empty uid")
        << int(kReadSingleBlock) << s << "" << QStringList{"Empty UID", "Send aborted"};
    s = Settings(kReadSingleBlock);
    s.firstBlock = "1";
    QTest::newRow("first block of one character")
        << int(kReadSingleBlock) << s << ""
        << QStringList{"Short First Block Number",
                       "Enter even number of characters in First Block Number", "Send aborted"};
    s = Settings(kLockAfi);
    s.uid = kUidLsbFirst; // not addressed: no UID in the request
    QTest::newRow("lock afi") << int(kLockAfi) << s << "180028" << QStringList();
    s = Settings(kWriteAfi);
    s.afi = "0a";
    QTest::newRow("write afi lower case") << int(kWriteAfi) << s << "1800270a" << QStringList();
    s = Addressed(kStayQuiet, "3412");
    QTest::newRow("short uid accepted") << int(kStayQuiet) << s << "1820023412" << QStringList();

    // The code and fields of every other row of the table.
    s = Settings(kWriteSingleBlock);
    s.firstBlock = "05";
    s.data = "44332211";
    QTest::newRow("write single block")
        << int(kWriteSingleBlock) << s << "1800210544332211" << QStringList();
    s = Settings(kLockBlock);
    s.firstBlock = "0f";
    QTest::newRow("lock block") << int(kLockBlock) << s << "1800220f" << QStringList();
    s = Settings(kReadMultipleBlocks);
    s.firstBlock = "05";
    s.blockCount = "03";
    QTest::newRow("read multiple")
        << int(kReadMultipleBlocks) << s << "1800230503" << QStringList();
    s = Addressed(kSelect, kUidLsbFirst);
    QTest::newRow("select") << int(kSelect) << s << "18202578563412000007E0" << QStringList();
    s = Settings(kResetToReady);
    QTest::newRow("reset to ready") << int(kResetToReady) << s << "180026" << QStringList();
    s = Settings(kWriteDsfid);
    s.dsfid = "E1";
    QTest::newRow("write dsfid") << int(kWriteDsfid) << s << "180029E1" << QStringList();
    s = Settings(kLockDsfid);
    QTest::newRow("lock dsfid") << int(kLockDsfid) << s << "18002A" << QStringList();
    s = Settings(kGetSystemInfo);
    s.option = 1;
    QTest::newRow("system info with option")
        << int(kGetSystemInfo) << s << "18402B" << QStringList();
    s = Settings(kGetMultipleBlockSecurityStatus);
    s.firstBlock = "00";
    s.blockCount = "3F";
    QTest::newRow("security status")
        << int(kGetMultipleBlockSecurityStatus) << s << "18002C003F" << QStringList();

    // Flags combine freely; Select and Address together are the tag's to judge.
    s = Addressed(kGetSystemInfo, kUidLsbFirst);
    s.selectOrAfi = s.option = s.highDataRate = s.doubleSubCarrier = 1;
    QTest::newRow("every request flag")
        << int(kGetSystemInfo) << s << "18732B78563412000007E0" << QStringList();
    s = Settings(kInventory);
    s.addressOrOneSlot = s.selectOrAfi = s.option = s.highDataRate = s.doubleSubCarrier = 1;
    s.afi = "E0";
    QTest::newRow("every inventory flag") << int(kInventory) << s << "147701E000" << QStringList();

    // Each field is checked even after an earlier one failed.
    s = Addressed(kWriteSingleBlock, "");
    s.firstBlock = "1G";
    s.data = "0102";
    QTest::newRow("every field reported")
        << int(kWriteSingleBlock) << s << ""
        << QStringList{"Empty UID", "Invalid characters in First Block Number",
                       "Enter even number of characters in First Block Number", "Short Data",
                       "Send aborted"};
    s = Addressed(kWriteSingleBlock, QString(2040, QLatin1Char('A')));
    s.firstBlock = "00";
    s.data = "01020304";
    QTest::newRow("request past capacity")
        << int(kWriteSingleBlock) << s << ""
        << QStringList{"Command too long (Data)", "Send aborted"};

    QTest::newRow("index below the table")
        << -1 << Settings(0) << "" << QStringList{"Send aborted"};
    QTest::newRow("index past the table")
        << int(kIso15693CommandCount) << Settings(0) << "" << QStringList{"Send aborted"};
}

void TestRequests::compose() {
    QFETCH(int, command);
    QFETCH(Iso15693Request, settings);
    QFETCH(QString, request);
    QFETCH(QStringList, messages);

    const ComposedIso15693Request composed = ComposeIso15693Request(command, settings);
    QCOMPARE(composed.requests, request.isEmpty() ? QStringList() : QStringList{request});
    QCOMPARE(composed.messages, messages);
}

void TestRequests::writeMultipleBlocks_data() {
    QTest::addColumn<Iso15693Request>("settings");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("messages");

    // The page reverses the whole Data entry before the builder sees it.
    Iso15693Request s = Settings(kWriteMultipleBlocks);
    s.firstBlock = "10";
    s.blockCount = "01";
    s.data = "0807060504030201"; // entry 0102030405060708
    QTest::newRow("two blocks") << s << QStringList{"1800211004030201", "1800211108070605"}
                                << QStringList();
    s.data = "060504030201"; // 12 characters for two blocks
    QTest::newRow("data short for the count")
        << s << QStringList() << QStringList{"Short Data", "Send aborted"};
    s.blockCount.clear();
    s.data = "D4C3B2A1";
    QTest::newRow("empty count writes one block")
        << s << QStringList{"18002110D4C3B2A1"} << QStringList();
    s.blockCount = "G";
    QTest::newRow("count that is no number writes one block")
        << s << QStringList{"18002110D4C3B2A1"} << QStringList();

    s = Addressed(kWriteMultipleBlocks, kUidLsbFirst);
    s.option = 1;
    s.firstBlock = "00";
    s.blockCount = "02";
    s.data = "333333332222222211111111";
    QTest::newRow("addressed with option")
        << s
        << QStringList{"18602178563412000007E00011111111", "18602178563412000007E00122222222",
                       "18602178563412000007E00233333333"}
        << QStringList();
    s.uid.clear();
    s.data = "3333";
    QTest::newRow("data and uid both reported")
        << s << QStringList() << QStringList{"Short Data", "Empty UID", "Send aborted"};

    s = Settings(kWriteMultipleBlocks);
    s.blockCount = "01";
    s.data = "2222222211111111";
    s.firstBlock = "5";
    QTest::newRow("first block of one digit")
        << s << QStringList()
        << QStringList{"Short First Block Number",
                       "Enter even number of characters in First Block Number", "Send aborted"};
    s.firstBlock = "FE";
    QTest::newRow("up to block FF")
        << s << QStringList{"180021FE11111111", "180021FF22222222"} << QStringList();
    s.firstBlock = "FF";
    QTest::newRow("past block FF")
        << s << QStringList() << QStringList{"Block numbers past FF", "Send aborted"};
    s.firstBlock.clear();
    QTest::newRow("empty first block")
        << s << QStringList()
        << QStringList{"Empty First Block Number", "Short First Block Number", "Send aborted"};
    s.firstBlock = "1G";
    QTest::newRow("first block that is no number")
        << s << QStringList()
        << QStringList{"Invalid characters in First Block Number",
                       "Enter even number of characters in First Block Number", "Send aborted"};
    s.firstBlock = "1";
    s.data = "2222";
    QTest::newRow("first block reported after data")
        << s << QStringList()
        << QStringList{"Short Data", "Short First Block Number",
                       "Enter even number of characters in First Block Number", "Send aborted"};
}

void TestRequests::writeMultipleBlocks() {
    QFETCH(Iso15693Request, settings);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, messages);

    const ComposedIso15693Request composed = ComposeIso15693Request(kWriteMultipleBlocks, settings);
    QCOMPARE(composed.requests, requests);
    QCOMPARE(composed.messages, messages);
}

void TestRequests::requestsNeedIso15693SetUp() {
    QCOMPARE(g_protocolNotSet, 1);
    QCOMPARE(g_iso15693CodingMode, -1);
    QVERIFY(!Iso15693RequestAllowed());
    // Another protocol's set-up clears the flag but leaves the coding mode unset.
    g_protocolNotSet = 0;
    QVERIFY(!Iso15693RequestAllowed());
    g_iso15693CodingMode = 1;
    QVERIFY(Iso15693RequestAllowed());
    g_protocolNotSet = 1;
    QVERIFY(!Iso15693RequestAllowed());
    g_iso15693CodingMode = -1;
}

void TestRequests::setUpCommands_data() {
    QTest::addColumn<int>("codingMode");
    QTest::addColumn<int>("highDataRate");
    QTest::addColumn<int>("doubleSubCarrier");
    QTest::addColumn<int>("halfPower");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("registers");

    QTest::newRow("1/4") << 0 << 0 << 0 << 0 << "0CFF"
                         << "1000210100";
    QTest::newRow("1/256") << 1 << 0 << 0 << 0 << "0CFF"
                           << "1000210101";
    QTest::newRow("1/4 high") << 0 << 1 << 0 << 0 << "0CFF"
                              << "1000210102";
    QTest::newRow("1/256 high") << 1 << 1 << 0 << 0 << "0CFF"
                                << "1000210103";
    QTest::newRow("1/4 double") << 0 << 0 << 1 << 0 << "0CFF"
                                << "1000210104";
    QTest::newRow("1/256 double") << 1 << 0 << 1 << 0 << "0CFF"
                                  << "1000210105";
    QTest::newRow("1/4 high double") << 0 << 1 << 1 << 0 << "0CFF"
                                     << "1000210106";
    QTest::newRow("1/256 high double") << 1 << 1 << 1 << 0 << "0CFF"
                                       << "1000210107";
    QTest::newRow("half power") << 0 << 1 << 0 << 1 << "0C00"
                                << "1000310102";
    QTest::newRow("half power 1/256 double") << 1 << 0 << 1 << 1 << "0C00"
                                             << "1000310105";
}

void TestRequests::setUpCommands() {
    QFETCH(int, codingMode);
    QFETCH(int, highDataRate);
    QFETCH(int, doubleSubCarrier);
    QFETCH(int, halfPower);
    QFETCH(QString, power);
    QFETCH(QString, registers);

    QCOMPARE(Iso15693PowerCommand(halfPower), power);
    QCOMPARE(Iso15693RegisterWrite(halfPower,
                                   IsoControlValue(codingMode, highDataRate, doubleSubCarrier)),
             registers);
}

QTEST_GUILESS_MAIN(TestRequests)
#include "test_requests.moc"
