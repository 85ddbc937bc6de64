#pragma once

#include "iso15693/block_data_decoder.h"
#include "tag_dump.h"

#include <QList>

// What a restore does with each block, from the dump, the tag's security status and what the
// tag holds now.
enum class BlockAction {
    Unchanged,     // holds the dump's data already
    Write,         // unlocked, and differs (or --all)
    LockedDiffers, // locked, holding other data than the dump's: cannot be restored
};

// all: every unlocked block is written, whatever it holds (for a tag whose reads one does not
// trust); a locked one is still only compared.
QList<BlockAction> PlanBlocks(const TagDump& dump, const QList<int>& security,
                              const QList<BlockData>& held, bool all);
