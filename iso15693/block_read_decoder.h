#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The data of a Read Single Block reply: the first bracketed group less its response flags byte,
// with its pairs of characters in reverse order, so most significant byte first. The pairs are
// reversed whatever characters they hold. Nothing when there is no complete group, or when it
// holds fewer than two characters or an odd number of them: such a group has no byte boundaries
// to show data by.
std::optional<QString> DecodeBlockRead(const QString& reply);

// What a Read Multiple Blocks reply shows.
struct MultipleBlockRead {
    QString data;       // the blocks in order, each most significant byte first
    QStringList blocks; // the same, one entry per block (a part block last)
    QString note; // for the log when the reply does not hold the blocks asked; empty otherwise
};

// The data of a Read Multiple Blocks reply; blockCountEntry is the ISO number-of-blocks field
// (one less than the blocks asked), option whether the request carried the Option flag, which
// puts a security status byte before each block. The group is refused as for a single block.
// When the data splits into as many equal parts as blocks were asked, each of at least a
// 4-byte block (with its status byte), those are the blocks: tags with larger blocks read
// whole. Otherwise the blocks are 4 bytes (and the status byte) each, as many as came, and a
// part block left at the end is shown last, reversed on its own; the note says how many came.
// Each block is reversed on its own. An error reply holds no block and shows its code.
std::optional<MultipleBlockRead> ReadMultipleBlockReply(const QString& reply,
                                                        const QString& blockCountEntry, int option);

// ReadMultipleBlockReply with its note written to the traffic log: block_read_report.h.

// A block as these decoders show it. With the Option flag its security status byte, which
// travelled before the data, comes out last; this takes it off again.
struct ShownBlock {
    QString data;           // most significant byte first
    QString securityStatus; // two digits with the Option flag, else empty
};
ShownBlock SplitShownBlock(const QString& shown, int option);
