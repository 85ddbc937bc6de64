#pragma once

#include "command_context.h"

// dump UID [--out FILE]: the tag's system information, then every block with its security
// status; as a listing (text), one JSON line (--json), or a JSON file (--out).
ExitStatus RunDump(const CommandContext& context);

// restore UID FILE [--force] [--all]: reads the tag and writes back the blocks that differ from
// the dump (--all: every unlocked block; a dump of another tag only with --force), each verified
// by reading it back. A locked block is not written: one that holds other data than the dump's
// is reported and fails the restore, the others are still written.
ExitStatus RunRestore(const CommandContext& context);
