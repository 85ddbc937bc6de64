#include "iso15693/block_chunks.h"

#include <algorithm>

int BlocksPerChunk(int bytesPerBlock) {
    return std::clamp(kChunkDataBytes / std::max(bytesPerBlock, 1), 1, kMostBlocksPerRequest);
}

QList<BlockSpan> ChunksOf(BlockSpan span, int blocksPerChunk) {
    QList<BlockSpan> chunks;
    const int size = std::max(blocksPerChunk, 1);
    for (int first = span.first; first < span.End(); first += size)
        chunks.append({first, std::min(size, span.End() - first)});
    return chunks;
}
