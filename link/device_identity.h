#pragma once

#include "serial_line.h"

#include <QString>
#include <cstdint>
#include <optional>

// What tells the device a port was found on from any other, so that the port keeps reaching it
// while other adapters come and go.
struct DeviceIdentity {
    // A link named after the device itself (its by-id name), which udev points at the device
    // again when it comes back under another node. Empty when the device has none.
    QString stableName;
    // Without a stable name: the path the device was opened at and its device number there.
    QString path;
    std::uint64_t deviceNumber = 0;
};

// Identifies the device with that number, opened at path (Linux). The stable name is the first link
// on the way from path to the device that lives in a directory named "by-id" (a port-directory
// entry linked to /dev/serial/by-id/..., or the simulated board's own); for the devices present
// (no port directory in use) it is else the link in <device dir>/serial/by-id that leads to the
// device.
DeviceIdentity IdentifyDevice(const QString& path, std::uint64_t deviceNumber);

// The stable name of the device at path, opening nothing; empty when it has none or path leads
// to no device (always on Windows).
QString StableNameAt(const QString& path);

// What identifies the device an open line reached, for binding its port. None on Windows: there
// the COM number already stays with its device, as Windows gives each adapter (by its serial
// number, or by its USB socket when it has none) a number of its own and keeps it for it.
std::optional<DeviceIdentity> IdentifyLineDevice(const SerialLine& line);
