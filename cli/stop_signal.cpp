#include "stop_signal.h"

#include "link/wait_abort.h"

#include <algorithm>

bool StopRequested() {
    return WaitAbortRequested();
}

void SleepUnlessStopped(std::chrono::steady_clock::time_point until) {
    using namespace std::chrono;
    while (!StopRequested()) {
        const auto left = ceil<milliseconds>(until - steady_clock::now()).count();
        if (left <= 0)
            return;
        SleepUnlessWaitAborted(int(std::min<long long>(left, 1000)));
    }
}
