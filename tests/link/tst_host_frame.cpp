#include "link/host_frame.h"

#include <QTest>

class HostFrameTest : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void payloadTakesLowBitsOfEachCharacter();
};

void HostFrameTest::frames_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("identification") << QByteArray("FF") << QByteArray("0108000304FF0000");
    QTest::newRow("AGC off") << QByteArray("F000") << QByteArray("0109000304F0000000");
    QTest::newRow("disable") << QByteArray("03FF") << QByteArray("010900030403FF0000");
    QTest::newRow("empty") << QByteArray() << QByteArray("01070003040000");
    QTest::newRow("odd payload") << QByteArray("123") << QByteArray("01080003041230000");
    // 2047 characters: 14 + 2047 = 2061 characters stand for 1030 = 0x406 bytes.
    QTest::newRow("longest payload") << QByteArray(2047, 'A')
                                     << "0106040304" + QByteArray(2047, 'A') + "0000";
    // The length's low byte passes 0xFF: high digit 1.
    QTest::newRow("length 0x100") << QByteArray(498, '0')
                                  << "0100010304" + QByteArray(498, '0') + "0000";
}

void HostFrameTest::frames() {
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    QCOMPARE(BuildHostFrame(payload), frame);
}

void HostFrameTest::payloadTakesLowBitsOfEachCharacter() {
    QCOMPARE(PayloadBytes(QStringLiteral("F0ff")), QByteArray("F0ff"));
    QCOMPARE(PayloadBytes(QString(QChar(0x0141))), QByteArray("\x41"));
}

QTEST_APPLESS_MAIN(HostFrameTest)
#include "tst_host_frame.moc"
