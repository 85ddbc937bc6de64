#pragma once

#include "command_context.h"

// ports [--probe]: a line per port name discovery tries (COM9 down to COM0 as they map now, or
// the COMn entries of TALVEN_PORT_DIR), with the device it leads to and its by-id name; nothing
// is opened. With --probe each is also opened and asked for the reader's identification, except
// one another program holds.
ExitStatus RunPorts(const CommandContext& context);
