#pragma once

#include "exit_status.h"

#include <QString>

#include <optional>

// The reader's port as the operator names it: "COM3" also after the probe of --port COM3, a
// device by its path.
QString PortShownName();

// Finds the reader: on the port --port named (port_argument.h), probed as the window's Select
// Port does, or, without one, by the window's discovery (COM9 down to COM0). Says on stderr why
// no reader could be used (a port another program holds, a port that does not exist, a path that
// is no serial device, no reader answering). Returns ExitStatus::Ok once g_portName names the
// reader's port.
ExitStatus FindReader(const std::optional<QString>& portName);
