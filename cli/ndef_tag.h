#pragma once

#include "command_context.h"
#include "iso15693/type5_area.h"
#include "memory_walk.h"
#include "tag_block_reader.h"
#include "tag_queries.h"

#include <QByteArray>

#include <optional>

// A Type 5 tag being read for its NDEF message: the reader found and set up, the tag's memory
// shape from its system information, and its bytes read so far from byte 0, whole blocks only,
// each block read once.
class NdefTag {
public:
    NdefTag(const CommandContext& context, const QString& uid, MemoryWalk walk)
        : m_context(context), m_uid(uid), m_walk(std::move(walk)),
          m_tag(context, m_walk.protocol, uid) {}

    // Connects, sets up, reads the system information; the tag must give its memory size.
    ExitStatus Open();
    // Reads the blocks that hold bytes [0, end) and are not read yet, end capped at the memory.
    ExitStatus ReadThrough(int end);
    // Reads the container's bytes; the container, or nothing with the reason in error.
    ExitStatus ReadContainer(std::optional<Type5Container>& container, QString* error);
    // Scans the TLVs of the area, reading as far as the scan needs.
    ExitStatus Scan(const Type5Container& container, TlvScan& scan);

    int BlockSize() const { return m_walk.memory.blockSize; }
    int MemoryBytes() const { return m_walk.memory.blockCount * m_walk.memory.blockSize; }
    const QByteArray& Memory() const { return m_memory; }
    MemoryWalk& Walk() { return m_walk; }
    const TagQueries& Queries() const { return m_tag; }
    // The reader for fresh reads (read-back after a write).
    TagBlockReader Reader() const { return BlockReaderOf(m_tag, BlockSize()); }

private:
    const CommandContext& m_context;
    QString m_uid;
    MemoryWalk m_walk;
    TagQueries m_tag;
    QByteArray m_memory;
};

// "01-04", or "03" for one block.
QString BlockRange(int first, int last);
