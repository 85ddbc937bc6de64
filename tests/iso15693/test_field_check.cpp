#include "iso15693/field_check.h"
#include "iso15693/iso15693_request.h"

#include <QTest>

class TestFieldCheck : public QObject {
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
};

void TestFieldCheck::checks_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("expectedLength");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("after");

    const QString head = QStringLiteral("180027");
    QTest::newRow("valid") << head << 2 << "07"
                           << "AFI" << QStringList() << "18002707";
    QTest::newRow("lower case kept") << head << 2 << "0a"
                                     << "AFI" << QStringList() << "1800270a";
    QTest::newRow("any length uid") << head << 0 << "3412"
                                    << "UID" << QStringList() << "1800273412";
    QTest::newRow("empty fixed length") << head << 2 << ""
                                        << "AFI" << QStringList{"Empty AFI", "Short AFI"} << head;
    QTest::newRow("empty any length") << head << 0 << ""
                                      << "UID" << QStringList{"Empty UID"} << head;
    QTest::newRow("one character")
        << head << 2 << "1"
        << "First Block Number"
        << QStringList{"Short First Block Number",
                       "Enter even number of characters in First Block Number"}
        << head;
    QTest::newRow("bad first character")
        << head << 2 << "G1"
        << "AFI" << QStringList{"Invalid characters in AFI"} << head;
    QTest::newRow("bad second character")
        << head << 2 << "1G"
        << "AFI"
        << QStringList{"Invalid characters in AFI", "Enter even number of characters in AFI"}
        << head;
    QTest::newRow("long even") << head << 2 << "0102"
                               << "DSFID" << QStringList{"Long DSFID"} << head;
    QTest::newRow("long odd") << head << 2 << "012"
                              << "DSFID"
                              << QStringList{"Long DSFID",
                                             "Enter even number of characters in DSFID"}
                              << head;
    QTest::newRow("odd any length")
        << head << 0 << "E007000"
        << "UID" << QStringList{"Enter even number of characters in UID"} << head;

    const QString nearlyFull(kRequestCapacity - 4, QLatin1Char('0'));
    QTest::newRow("fills capacity exactly") << nearlyFull << 0 << "ABCD"
                                            << "Data" << QStringList() << nearlyFull + "ABCD";
    QTest::newRow("past capacity")
        << nearlyFull << 0 << "ABCDEF"
        << "Data" << QStringList{"Command too long (Data)"} << nearlyFull;
    QTest::newRow("every check fails, in order")
        << nearlyFull << 2 << "1G345"
        << "Data"
        << QStringList{"Long Data", "Invalid characters in Data",
                       "Enter even number of characters in Data", "Command too long (Data)"}
        << nearlyFull;
}

void TestFieldCheck::checks() {
    QFETCH(QString, request);
    QFETCH(int, expectedLength);
    QFETCH(QString, value);
    QFETCH(QString, fieldName);
    QFETCH(QStringList, messages);
    QFETCH(QString, after);

    QStringList reported{QStringLiteral("earlier message")};
    const int failed = CheckAndAppendHexField(request, kRequestCapacity, expectedLength, value,
                                              fieldName, reported);
    QCOMPARE(failed, messages.size());
    QCOMPARE(reported, QStringList{QStringLiteral("earlier message")} + messages);
    QCOMPARE(request, after);
}

QTEST_GUILESS_MAIN(TestFieldCheck)
#include "test_field_check.moc"
