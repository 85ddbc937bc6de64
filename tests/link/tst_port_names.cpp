#include "link/device_identity.h"
#include "link/port_names.h"
#include "port_name_cases.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::uint64_t DeviceNumber(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0 ? status.st_rdev : 0;
}

} // namespace

class PortNamesTest : public QObject {
    Q_OBJECT
private slots:
    void namesInPortDirectory_data();
    void namesInPortDirectory();
    void stableNames_data();
    void stableNames();
};

void PortNamesTest::namesInPortDirectory_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entry"); // empty: the name leads nowhere
    for (const PortNameCase& port : kPortNameCases)
        QTest::newRow(port.row) << QString::fromLatin1(port.name)
                                << (port.number < 0 ? QString()
                                                    : QStringLiteral("COM%1").arg(port.number));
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

void PortNamesTest::stableNames_data() {
    QTest::addColumn<QStringList>("links"); // "link=target", in a fresh directory
    QTest::addColumn<bool>("portDir");      // a port directory is in use
    QTest::addColumn<QString>("path");      // where the device (/dev/null) was opened
    QTest::addColumn<QString>("stable");    // empty: none
    QTest::newRow("entry straight to the device")
        << QStringList{"ports/COM3=/dev/null"} << true << "ports/COM3"
        << "";
    QTest::newRow("entry through a by-id name")
        << QStringList{"by-id/reader=/dev/null", "ports/COM3=../by-id/reader"} << true
        << "ports/COM3"
        << "by-id/reader";
    QTest::newRow("by-id name further on")
        << QStringList{"serial/by-id/usb-reader=/dev/null", "mine=serial/by-id/usb-reader",
                       "ports/COM3=../mine"}
        << true << "ports/COM3"
        << "serial/by-id/usb-reader";
    QTest::newRow("by-id directory reached through a link")
        << QStringList{"serial/by-id/usb-reader=/dev/null", "ids=serial/by-id",
                       "ports/COM3=../ids/usb-reader"}
        << true << "ports/COM3"
        << "serial/by-id/usb-reader";
    QTest::newRow("port directory: serial/by-id not searched")
        << QStringList{"serial/by-id/usb-reader=../../ttyUSB0", "ttyUSB0=/dev/null",
                       "ports/COM3=../ttyUSB0"}
        << true << "ports/COM3"
        << "";
    QTest::newRow("device present with a by-id name")
        << QStringList{"serial/by-id/usb-other=/dev/zero", "serial/by-id/usb-reader=../../ttyUSB0",
                       "ttyUSB0=/dev/null"}
        << false << "ttyUSB0"
        << "serial/by-id/usb-reader";
    QTest::newRow("device present without one")
        << QStringList{"serial/by-id/usb-other=/dev/zero", "ttyUSB0=/dev/null"} << false
        << "ttyUSB0"
        << "";
}

// The device is /dev/null throughout: a character device no by-id name leads to on its own.
void PortNamesTest::stableNames() {
    QFETCH(QStringList, links);
    QFETCH(bool, portDir);
    QFETCH(QString, path);
    QFETCH(QString, stable);
    QTemporaryDir dir;
    const QDir root(QDir(dir.path()).canonicalPath());
    for (const QString& entry : links) {
        const QString link = root.filePath(entry.section(QLatin1Char('='), 0, 0));
        QVERIFY(root.mkpath(QFileInfo(link).path()));
        QCOMPARE(::symlink(QFile::encodeName(entry.section(QLatin1Char('='), 1)).constData(),
                           QFile::encodeName(link).constData()),
                 0);
    }
    g_deviceDir = root.path();
    if (portDir)
        qputenv("TALVEN_PORT_DIR", root.filePath(QStringLiteral("ports")).toLocal8Bit());
    else
        qunsetenv("TALVEN_PORT_DIR");
    const DeviceIdentity identity = IdentifyDevice(root.filePath(path), DeviceNumber("/dev/null"));
    g_deviceDir = QString::fromLatin1(kDeviceDir);
    QCOMPARE(identity.stableName, stable.isEmpty() ? QString() : root.filePath(stable));
    QCOMPARE(identity.path, root.filePath(path));
    QCOMPARE(identity.deviceNumber, DeviceNumber("/dev/null"));
}

QTEST_APPLESS_MAIN(PortNamesTest)
#include "tst_port_names.moc"
