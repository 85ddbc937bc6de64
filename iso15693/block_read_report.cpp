#include "iso15693/block_read_report.h"

#include "log/traffic_log.h"

std::optional<MultipleBlockRead>
ReportMultipleBlockRead(const QString& reply, const QString& blockCountEntry, int option) {
    const std::optional<MultipleBlockRead> read =
        ReadMultipleBlockReply(reply, blockCountEntry, option);
    if (read && !read->note.isEmpty())
        Log(read->note);
    return read;
}

std::optional<QString> DecodeMultipleBlockRead(const QString& reply, const QString& blockCountEntry,
                                               int option) {
    const std::optional<MultipleBlockRead> read =
        ReportMultipleBlockRead(reply, blockCountEntry, option);
    if (!read)
        return std::nullopt;
    return read->data;
}
