#include "device_path_port.h"

// Windows names its serial lines COMn alone.
bool DevicePathsNamePorts() {
    return false;
}

std::optional<QString> WhyNotSerialDevice(const QString&) {
    return QStringLiteral("not a port name on Windows");
}
