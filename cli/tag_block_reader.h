#pragma once

#include "exit_status.h"

#include <QByteArray>

#include <functional>

class TagQueries;

// Reads blocks [first, first + count) of one tag into bytes, count x the block size, in tag
// memory order (byte 0 of the first block first). On failure it has said why.
using TagBlockReader = std::function<ExitStatus(int first, int count, QByteArray& bytes)>;

// The reader the NDEF commands read a tag's memory with: the one place that chooses how their
// blocks are read (for now one Read Single Block per block).
TagBlockReader BlockReaderOf(const TagQueries& tag, int blockSize);

// One Read Single Block per block.
ExitStatus ReadBlocksOneByOne(const TagQueries& tag, int blockSize, int first, int count,
                              QByteArray& bytes);
