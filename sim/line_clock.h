#pragma once

#include <QtGlobal>

#include <atomic>

namespace sim {

// A real line carries 115200 bit/s with 10 bits per character.
inline constexpr qint64 kLineBytesPerSecond = 11520;

// CLOCK_MONOTONIC in nanoseconds.
qint64 NowNs();

// How long the given number of characters occupies the line.
constexpr qint64 WireNs(qint64 bytes) {
    return bytes * 1'000'000'000 / kLineBytesPerSecond;
}

// Sleeps until the absolute deadline, so that successive waits do not add up their errors.
// Gives up, returning false, as soon as stop is seen set.
bool SleepUntil(qint64 deadlineNs, const std::atomic<bool>& stop);

} // namespace sim
