#pragma once

#include "board_faults.h"

#include <QByteArray>

#include <random>

namespace sim {

inline constexpr int kOversizedReplyBytes = 3000;

// Random bytes 0x01..0xFF without CR and LF, 16 to 400 of them, rich in the characters the
// tool's reply scans look for ('[', ']', ',', 'z').
QByteArray Noise(std::mt19937& random);

// The reply as the content faults distort it: garbage replaces it, oversized pads it past what
// the tool reads, zero byte puts a 0x00 in its middle. Timing faults are the line's business.
QByteArray DistortReply(QByteArray reply, const BoardFaults& faults, std::mt19937& random);

} // namespace sim
