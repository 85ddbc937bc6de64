#include "tag_block_reader.h"

#include "block_reader.h"
#include "command_context.h"
#include "iso15693/hex_text.h"

#include <memory>

TagBlockReader BlockReaderOf(const TagQueries& tag, int blockSize) {
    // One reader for every read of the command, so a tag that refused Read Multiple Blocks once
    // is not asked again.
    auto reader = std::make_shared<BlockReader>(tag, blockSize);
    return [reader, blockSize](int first, int count, QByteArray& bytes) {
        bytes.clear();
        QList<BlockData> blocks;
        if (const ExitStatus read = reader->Read({first, count}, blocks); read != ExitStatus::Ok)
            return read;
        for (int index = 0; index < blocks.size(); ++index) {
            const QString& data = blocks.at(index).data;
            if (data.size() != 2 * blockSize)
                return Failure(ExitStatus::Failed, QStringLiteral("block %1 holds %2 bytes, not %3")
                                                       .arg(UpperHexByte(first + index))
                                                       .arg(data.size() / 2)
                                                       .arg(blockSize));
            // Shown most significant byte first; the memory holds the bytes the other way round.
            bytes += QByteArray::fromHex(ReverseHexBytes(data).toLatin1());
        }
        return ExitStatus::Ok;
    };
}
