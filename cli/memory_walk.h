#pragma once

#include "command_context.h"
#include "iso15693/request_choices.h"
#include "iso15693/system_info_decoder.h"
#include "system_info_output.h"

#include <QList>

#include <optional>

// What every command that walks a tag's memory (dump, restore) starts with: its arguments
// checked, the reader found and set up, the system information read; then, once the command has
// settled the memory's shape, the security status of every block.
struct MemoryWalk {
    Iso15693ProtocolChoices protocol;
    SystemInfoResult info;
    std::optional<TagMemory> told; // the shape the system information gives, if it does
    TagMemory memory;              // the shape walked
    QList<int> security;
};

// A walk with the Set Protocol choices of the command's options; nothing, with the reason, for a
// bad --coding.
std::optional<MemoryWalk> WalkOf(const Invocation& invocation, QString* error);

ExitStatus StartWalk(const CommandContext& context, const QString& uid, MemoryWalk& walk);
ExitStatus ReadBlockSecurity(const CommandContext& context, const QString& uid, MemoryWalk& walk);

// "8 blocks of 4 bytes".
QString ShapeText(const TagMemory& memory);
