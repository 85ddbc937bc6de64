#pragma once

#include "command_line.h"
#include "tag_dump.h"

#include <optional>

// restore's dump: the file (or stdin for "-") read to its end and parsed, and made sure to be a
// dump of the tag named, unless --force. Nothing, with what is wrong, for anything else.
std::optional<TagDump> ReadDumpArgument(const Invocation& invocation, QString* error);
