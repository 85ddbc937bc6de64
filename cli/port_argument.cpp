#include "port_argument.h"

#include "link/device_path_port.h"
#include "link/port_names.h"

#include <QDir>

namespace {

const QString kDevicePrefix = QStringLiteral("\\\\.\\");

} // namespace

std::optional<QString> PortNameOfArgument(const QString& value, QString* error) {
    if (PortNumberOf(value))
        return value.startsWith(kDevicePrefix) ? value : kDevicePrefix + value;
    if (!DevicePathsNamePorts()) {
        *error = QStringLiteral("--port takes COMn or \\\\.\\COMn, not '%1'").arg(value);
        return std::nullopt;
    }
    if (value.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(value);
    const bool bareName = !value.isEmpty() && !value.contains(QLatin1Char('/')) &&
                          value != QLatin1String(".") && value != QLatin1String("..") &&
                          !value.startsWith(kDevicePrefix);
    if (!bareName) {
        *error = QStringLiteral("--port takes COMn, \\\\.\\COMn, a device path such as "
                                "/dev/ttyUSB0 or a device name such as ttyUSB0, not '%1'")
                     .arg(value);
        return std::nullopt;
    }
    return QDir(DirectoryOfDeviceNames()).absoluteFilePath(value);
}
