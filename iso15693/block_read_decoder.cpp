#include "iso15693/block_read_decoder.h"

#include "iso15693/hex_text.h"

namespace {

constexpr qsizetype kFlagsDigits = 2;

// The group's text after its response flags byte, when the group can be read as bytes.
std::optional<QString> ResponseData(const QString& reply) {
    const qsizetype open = reply.indexOf(QLatin1Char('['));
    if (open < 0)
        return std::nullopt;
    const qsizetype close = reply.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0)
        return std::nullopt;
    const QString group = reply.mid(open + 1, close - open - 1);
    if (group.size() < kFlagsDigits || group.size() % 2 != 0 || !IsHexText(group))
        return std::nullopt;
    return group.mid(kFlagsDigits);
}

} // namespace

std::optional<QString> DecodeBlockRead(const QString& reply) {
    const std::optional<QString> data = ResponseData(reply);
    if (!data)
        return std::nullopt;
    return ReverseHexBytes(*data);
}

std::optional<QString> DecodeMultipleBlockRead(const QString& reply,
                                               const QString& blockCountEntry) {
    const std::optional<QString> data = ResponseData(reply);
    if (!data)
        return std::nullopt;

    const qsizetype blocks = ParseHexNumber(blockCountEntry).value_or(0) + 1;
    const qsizetype partDigits = data->size() / blocks;
    if (partDigits == 0 || partDigits % 2 != 0 || partDigits * blocks != data->size())
        return ReverseHexBytes(*data);

    QString shown;
    shown.reserve(data->size());
    for (qsizetype k = 0; k < blocks; ++k)
        shown += ReverseHexBytes(data->mid(k * partDigits, partDigits));
    return shown;
}
