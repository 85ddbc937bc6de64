#include "port_binding.h"

#include "port_names.h"

#include <map>

namespace {

std::map<int, DeviceIdentity>& Bindings() {
    static std::map<int, DeviceIdentity> bindings;
    return bindings;
}

} // namespace

std::optional<PortTarget> PortTargetOf(const QString& portName) {
    const std::optional<int> number = PortNumberOf(portName);
    if (!number)
        return std::nullopt;
    const auto bound = Bindings().find(*number);
    if (bound == Bindings().end()) {
        const std::optional<QString> path = DevicePathOfPort(portName);
        if (!path)
            return std::nullopt;
        return PortTarget{*path, std::nullopt};
    }
    const DeviceIdentity& device = bound->second;
    if (!device.stableName.isEmpty())
        return PortTarget{device.stableName, std::nullopt};
    return PortTarget{device.path, device.deviceNumber};
}

void BindPort(int number, const DeviceIdentity& device) {
    Bindings()[number] = device;
}

bool IsPortBound(const QString& portName) {
    const std::optional<int> number = PortNumberOf(portName);
    return number && Bindings().count(*number) != 0;
}

void UnbindPort(int number) {
    Bindings().erase(number);
}

void UnbindAllPorts() {
    Bindings().clear();
}
