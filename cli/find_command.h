#pragma once

#include "command_context.h"

// find [--protocols LIST] [--ticks N | --seconds S] [--changes] [--half-power]: the "Find tags"
// page's search, tick after tick, until the limit or Ctrl-C. Each tick prints a line per
// protocol with the IDs found; with --changes only the tags that enter and leave the field.
ExitStatus RunFind(const CommandContext& context);
