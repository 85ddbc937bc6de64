#include "tag_block_reader.h"

#include "command_context.h"
#include "iso15693/hex_text.h"
#include "tag_queries.h"

TagBlockReader BlockReaderOf(const TagQueries& tag, int blockSize) {
    return [&tag, blockSize](int first, int count, QByteArray& bytes) {
        return ReadBlocksOneByOne(tag, blockSize, first, count, bytes);
    };
}

ExitStatus ReadBlocksOneByOne(const TagQueries& tag, int blockSize, int first, int count,
                              QByteArray& bytes) {
    bytes.clear();
    for (int block = first; block < first + count; ++block) {
        QString data;
        if (const ExitStatus read = tag.ReadBlock(block, data); read != ExitStatus::Ok)
            return read;
        if (data.size() != 2 * blockSize)
            return Failure(ExitStatus::Failed, QStringLiteral("block %1 holds %2 bytes, not %3")
                                                   .arg(UpperHexByte(block))
                                                   .arg(data.size() / 2)
                                                   .arg(blockSize));
        // Shown most significant byte first; the memory holds the bytes the other way round.
        bytes += QByteArray::fromHex(ReverseHexBytes(data).toLatin1());
    }
    return ExitStatus::Ok;
}
