#pragma once

#include <QList>
#include <QString>

#include <optional>

// A block as a program reads it from a Read Single or Read Multiple Blocks answer.
struct BlockData {
    QString data;      // most significant byte first, upper case
    int security = -1; // with the Option flag, the block's security status byte; else -1
};

// The blocks of an answer to a Read Multiple Blocks request for count blocks of blockSize bytes,
// each most significant byte first; with option, each block's security status byte, which
// travels before its data (ISO/IEC 15693-3). blockSize 0 takes the size from the answer: its
// data split into count equal blocks of whole bytes. Nothing unless the reply's first group is
// a response without error holding exactly those blocks: a reply cut short, or one whose
// length is off, can never pass for a tag's memory.
std::optional<QList<BlockData>> DecodeBlocksExactly(const QString& reply, int count, int blockSize,
                                                    int option);

// Whether the reply is a tag's refusal of the request as such, rather than of its blocks: no
// answer at all ("[]", which ISO 15693 tags give for a command they do not implement), or error
// 01 (not supported), 02 (not recognised) or 03 (option not supported).
bool RefusesRequest(const QString& reply);
