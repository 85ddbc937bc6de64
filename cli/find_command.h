#pragma once

#include "command_context.h"

// find [--protocols LIST] [--ticks N | --seconds S] [--changes] [--half-power]: the "Find tags"
// page's search, tick after tick, until the limit or Ctrl-C. Each tick the reader answered prints
// a line per protocol with the IDs found, or with --changes the tags that entered and left since
// the last such tick; the reader lost and back again are told once each. Exit status 3 when the
// reader was lost and not back at the end.
ExitStatus RunFind(const CommandContext& context);
