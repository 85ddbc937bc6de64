#pragma once

#include "exit_status.h"

#include <QByteArray>

#include <functional>

class TagQueries;

// Reads blocks [first, first + count) of one tag into bytes, count x the block size, in tag
// memory order (byte 0 of the first block first). On failure it has said why.
using TagBlockReader = std::function<ExitStatus(int first, int count, QByteArray& bytes)>;

// The reader the NDEF commands read a tag's memory with: Read Multiple Blocks in chunks, block
// by block where the tag refuses it (block_reader.h).
TagBlockReader BlockReaderOf(const TagQueries& tag, int blockSize);
