#pragma once

#include <QList>
#include <QString>

#include <optional>

// A block's security status byte of ISO/IEC 15693-3: bit 0 set means the block is locked.
inline constexpr int kBlockLockedBit = 0x01;

// The security status bytes of a Get Multiple Block Security Status reply: one per block after the
// response flags byte of the first bracketed group, in block order. Nothing when there is no
// complete group, or it holds anything but pairs of hexadecimal digits after its flags byte.
std::optional<QList<int>> ReadBlockSecurityReply(const QString& reply);
