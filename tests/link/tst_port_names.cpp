#include "link/port_names.h"

#include <QTemporaryDir>
#include <QTest>

class PortNamesTest : public QObject {
    Q_OBJECT
private slots:
    void namesInPortDirectory_data();
    void namesInPortDirectory();
};

void PortNamesTest::namesInPortDirectory_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entry"); // empty: the name leads nowhere
    QTest::newRow("COM3") << "COM3" << "COM3";
    QTest::newRow("COM0") << "COM0" << "COM0";
    QTest::newRow("device form") << R"(\\.\COM12)" << "COM12";
    QTest::newRow("lower case") << R"(\\.\com5)" << "COM5";
    QTest::newRow("mixed case") << "Com5" << "COM5";
    QTest::newRow("leading zero") << "COM05" << "";
    QTest::newRow("no number") << "COM" << "";
    QTest::newRow("letters around") << R"(\\.\xCOMy)" << "";
    QTest::newRow("path") << "/dev/null" << "";
    QTest::newRow("relative path") << "../COM3" << "";
    QTest::newRow("device form of a path") << R"(\\.\COM3/../../etc/passwd)" << "";
    QTest::newRow("too high") << "COM256" << "";
    QTest::newRow("empty") << "" << "";
}

void PortNamesTest::namesInPortDirectory() {
    QFETCH(QString, name);
    QFETCH(QString, entry);
    QTemporaryDir dir;
    qputenv("TALVEN_PORT_DIR", dir.path().toLocal8Bit());
    const std::optional<QString> path = DevicePathOfPort(name);
    if (entry.isEmpty())
        QVERIFY(!path);
    else
        QCOMPARE(*path, dir.path() + QLatin1Char('/') + entry);
}

QTEST_APPLESS_MAIN(PortNamesTest)
#include "tst_port_names.moc"
