#include "block_reader.h"

#include "command_context.h"
#include "iso15693/hex_text.h"
#include "log/traffic_log.h"
#include "messages.h"
#include "tag_queries.h"

#include <algorithm>

namespace {

QString BlockRange(BlockSpan span) {
    if (span.count == 1)
        return QStringLiteral("block ") + UpperHexByte(span.first);
    return QStringLiteral("blocks %1-%2")
        .arg(UpperHexByte(span.first), UpperHexByte(span.End() - 1));
}

} // namespace

BlockReader::BlockReader(const TagQueries& tag, int blockSize, int option)
    : m_tag(tag), m_blockSize(blockSize), m_option(option) {}

ExitStatus BlockReader::Read(BlockSpan span, QList<BlockData>& blocks, const Progress& progress) {
    QList<BlockData> read;
    read.reserve(span.count);
    for (int at = span.first; at < span.End();) {
        const int bytesPerBlock =
            (m_blockSize == 0 ? kLargestBlockBytes : m_blockSize) + (m_option != 0 ? 1 : 0);
        const BlockSpan chunk{at, std::min(BlocksPerChunk(bytesPerBlock), span.End() - at)};
        ExitStatus status = ExitStatus::Ok;
        if (ReadChunkWhole(chunk, read, status)) {
            if (progress)
                progress(chunk.End() - span.first);
        } else {
            if (status != ExitStatus::Ok)
                return status;
            if (const ExitStatus one = ReadOneByOne(chunk, read, at - span.first, progress);
                one != ExitStatus::Ok)
                return one;
        }
        at = chunk.End();
    }
    blocks = read;
    return ExitStatus::Ok;
}

// True with the chunk's blocks added; false with status Ok when the chunk is to be read block by
// block, or with the status that ends the read.
bool BlockReader::ReadChunkWhole(BlockSpan chunk, QList<BlockData>& blocks, ExitStatus& status) {
    // One block costs one exchange either way.
    if (m_multipleRefused || chunk.count == 1)
        return false;
    status = m_tag.AskBlocks(chunk.first, chunk.count, m_option);
    if (status != ExitStatus::Ok)
        return false;
    const QString& reply = m_tag.LastReply();
    if (const std::optional<QList<BlockData>> decoded =
            DecodeBlocksExactly(reply, chunk.count, m_blockSize, m_option)) {
        if (m_blockSize == 0)
            m_blockSize = int(decoded->constFirst().data.size() / 2);
        blocks += *decoded;
        return true;
    }
    m_multipleRefused = RefusesRequest(reply);
    const QString why = m_multipleRefused ? QStringLiteral("refused by the tag")
                                          : QStringLiteral("the answer does not hold the blocks");
    Log(QStringLiteral("Read Multiple Blocks of %1: %2; read block by block")
            .arg(BlockRange(chunk), why));
    return false;
}

ExitStatus BlockReader::ReadOneByOne(BlockSpan chunk, QList<BlockData>& blocks, int doneBefore,
                                     const Progress& progress) {
    for (int block = chunk.first; block < chunk.End(); ++block) {
        BlockData read;
        if (const ExitStatus status = m_tag.ReadBlock(block, read.data, m_option, &read.security);
            status != ExitStatus::Ok)
            return status;
        if (m_blockSize == 0)
            m_blockSize = int(read.data.size() / 2);
        if (read.data.size() != 2 * m_blockSize)
            return Failure(ExitStatus::Failed, QStringLiteral("block %1 holds %2 bytes, not %3")
                                                   .arg(UpperHexByte(block))
                                                   .arg(read.data.size() / 2)
                                                   .arg(m_blockSize));
        blocks.append(read);
        if (progress)
            progress(doneBefore + block - chunk.first + 1);
    }
    return ExitStatus::Ok;
}
