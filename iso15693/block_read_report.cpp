#include "iso15693/block_read_decoder.h"
#include "log/traffic_log.h"

std::optional<QString> DecodeMultipleBlockRead(const QString& reply, const QString& blockCountEntry,
                                               int option) {
    const std::optional<MultipleBlockRead> read =
        ReadMultipleBlockReply(reply, blockCountEntry, option);
    if (!read)
        return std::nullopt;
    if (!read->note.isEmpty())
        Log(read->note);
    return read->data;
}
