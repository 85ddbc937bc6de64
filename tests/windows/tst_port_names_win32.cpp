// Port names on Windows: COMn is the COM port n, in the device form that reaches every number.
#include "link/port_names.h"

#include <QTest>

class PortNamesWin32Test : public QObject {
    Q_OBJECT
private slots:
    void comPorts_data();
    void comPorts();
};

void PortNamesWin32Test::comPorts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device"); // empty: the name leads nowhere
    QTest::newRow("COM3") << "COM3"
                          << R"(\\.\COM3)";
    QTest::newRow("COM0") << "COM0"
                          << R"(\\.\COM0)";
    QTest::newRow("above 9") << "COM12"
                             << R"(\\.\COM12)";
    QTest::newRow("device form") << R"(\\.\COM12)"
                                 << R"(\\.\COM12)";
    QTest::newRow("lower case") << R"(\\.\com5)"
                                << R"(\\.\COM5)";
    QTest::newRow("leading zero") << "COM05"
                                  << "";
    QTest::newRow("no number") << "COM"
                               << "";
    QTest::newRow("letters around") << R"(\\.\xCOMy)"
                                    << "";
    QTest::newRow("a file") << R"(C:\Windows\win.ini)"
                            << "";
    QTest::newRow("another device") << R"(\\.\PhysicalDrive0)"
                                    << "";
    QTest::newRow("a device beyond the port") << R"(\\.\COM3\..\PhysicalDrive0)"
                                              << "";
    QTest::newRow("too high") << "COM256"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
}

void PortNamesWin32Test::comPorts() {
    QFETCH(QString, name);
    QFETCH(QString, device);
    // A port directory means nothing on Windows.
    qputenv("TALVEN_PORT_DIR", "C:\\ports");
    QVERIFY(!PortDirectoryInUse());
    const std::optional<QString> path = DevicePathOfPort(name);
    if (device.isEmpty())
        QVERIFY(!path);
    else
        QCOMPARE(path.value_or(QString()), device);
}

QTEST_APPLESS_MAIN(PortNamesWin32Test)
#include "tst_port_names_win32.moc"
