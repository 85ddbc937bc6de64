#pragma once

#include "command_context.h"

// The "15693" page's commands, addressed to a tag by its UID (the inventory to none), each after
// a Set Protocol with the options' choices.

// inventory [--afi XX] [--one-slot]: a line per slot that answered: slot, UID, M and A.
ExitStatus RunInventory(const CommandContext& context);
// read UID BLOCK [N] [--option]: Read Single Block, or with N Read Multiple Blocks; a line per
// block, most significant byte first, with its security status under --option.
ExitStatus RunRead(const CommandContext& context);
// security UID BLOCK N: a line per block with its security status.
ExitStatus RunSecurity(const CommandContext& context);
// sysinfo UID: one line with the tag's system information.
ExitStatus RunSystemInfo(const CommandContext& context);
// write, lock, quiet, select, ready, afi, lock-afi, dsfid, lock-dsfid: "ok" once the tag took it.
ExitStatus RunTagAction(const CommandContext& context);
