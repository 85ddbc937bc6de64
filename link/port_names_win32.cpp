#include "port_names.h"

// On Windows a COM name is the port itself; its device form reaches every number, also those
// above 9, which the short form does not.
std::optional<QString> DevicePathOfPort(const QString& portName) {
    const std::optional<int> number = PortNumberOf(portName);
    if (!number)
        return std::nullopt;
    return QStringLiteral(R"(\\.\COM%1)").arg(*number);
}

bool PortDirectoryInUse() {
    return false;
}

QString DirectoryOfDeviceNames() {
    return QString();
}
