#include "line_clock.h"

#include <algorithm>
#include <ctime>

namespace sim {

namespace {

// Long waits are cut into slices of this length so that a stop request is not held up.
constexpr qint64 kStopCheckNs = 5'000'000;

timespec ToTimespec(qint64 ns) {
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

} // namespace

qint64 NowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool SleepUntil(qint64 deadlineNs, const std::atomic<bool>& stop) {
    for (;;) {
        if (stop.load()) {
            return false;
        }
        const qint64 now = NowNs();
        if (now >= deadlineNs) {
            return true;
        }
        const timespec until = ToTimespec(std::min(deadlineNs, now + kStopCheckNs));
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    }
}

} // namespace sim
