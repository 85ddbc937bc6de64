#pragma once

#include "iso15693/block_read_decoder.h"

// ReadMultipleBlockReply with its note written to the traffic log.
std::optional<MultipleBlockRead>
ReportMultipleBlockRead(const QString& reply, const QString& blockCountEntry, int option);
// The same, giving the blocks' data only, as the page shows it.
std::optional<QString> DecodeMultipleBlockRead(const QString& reply, const QString& blockCountEntry,
                                               int option);
