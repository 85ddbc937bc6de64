#pragma once

#include "command_table.h"

#include <QString>

// The program's help: usage, options, commands, exit statuses.
QString ProgramHelp();
// A command's help: its usage, what it does and its options.
QString CommandHelp(const CommandSpec& command);
// One line for stderr after a usage error.
QString UsageHint(const CommandSpec* command);
