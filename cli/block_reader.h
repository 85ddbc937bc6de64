#pragma once

#include "exit_status.h"
#include "iso15693/block_chunks.h"
#include "iso15693/block_data_decoder.h"

#include <QList>

#include <functional>

class TagQueries;

// ISO 15693 gives a block size in five bits: 1 to 32 bytes.
inline constexpr int kLargestBlockBytes = 32;

// Reads blocks of one tag in few exchanges: Read Multiple Blocks in chunks (block_chunks.h),
// each chunk's answer taken only when it holds exactly the blocks asked. A chunk whose answer
// came short or malformed from a reader that still answers is read again block by block (Read
// Single Block), so one bad reply costs one chunk, never a wrong block. A tag that refuses Read
// Multiple Blocks (no answer to it, or "not supported") is read block by block from then on, by
// this reader. A reader lost on the way (no reply, a port that failed) ends the read with its
// status: a failed read is never taken for a short chunk.
class BlockReader {
public:
    // After each exchange: the blocks of the span read so far.
    using Progress = std::function<void(int done)>;

    // blockSize 0: the size the tag's first answer shows (a first chunk of 16 blocks, which
    // fits one reply at any block size). option: each block's security status too.
    BlockReader(const TagQueries& tag, int blockSize, int option = 0);

    // The blocks [span.first, span.End()), in order; on failure nothing, and the reason said
    // (naming the block).
    ExitStatus Read(BlockSpan span, QList<BlockData>& blocks, const Progress& progress = {});

    int BlockSize() const { return m_blockSize; }
    // False once the tag has refused Read Multiple Blocks: each block then costs an exchange.
    bool ReadsInChunks() const { return !m_multipleRefused; }

private:
    bool ReadChunkWhole(BlockSpan chunk, QList<BlockData>& blocks, ExitStatus& status);
    ExitStatus ReadOneByOne(BlockSpan chunk, QList<BlockData>& blocks, int doneBefore,
                            const Progress& progress);

    const TagQueries& m_tag;
    int m_blockSize;
    int m_option;
    bool m_multipleRefused = false;
};
