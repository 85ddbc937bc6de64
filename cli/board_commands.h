#pragma once

#include "command_context.h"

// raw PAYLOAD: one host frame with the payload, the reply printed as it came.
ExitStatus RunRaw(const CommandContext& context);

// switch agc|am|enable on|off: the "Special functions" boxes; the reply printed as it came.
ExitStatus RunSwitch(const CommandContext& context);
