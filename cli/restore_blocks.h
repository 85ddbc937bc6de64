#pragma once

#include "block_progress.h"
#include "block_reader.h"
#include "command_context.h"
#include "restore_plan.h"
#include "restore_progress.h"
#include "restore_step.h"
#include "tag_dump.h"
#include "tag_queries.h"

// Puts a dump's blocks back as planned, chunk by chunk (the chunks of a memory read): the
// chunk's blocks to write are written one by one (Write Single Block), then read back together
// with the reader, and the chunk's blocks are reported in order, each "unchanged", "written" or
// with its error on stderr. A block the tag refuses to write, or that reads back other data, is
// reported and fails the restore; the other blocks are still written.
class BlockRestore {
public:
    BlockRestore(const CommandContext& context, const TagQueries& tag, BlockReader& reader,
                 RestoreProgress& progress, BlockProgress& shown)
        : m_context(context), m_tag(tag), m_reader(reader), m_progress(progress), m_shown(shown) {}

    // held: what the tag held before, block by block.
    RestoreStep Run(const TagDump& dump, const QList<BlockAction>& plan,
                    const QList<BlockData>& held);

private:
    RestoreStep RunChunk(BlockSpan chunk, const TagDump& dump, const QList<BlockAction>& plan,
                         const QList<BlockData>& held);
    RestoreStep Verify(const QList<int>& written, const TagDump& dump);
    void Report(BlockSpan chunk, const TagDump& dump) const;

    const CommandContext& m_context;
    const TagQueries& m_tag;
    BlockReader& m_reader;
    RestoreProgress& m_progress;
    BlockProgress& m_shown;
    int m_writes = 0;
};
