#include "port_binding.h"

#include "device_path_port.h"
#include "link_state.h"
#include "port_names.h"

#include <map>

namespace {

std::map<QString, DeviceIdentity>& Bindings() {
    static std::map<QString, DeviceIdentity> bindings;
    return bindings;
}

const LibraryGlobals kPortBindingGlobals{StateOf(kLinkLibrary, "bindings", Bindings())};

// One key for every spelling of a port: "COM3" for "\\.\com3" too; a device path as it is.
std::optional<QString> KeyOf(const QString& portName) {
    if (const std::optional<int> number = PortNumberOf(portName))
        return QStringLiteral("COM%1").arg(*number);
    if (IsDevicePathPort(portName))
        return portName;
    return std::nullopt;
}

} // namespace

std::optional<PortTarget> PortTargetOf(const QString& portName) {
    const std::optional<QString> key = KeyOf(portName);
    if (!key)
        return std::nullopt;
    const auto bound = Bindings().find(*key);
    if (bound == Bindings().end()) {
        const std::optional<QString> path =
            IsDevicePathPort(portName) ? portName : DevicePathOfPort(portName);
        if (!path)
            return std::nullopt;
        return PortTarget{*path, std::nullopt};
    }
    const DeviceIdentity& device = bound->second;
    if (!device.stableName.isEmpty())
        return PortTarget{device.stableName, std::nullopt};
    return PortTarget{device.path, device.deviceNumber};
}

void BindPort(const QString& portName, const DeviceIdentity& device) {
    if (const std::optional<QString> key = KeyOf(portName))
        Bindings()[*key] = device;
}

bool IsPortBound(const QString& portName) {
    const std::optional<QString> key = KeyOf(portName);
    return key && Bindings().count(*key) != 0;
}

void UnbindPort(const QString& portName) {
    if (const std::optional<QString> key = KeyOf(portName))
        Bindings().erase(*key);
}

void UnbindAllPorts() {
    Bindings().clear();
}
