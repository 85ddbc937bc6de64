#include "iso15693/block_data_decoder.h"

#include "iso15693/hex_text.h"
#include "iso15693/tag_answer.h"

namespace {

constexpr qsizetype kAnswerFlagsDigits = 2;
constexpr int kRefusedNotSupported = 0x01;
constexpr int kRefusedNotRecognised = 0x02;
constexpr int kRefusedOption = 0x03;

} // namespace

std::optional<QList<BlockData>> DecodeBlocksExactly(const QString& reply, int count, int blockSize,
                                                    int option) {
    if (count < 1 || blockSize < 0 || ReadTagAnswer(reply).answer != TagAnswer::Answered)
        return std::nullopt;
    const std::optional<QString> group = FirstReplyGroup(reply);
    if (!group || !IsHexText(*group) || group->size() % 2 != 0)
        return std::nullopt;
    const QString data = group->mid(kAnswerFlagsDigits);
    const qsizetype statusDigits = option != 0 ? 2 : 0;
    if (data.size() % count != 0)
        return std::nullopt;
    const qsizetype partDigits = data.size() / count;
    const qsizetype blockDigits = partDigits - statusDigits;
    if (blockDigits < 2 || blockDigits % 2 != 0 || (blockSize != 0 && blockDigits != 2 * blockSize))
        return std::nullopt;
    QList<BlockData> blocks;
    blocks.reserve(count);
    for (qsizetype at = 0; at < data.size(); at += partDigits) {
        BlockData block;
        if (option != 0)
            block.security = *ParseHexNumber(data.mid(at, statusDigits));
        block.data = ReverseHexBytes(data.mid(at + statusDigits, blockDigits)).toUpper();
        blocks.append(block);
    }
    return blocks;
}

bool RefusesRequest(const QString& reply) {
    const TagAnswerStatus status = ReadTagAnswer(reply);
    if (status.answer == TagAnswer::NoTag)
        return true;
    return status.answer == TagAnswer::Error &&
           (status.errorCode == kRefusedNotSupported || status.errorCode == kRefusedNotRecognised ||
            status.errorCode == kRefusedOption);
}
