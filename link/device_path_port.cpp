#include "device_path_port.h"

namespace {

bool g_allowed = false;

} // namespace

void AllowDevicePathPorts(bool allow) {
    g_allowed = allow;
}

bool IsDevicePathPort(const QString& name) {
    return g_allowed && DevicePathsNamePorts() && name.startsWith(QLatin1Char('/'));
}
