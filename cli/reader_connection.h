#pragma once

#include "exit_status.h"

#include <QString>

// Whether a --port entry names a port: COMn or \\.\COMn, as the window's Select Port takes them.
bool IsPortName(const QString& entry);

// The reader's port as the operator names it: "COM3" also after the probe of --port COM3.
QString PortShownName();

// Finds the reader: on the named port, probed as the window's Select Port does, or, without a
// name, by the window's discovery (COM9 down to COM0). Says on stderr why no reader could be
// used (a port another program holds, a port that does not exist, no reader answering).
// Returns ExitStatus::Ok once g_portName names the reader's port.
ExitStatus FindReader(const QString& portEntry);
