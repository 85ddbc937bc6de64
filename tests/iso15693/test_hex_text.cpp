#include "iso15693/hex_text.h"

#include <QTest>

class TestHexText : public QObject {
    Q_OBJECT

private slots:
    void readHexToken_data();
    void readHexToken();
    void reverseHexBytes_data();
    void reverseHexBytes();
    void reverseTwiceGivesEvenTextBack();
    void parseHexNumber_data();
    void parseHexNumber();
    void upperHexByte();
};

void TestHexText::readHexToken_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<QString>("token");
    QTest::addColumn<qsizetype>("end");
    QTest::addColumn<int>("result");

    QTest::newRow("stops at comma") << "0807,1A" << qsizetype(0) << "0807" << qsizetype(4) << 0;
    QTest::newRow("stops at bracket") << "[AB]" << qsizetype(1) << "AB" << qsizetype(3) << 0;
    QTest::newRow("runs to the end") << "[ab09" << qsizetype(1) << "ab09" << qsizetype(5) << 0;
    QTest::newRow("stops at space") << "AB CD" << qsizetype(0) << "AB" << qsizetype(2) << 1;
    QTest::newRow("stops at z") << "z,1A" << qsizetype(0) << "" << qsizetype(0) << 1;
    QTest::newRow("empty before comma") << ",1A" << qsizetype(0) << "" << qsizetype(0) << 0;
    QTest::newRow("empty text") << "" << qsizetype(0) << "" << qsizetype(0) << 0;
    QTest::newRow("start at the end") << "[" << qsizetype(1) << "" << qsizetype(1) << 0;
    QTest::newRow("start past the end") << "AB" << qsizetype(7) << "" << qsizetype(7) << 0;
    QTest::newRow("G is no digit") << "0FG" << qsizetype(0) << "0F" << qsizetype(2) << 1;
}

void TestHexText::readHexToken() {
    QFETCH(QString, text);
    QFETCH(qsizetype, start);
    QFETCH(QString, token);
    QFETCH(qsizetype, end);
    QFETCH(int, result);

    qsizetype pos = start;
    QString out = QStringLiteral("left over");
    QCOMPARE(ReadHexToken(text, pos, out), result);
    QCOMPARE(out, token);
    QCOMPARE(pos, end);
}

void TestHexText::reverseHexBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reversed");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one byte") << "0A"
                              << "0A";
    QTest::newRow("three bytes") << "0A1B2C"
                                 << "2C1B0A";
    QTest::newRow("uid") << "E007000012345678"
                         << "78563412000007E0";
    QTest::newRow("case kept") << "e0a1"
                               << "a1e0";
    QTest::newRow("odd: lone last first") << "ABC"
                                          << "CAB";
    QTest::newRow("one character") << "A"
                                   << "A";
    QTest::newRow("odd five") << "abcde"
                              << "ecdab";
}

void TestHexText::reverseHexBytes() {
    QFETCH(QString, text);
    QFETCH(QString, reversed);
    QCOMPARE(ReverseHexBytes(text), reversed);
}

void TestHexText::reverseTwiceGivesEvenTextBack() {
    const QString text = QStringLiteral("000102030405060708090A0B0C0D0E0F");
    QVERIFY(ReverseHexBytes(text) != text);
    QCOMPARE(ReverseHexBytes(ReverseHexBytes(text)), text);
}

void TestHexText::parseHexNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: no number

    QTest::newRow("empty") << "" << -1;
    QTest::newRow("one digit") << "5" << 5;
    QTest::newRow("upper") << "0A" << 10;
    QTest::newRow("lower") << "ff" << 255;
    QTest::newRow("bad first") << "G1" << -1;
    QTest::newRow("bad last") << "1G" << -1;
    QTest::newRow("leading space") << " 1" << -1;
    QTest::newRow("capped") << "FFFFFFFFFFFF" << kHexNumberCap;
}

void TestHexText::parseHexNumber() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(ParseHexNumber(text).value_or(-1), value);
}

void TestHexText::upperHexByte() {
    QCOMPARE(UpperHexByte(0), QStringLiteral("00"));
    QCOMPARE(UpperHexByte(0x0a), QStringLiteral("0A"));
    QCOMPARE(UpperHexByte(0xe0), QStringLiteral("E0"));
}

QTEST_GUILESS_MAIN(TestHexText)
#include "test_hex_text.moc"
