// Port names on Windows: COMn is the COM port n, in the device form that reaches every number.
#include "link/port_names.h"
#include "tests/link/port_name_cases.h"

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
    for (const PortNameCase& port : kPortNameCases)
        QTest::newRow(port.row) << QString::fromLatin1(port.name)
                                << (port.number < 0
                                        ? QString()
                                        : QStringLiteral(R"(\\.\COM%1)").arg(port.number));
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
