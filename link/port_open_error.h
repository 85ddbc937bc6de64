#pragma once

#include "serial_line.h"

#include <QString>

// Why a port could not be opened, in a few words for the operator of a program: "port in use",
// "no such port", ... Empty for OpenError::None. number is the errno behind OpenError::Other;
// devicePath, where the port's name led, lets a refused permission name the device's owner and
// the remedy as they are on this machine.
QString DescribeOpenError(SerialLine::OpenError error, int number,
                          const QString& devicePath = QString());

// The same for the last open by OpenPort or OpenProbePort (serial_port.h).
QString DescribeLastPortOpenError();

// Why this user may not open the device at path, and what helps, from the device's owner, group
// and mode: "/dev/ttyUSB0 belongs to group dialout: sudo usermod -aG dialout ann, then log in
// again". Empty when nothing can be told (on Windows, or when path cannot be looked at).
QString PermissionAdvice(const QString& devicePath);
