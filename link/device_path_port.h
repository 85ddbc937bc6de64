#pragma once

#include <QString>

#include <optional>

// Port names are COMn and \\.\COMn, so the window's port entry can never open an arbitrary file.
// A command-line program may let a port also be named by an absolute device path
// (/dev/ttyUSB0, /dev/serial/by-id/...); such a port gets every check a COMn port gets, and is
// bound to the device found on it in the same way.

// Whether this platform names serial lines by device paths at all (not Windows).
bool DevicePathsNamePorts();

// Off until a program turns it on; the window never does.
void AllowDevicePathPorts(bool allow);

// Whether name is a device path that names a port: absolute, and allowed.
bool IsDevicePathPort(const QString& name);

// What WhyNotSerialDevice says when nothing is there at all.
inline constexpr char kNothingThere[] = "nothing there";

// Why nothing at path can be a serial line, in a few words ("a FIFO", "a regular file",
// "a directory", kNothingThere, ...); nothing for a character device, which only an open can
// tell apart from a terminal. Looks, opens nothing.
std::optional<QString> WhyNotSerialDevice(const QString& path);
