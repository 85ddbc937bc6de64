#pragma once

#include "iso15693/system_info_decoder.h"
#include "result_output.h"

#include <optional>

// The memory a Get System Information reply announced, as counts: the tag sends one less than
// its number of blocks, and one less than its block size in bytes (in the low five bits).
struct TagMemory {
    int blockCount = 0;
    int blockSize = 0;

    bool operator==(const TagMemory&) const = default;
};
std::optional<TagMemory> MemoryOf(const SystemInfoResult& info);

// One line: "uid U dsfid D afi A blocks N block-size S maker M", leaving out what the tag did
// not send; in JSON those are null.
void PrintSystemInfo(const ResultOutput& out, const SystemInfoResult& info);
