#pragma once

#include "device_identity.h"

#include <QString>
#include <cstdint>
#include <optional>

// Where opening a port name goes: a path, and the device that must be found there when the port
// is bound to a device without a stable name.
struct PortTarget {
    QString path;
    std::optional<std::uint64_t> requiredDevice;
};

// Once discovery or the manual selection has found the reader on a port (a port number, or a
// device path where those name ports), the port stays bound to that device until the next
// selection of it: by its stable name, which leads to it wherever it is now, else by the path it
// was found at, which must still hold the same device. Unbound ports lead where their names lead.
// Nothing when the name leads nowhere.
std::optional<PortTarget> PortTargetOf(const QString& portName);

// Every spelling of a port number binds the same port.
void BindPort(const QString& portName, const DeviceIdentity& device);
// Whether the port is bound to a device found on it.
bool IsPortBound(const QString& portName);
void UnbindPort(const QString& portName);
void UnbindAllPorts();
