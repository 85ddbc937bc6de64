#pragma once

#include "command_context.h"
#include "restore_progress.h"

// What a restore says of each entry it has settled: a line "what data result" (text), or
// {"<key>":what,"data":data,"result":result} (--json).
void PrintRestoreResult(const CommandContext& context, const QString& what, const char* key,
                        const QString& data, const char* result);

// When a restore cannot go on: says what it did so far, so nobody has to guess what the tag now
// holds, and gives the status (exit 3 for a reader lost).
ExitStatus RestoreStopped(const RestoreProgress& progress, ExitStatus status);
