#pragma once

#include <QString>

#include <optional>

// The port a --port value names, as the link opens it: COMn or \\.\COMn in the form Select Port
// gives it; an absolute device path (/dev/ttyUSB0, /dev/serial/by-id/...) as it is, so a by-id name
// stays the by-id name across a replug; a bare device name without a slash (ttyUSB0, ttyACM0)
// in TALVEN_PORT_DIR when that is set, else in /dev. Nothing, with the reason, for an empty
// value, a relative path, "." or "..", or a \\.\ name that is not COMn.
std::optional<QString> PortNameOfArgument(const QString& value, QString* error);
