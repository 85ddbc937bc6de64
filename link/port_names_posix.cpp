#include "port_names.h"

#include "link_state.h"

#include <QDir>
#include <algorithm>

QString g_deviceDir = QString::fromLatin1(kDeviceDir);

namespace {

const LibraryGlobals kPortNamesGlobals{StateOf(kLinkLibrary, "g_deviceDir", g_deviceDir)};

QStringList SerialDevicesPresent() {
    QStringList devices;
    const QDir dev(g_deviceDir);
    for (const char* prefix : {"ttyACM", "ttyUSB"}) {
        QStringList names =
            dev.entryList({QString::fromLatin1(prefix) + QLatin1Char('*')}, QDir::System);
        const int prefixLength = int(qstrlen(prefix));
        std::sort(names.begin(), names.end(), [prefixLength](const QString& a, const QString& b) {
            return a.mid(prefixLength).toInt() < b.mid(prefixLength).toInt();
        });
        for (const QString& name : names)
            devices << dev.filePath(name);
    }
    return devices;
}

} // namespace

std::optional<QString> DevicePathOfPort(const QString& portName) {
    const std::optional<int> number = PortNumberOf(portName);
    if (!number)
        return std::nullopt;
    if (PortDirectoryInUse())
        return QDir(qEnvironmentVariable("TALVEN_PORT_DIR"))
            .filePath(QStringLiteral("COM%1").arg(*number));
    const QStringList devices = SerialDevicesPresent();
    if (*number < 1 || *number > devices.size())
        return std::nullopt;
    return devices.at(*number - 1);
}

bool PortDirectoryInUse() {
    return !qEnvironmentVariableIsEmpty("TALVEN_PORT_DIR");
}

QString DirectoryOfDeviceNames() {
    return PortDirectoryInUse() ? qEnvironmentVariable("TALVEN_PORT_DIR") : g_deviceDir;
}
