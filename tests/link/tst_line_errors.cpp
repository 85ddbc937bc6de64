// The decisions behind a line error, on the bytes and counts a serial driver produces. A
// pseudo-terminal produces neither marks nor counters, so they are fed here as a driver would.
#include "link/line_error_counters.h"
#include "link/line_error_marks.h"

#include <QTest>
#include <map>

class LineErrorsTest : public QObject {
    Q_OBJECT
private slots:
    void marks_data();
    void marks();
    void resetForgetsMarkBegun();
    void counters_data();
    void counters();
};

void LineErrorsTest::marks_data() {
    QTest::addColumn<QList<QByteArray>>("reads"); // the bytes of each read, in order
    QTest::addColumn<QByteArray>("data");         // the data before any error
    QTest::addColumn<bool>("error");
    using Reads = QList<QByteArray>;
    const auto bytes = [](const char* text, int size) { return QByteArray(text, size); };
    QTest::newRow("plain data") << Reads{"[0014]", "OK"} << QByteArray("[0014]OK") << false;
    QTest::newRow("doubled 377 is one data byte")
        << Reads{bytes("A\377\377B", 4)} << bytes("A\377B", 3) << false;
    QTest::newRow("data 377 then data 0")
        << Reads{bytes("\377\377\0C", 4)} << bytes("\377\0C", 3) << false;
    QTest::newRow("framing or parity error")
        << Reads{bytes("AB\377\0CD", 6)} << QByteArray("AB") << true;
    QTest::newRow("break") << Reads{bytes("A\377\0\0", 4)} << QByteArray("A") << true;
    QTest::newRow("error on the very first byte")
        << Reads{bytes("\377\0A", 3)} << QByteArray() << true;
    QTest::newRow("mark split over three reads")
        << Reads{bytes("A\377", 2), bytes("\0", 1), QByteArray("CD")} << QByteArray("A") << true;
    QTest::newRow("doubled 377 split over two reads")
        << Reads{bytes("A\377", 2), bytes("\377B", 2)} << bytes("A\377B", 3) << false;
    QTest::newRow("377 before another byte is kept")
        << Reads{bytes("\377A", 2)} << bytes("\377A", 2) << false;
}

void LineErrorsTest::marks() {
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QByteArray, data);
    QFETCH(bool, error);
    LineErrorMarks marks;
    QByteArray decoded;
    bool failed = false;
    for (QByteArray read : reads) {
        const LineErrorMarks::Result result = marks.Decode(read.data(), read.size());
        decoded += read.left(result.length);
        if (result.error) {
            failed = true;
            break;
        }
    }
    QCOMPARE(decoded, data);
    QCOMPARE(failed, error);
}

// Input discarded at an open takes a mark begun before it along.
void LineErrorsTest::resetForgetsMarkBegun() {
    LineErrorMarks marks;
    char first[] = "\377";
    QCOMPARE(marks.Decode(first, 1).length, 0L);
    marks.Reset();
    char next[] = {'\0', 'A'};
    const LineErrorMarks::Result result = marks.Decode(next, 2);
    QVERIFY(!result.error);
    QCOMPARE(QByteArray(next, int(result.length)), QByteArray("\0A", 2));
}

void LineErrorsTest::counters_data() {
    QTest::addColumn<QString>("moved"); // the counter that went up by one; empty: none
    QTest::addColumn<bool>("error");
    QTest::newRow("nothing moved") << "" << false;
    QTest::newRow("bytes received") << "rx" << false;
    QTest::newRow("bytes sent") << "tx" << false;
    QTest::newRow("modem line changed") << "dcd" << false;
    QTest::newRow("framing error") << "frame" << true;
    QTest::newRow("parity error") << "parity" << true;
    QTest::newRow("break") << "brk" << true;
    QTest::newRow("device overrun") << "overrun" << true;
    QTest::newRow("kernel buffer overrun") << "buf_overrun" << true;
}

void LineErrorsTest::counters() {
    QFETCH(QString, moved);
    QFETCH(bool, error);
    static const std::map<QString, int serial_icounter_struct::*> fields{
        {"rx", &serial_icounter_struct::rx},
        {"tx", &serial_icounter_struct::tx},
        {"dcd", &serial_icounter_struct::dcd},
        {"frame", &serial_icounter_struct::frame},
        {"parity", &serial_icounter_struct::parity},
        {"brk", &serial_icounter_struct::brk},
        {"overrun", &serial_icounter_struct::overrun},
        {"buf_overrun", &serial_icounter_struct::buf_overrun},
    };
    serial_icounter_struct before{};
    before.rx = 1200;
    before.tx = 300;
    before.frame = 2; // errors from before the line was opened do not count
    serial_icounter_struct now = before;
    if (!moved.isEmpty())
        ++(now.*fields.at(moved));
    QCOMPARE(CountersShowLineError(before, now), error);
}

QTEST_APPLESS_MAIN(LineErrorsTest)
#include "tst_line_errors.moc"
