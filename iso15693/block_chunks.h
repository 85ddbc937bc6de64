#pragma once

#include <QList>

// How a tag's memory is read in few exchanges. Each exchange costs the 100 ms of quiet that ends
// its read, whatever it carries, so a Read Multiple Blocks or Get Multiple Block Security Status
// request asks for as many blocks as one reply can bring back whole. A reply must come within
// one read of 2048 characters; a chunk's data is held to 512 bytes (1024 characters), half of
// that, so a reply keeps its room for the response flags, the brackets, a security status byte
// per block (Option flag) and whatever a reader adds.
inline constexpr int kChunkDataBytes = 512;
// The ISO 15693 number-of-blocks field is one byte: a request asks for 256 blocks at most.
inline constexpr int kMostBlocksPerRequest = 256;

// Blocks of that many bytes each (data and, with the Option flag, its status byte) one request
// asks for: 128 of 4 bytes, 64 of 8, 16 of 32, 256 security status bytes.
int BlocksPerChunk(int bytesPerBlock);

// A run of consecutive blocks: one request's worth, or a part of a tag's memory.
struct BlockSpan {
    int first = 0;
    int count = 0;
    int End() const { return first + count; }
};

// The span cut into chunks of at most blocksPerChunk blocks, in order.
QList<BlockSpan> ChunksOf(BlockSpan span, int blocksPerChunk);
