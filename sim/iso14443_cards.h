#pragma once

#include "board_scenario.h"

#include <QByteArray>

#include <vector>

namespace sim {

// ISO 14443A anticollision result of one card: the UID bytes and check byte of each cascade
// level, cascade tags left out (4-byte UID: 5 bytes, 7-byte: 9, 10-byte: 13).
QByteArray CascadeLevels(const QByteArray& uid);

// The board's answer to its ISO 14443A anticollision: one bracketed group per card, "[]" when
// there is none.
QByteArray AnticollisionReply(const std::vector<BoardScenario::Iso14443ACard>& cards);

// The board's answer to REQB: one bracketed ATQB (0x50, PUPI, application data, protocol info)
// per card, "[]" when there is none.
QByteArray RequestBReply(const std::vector<BoardScenario::Iso14443BCard>& cards);

} // namespace sim
