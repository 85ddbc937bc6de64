#pragma once

#include "command_context.h"

// trace FILE [--summary]: a traffic log read back as meaning, an entry per exchange or event.
ExitStatus RunTrace(const CommandContext& context);
