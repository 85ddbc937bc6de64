#pragma once

#include "command_context.h"
#include "command_line.h"

#include <vector>

using CommandHandler = ExitStatus (*)(const CommandContext& context);

// One command of the program: what it takes and what runs it.
struct CommandSpec {
    const char* name;
    const char* arguments; // as the help shows them, e.g. "UID BLOCK [N]"
    const char* summary;   // one line for the program's help
    const char* details;   // the command's own help
    int minArguments;
    int maxArguments;
    std::vector<OptionSpec> options;
    CommandHandler handler;
};

const std::vector<CommandSpec>& Commands();
// Null for a name that is no command.
const CommandSpec* FindCommand(const QString& name);
