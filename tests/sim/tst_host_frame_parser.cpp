#include "host_frame_parser.h"

#include <QTest>

using sim::HostFrameParser;

class TestHostFrameParser : public QObject {
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void firstByteTimeAndWireLength();
    void partialFrameDroppedWhenStale();
};

void TestHostFrameParser::frames_data() {
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("payloads");
    QTest::addColumn<int>("malformed");
    QTest::addColumn<int>("pauseMs"); // between two chunks

    const QByteArray largest = "0106040304" + QByteArray(2046, 'A') + "0000";
    const QByteArray tooLarge = "0107040304" + QByteArray(2048, 'A') + "0000";

    QTest::newRow("identification")
        << QByteArrayList{"0108000304FF0000"} << QStringList{"FF"} << 0 << 1;
    QTest::newRow("empty payload") << QByteArrayList{"01070003040000"} << QStringList{""} << 0 << 1;
    QTest::newRow("AGC off") << QByteArrayList{"0109000304F0000000"} << QStringList{"F000"} << 0
                             << 1;
    QTest::newRow("lower-case payload")
        << QByteArrayList{"01090003040a0b0000"} << QStringList{"0a0b"} << 0 << 1;
    QTest::newRow("largest payload")
        << QByteArrayList{largest} << QStringList{QString(2046, QLatin1Char('A'))} << 0 << 1;
    QTest::newRow("odd total length")
        << QByteArrayList{"01080003041230000"} << QStringList{} << 1 << 1;
    QTest::newRow("length says more")
        << QByteArrayList{"0109000304FF0000"} << QStringList{} << 1 << 1;
    QTest::newRow("length says less")
        << QByteArrayList{"0107000304FF0000"} << QStringList{} << 1 << 1;
    QTest::newRow("length not hex")
        << QByteArrayList{"01G8000304FF0000"} << QStringList{} << 1 << 1;
    QTest::newRow("payload not hex")
        << QByteArrayList{"0109000304FG000000"} << QStringList{} << 1 << 1;
    QTest::newRow("no 0000 trailer")
        << QByteArrayList{"0108000304FF1234"} << QStringList{} << 1 << 1;
    QTest::newRow("payload of 2048") << QByteArrayList{tooLarge} << QStringList{} << 1 << 1;
    QTest::newRow("two frames in one chunk") << QByteArrayList{"0108000304FF00000109000304F0000000"}
                                             << QStringList{"FF", "F000"} << 0 << 1;
    QTest::newRow("frame over two chunks")
        << QByteArrayList{"0108000304F", "F0000"} << QStringList{"FF"} << 0 << 1;
    QTest::newRow("garbage then a frame") << QByteArrayList{"xy[z]\r\n\x01\xff"
                                                            "0108000304FF0000"}
                                          << QStringList{"FF"} << 1 << 1;
    QTest::newRow("bad frame, then a good one")
        << QByteArrayList{"0109000304FF0000", "0108000304F10000"} << QStringList{"F1"} << 1 << 1;
    QTest::newRow("bad frame, a pause, a good one")
        << QByteArrayList{"01G8000304FF0000", "0108000304F10000"} << QStringList{"F1"} << 1 << 50;
    QTest::newRow("bad frame, a pause, a cut one")
        << QByteArrayList{"01G8000304FF0000", "0108000304FF"} << QStringList{} << 2 << 50;
    QTest::newRow("frame start inside garbage")
        << QByteArrayList{"01010108000304FF0000"} << QStringList{"FF"} << 1 << 1;
}

void TestHostFrameParser::frames() {
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, payloads);
    QFETCH(int, malformed);
    QFETCH(int, pauseMs);

    HostFrameParser parser;
    QStringList seen;
    qint64 now = 1'000'000;
    for (const QByteArray& chunk : chunks) {
        for (const auto& frame : parser.Feed(chunk, now)) {
            seen << QString::fromLatin1(frame.payload);
        }
        now += pauseMs * qint64(1'000'000);
    }
    // Whatever is still pending is dropped once it has gone stale.
    parser.Expire(now + HostFrameParser::kStaleNs);
    QCOMPARE(seen, payloads);
    QCOMPARE(parser.MalformedFrames(), malformed);
    QVERIFY(!parser.ExpiryNs());
}

void TestHostFrameParser::firstByteTimeAndWireLength() {
    HostFrameParser parser;
    QVERIFY(parser.Feed("0109000304", 5'000).empty());
    const auto frames = parser.Feed("F0000000"
                                    "0108000304FF0000",
                                    9'000);
    QCOMPARE(frames.size(), size_t(2));
    QCOMPARE(frames[0].firstByteNs, qint64(5'000));
    QCOMPARE(frames[0].wireBytes, 18);
    QCOMPARE(frames[1].firstByteNs, qint64(9'000));
    QCOMPARE(frames[1].wireBytes, 16);
}

void TestHostFrameParser::partialFrameDroppedWhenStale() {
    HostFrameParser parser;
    const qint64 start = 1'000'000'000;
    QVERIFY(parser.Feed("0108000304FF", start).empty());
    QCOMPARE(parser.ExpiryNs(), std::optional<qint64>(start + HostFrameParser::kStaleNs));

    parser.Expire(start + HostFrameParser::kStaleNs - 1);
    QCOMPARE(parser.MalformedFrames(), 0);
    parser.Expire(start + HostFrameParser::kStaleNs);
    QCOMPARE(parser.MalformedFrames(), 1);
    QVERIFY(!parser.ExpiryNs());

    // The rest of the dropped frame is junk; the next frame is found all the same.
    const auto frames = parser.Feed("0000"
                                    "0108000304FF0000",
                                    start + 2 * HostFrameParser::kStaleNs);
    QCOMPARE(frames.size(), size_t(1));
    QCOMPARE(frames[0].payload, QByteArray("FF"));
}

QTEST_GUILESS_MAIN(TestHostFrameParser)
#include "tst_host_frame_parser.moc"
