#pragma once

#include <QString>
#include <optional>

// The directory of device nodes (Linux). The tool always uses kDeviceDir; tests point it at a
// directory of their own.
inline constexpr char kDeviceDir[] = "/dev";
extern QString g_deviceDir;

// Where a port name leads. Only "COMn" and "\\.\COMn" (n decimal, any letter case) name serial
// devices; nothing else names anything, so a typed name can never open an arbitrary file.
// On Windows COMn is the COM port n (\\.\COMn). On Linux, with TALVEN_PORT_DIR set, COMn is
// that directory's entry "COMn" and nothing else; without it, COMn is the n-th USB or ACM serial
// device present (/dev/ttyACM*, then /dev/ttyUSB*, each in number order), COM1 the first.
std::optional<QString> DevicePathOfPort(const QString& portName);

// Whether names lead into TALVEN_PORT_DIR rather than to the devices present (never on Windows).
bool PortDirectoryInUse();

// Where device names given without a directory (ttyUSB0) are looked up: TALVEN_PORT_DIR when
// it is in use, else the device directory. Empty on Windows, which has no such names.
QString DirectoryOfDeviceNames();

// The port number of a valid port name.
std::optional<int> PortNumberOf(const QString& portName);
