#include "device_path_port.h"

#include "link_state.h"

namespace {

bool g_allowed = false;

const LibraryGlobals kDevicePathPortGlobals{StateOf(kLinkLibrary, "g_allowed", g_allowed)};

} // namespace

void AllowDevicePathPorts(bool allow) {
    g_allowed = allow;
}

bool IsDevicePathPort(const QString& name) {
    return g_allowed && DevicePathsNamePorts() && name.startsWith(QLatin1Char('/'));
}
