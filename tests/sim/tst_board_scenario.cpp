#include "board_scenario.h"

#include <QTest>

class TestBoardScenario : public QObject {
    Q_OBJECT

private slots:
    void demoScenario();
    void defaultsAndBlocks();
    void refused_data();
    void refused();
    void missingFile();
};

void TestBoardScenario::demoScenario() {
    QString error;
    const auto demo =
        BoardScenario::FromFile(QStringLiteral(TALVEN_SIM_SCENARIOS "/demo.json"), &error);
    QVERIFY2(demo, qPrintable(error));
    QVERIFY(demo->identification.contains(QLatin1String("TRF79")));
    QCOMPARE(demo->iso15693.size(), size_t(3));
    QSet<int> slotNumbers;
    for (const auto& tag : demo->iso15693) {
        slotNumbers.insert(int(tag.uid & 0x0F));
    }
    QCOMPARE(slotNumbers.size(), 3);
    QCOMPARE(demo->iso14443a.size(), size_t(2));
    QCOMPARE(demo->iso14443a[0].uid.size(), 4);
    QCOMPARE(demo->iso14443a[1].uid.size(), 7);
    QCOMPARE(demo->iso14443b.size(), size_t(1));

    const auto empty =
        BoardScenario::FromFile(QStringLiteral(TALVEN_SIM_SCENARIOS "/empty.json"), &error);
    QVERIFY2(empty, qPrintable(error));
    QVERIFY(empty->identification.contains(QLatin1String("TRF79")));
    QVERIFY(empty->iso15693.empty() && empty->iso14443a.empty() && empty->iso14443b.empty());
}

void TestBoardScenario::defaultsAndBlocks() {
    QString error;
    const auto scenario = BoardScenario::FromJson(R"({
        "iso15693": [ { "uid": "E007000012345678", "blockSize": 2, "blockCount": 4,
                        "blocks": ["0102", "a0b0"], "lockedBlocks": [3], "afi": "37" },
                      { "uid": "E007000012345679", "infoFlags": "0e",
                        "readMultipleBlocks": "ignores" } ],
        "iso14443b": [ { "pupi": "11223344" } ] })",
                                                  &error);
    QVERIFY2(scenario, qPrintable(error));
    QCOMPARE(scenario->identification, QString::fromLatin1(BoardScenario::kDefaultIdentification));
    const auto& tag = scenario->iso15693.at(0);
    QCOMPARE(tag.uid, 0xE007000012345678ULL);
    QCOMPARE(tag.memory, QByteArray::fromHex("0102A0B000000000"));
    QCOMPARE(tag.locked, (std::vector<bool>{false, false, false, true}));
    QCOMPARE(tag.afi, quint8(0x37));
    QCOMPARE(tag.dsfid, quint8(0));
    QVERIFY(!tag.afiLocked && !tag.dsfidLocked);
    QCOMPARE(tag.infoFlags, quint8(0x0F));
    QCOMPARE(scenario->iso15693.at(1).infoFlags, quint8(0x0E));
    QCOMPARE(tag.readMultiple, BoardScenario::ReadMultiple::Answers);
    QCOMPARE(scenario->iso15693.at(1).readMultiple, BoardScenario::ReadMultiple::Ignores);
    const auto& card = scenario->iso14443b.at(0);
    QCOMPARE(card.applicationData, QByteArray(4, '\0'));
    QCOMPARE(card.protocolInfo.size(), 3);
}

void TestBoardScenario::refused_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("not JSON") << QByteArray("{ \"iso15693\": [ }") << "not valid JSON";
    QTest::newRow("not an object") << QByteArray("[]") << "must be a JSON object";
    QTest::newRow("unknown key") << QByteArray(R"({"tags": []})") << "unknown key \"tags\"";
    QTest::newRow("tag key misspelt")
        << QByteArray(R"({"iso15693": [{"uid": "E007000012345678", "blocksize": 4}]})")
        << "iso15693[0]: unknown key \"blocksize\"";
    QTest::newRow("no UID") << QByteArray(R"({"iso15693": [{}]})") << "\"uid\" is missing";
    QTest::newRow("short UID") << QByteArray(R"({"iso15693": [{"uid": "E0070000"}]})")
                               << "\"uid\" must be 16 hexadecimal digits";
    QTest::newRow("block too long")
        << QByteArray(R"({"iso15693": [{"uid": "E007000012345678", "blocks": ["0102030405"]}]})")
        << "block 0 must be 8 hexadecimal digits";
    QTest::newRow("too many blocks")
        << QByteArray(R"({"iso15693": [{"uid": "E007000012345678", "blockCount": 1,
                                         "blocks": ["00000000", "00000000"]}]})")
        << "at most 1 texts";
    QTest::newRow("block size out of range")
        << QByteArray(R"({"iso15693": [{"uid": "E007000012345678", "blockSize": 33}]})")
        << "\"blockSize\" must be a whole number from 1 to 32";
    QTest::newRow("locked block outside")
        << QByteArray(R"({"iso15693": [{"uid": "E007000012345678", "lockedBlocks": [8]}]})")
        << "outside 0..7";
    QTest::newRow("AFI not hex") << QByteArray(R"({"iso15693": [{"uid": "E007000012345678",
                                                                 "afi": "G1"}]})")
                                 << "\"afi\" must be 2 hexadecimal digits";
    QTest::newRow("information flags past 0F")
        << QByteArray(R"({"iso15693": [{"uid": "E007000012345678", "infoFlags": "1F"}]})")
        << "iso15693[0]: \"infoFlags\" must be 00 to 0F";
    QTest::newRow("Read Multiple Blocks answer unknown")
        << QByteArray(R"({"iso15693": [{"uid": "E007000012345678", "readMultipleBlocks": "no"}]})")
        << "\"readMultipleBlocks\" must be \"answers\", \"refuses\" or \"ignores\"";
    QTest::newRow("lock flag not boolean")
        << QByteArray(R"({"iso15693": [{"uid": "E007000012345678", "afiLocked": 1}]})")
        << "\"afiLocked\" must be true or false";
    QTest::newRow("14443A UID of 5 bytes")
        << QByteArray(R"({"iso14443a": [{"uid": "0102030405"}]})")
        << "must be 8 or 14 or 20 hexadecimal digits";
    QTest::newRow("14443B without PUPI")
        << QByteArray(R"({"iso14443b": [{}]})") << "iso14443b[0]: \"pupi\" is missing";
    QTest::newRow("list expected")
        << QByteArray(R"({"iso14443a": {"uid": "04A1B2C3"}})") << "\"iso14443a\" must be a list";
}

void TestBoardScenario::refused() {
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString message;
    QVERIFY(!BoardScenario::FromJson(json, &message));
    QVERIFY2(message.contains(error), qPrintable(message));
}

void TestBoardScenario::missingFile() {
    QString message;
    QVERIFY(!BoardScenario::FromFile(QStringLiteral("/nonexistent/scenario.json"), &message));
    QVERIFY2(message.contains(QLatin1String("/nonexistent/scenario.json")), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestBoardScenario)
#include "tst_board_scenario.moc"
