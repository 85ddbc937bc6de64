#pragma once

#include <QString>

#include <optional>

// The data of a Read Single Block reply: the first bracketed group less its response flags byte,
// most significant byte first. Nothing when there is no complete group, or when it holds fewer
// than two characters, anything but hexadecimal digits, or an odd number of them: such a group
// has no byte boundaries to show data by.
std::optional<QString> DecodeBlockRead(const QString& reply);

// The data of a Read Multiple Blocks reply, each block most significant byte first, blocks in
// order. blockCountEntry is the ISO number-of-blocks field (one less than the blocks read).
// The group is refused as for a single block. When the data does not hold the blocks as
// 8 characters each, it is split into blockCountEntry + 1 equal parts of whole bytes, so each
// block keeps its security status byte after it (Option flag); when no such split exists
// (an error reply) the data is reversed as one, as a single block read shows it.
std::optional<QString> DecodeMultipleBlockRead(const QString& reply,
                                               const QString& blockCountEntry);
