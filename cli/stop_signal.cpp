#include "stop_signal.h"

#include "link/wait_abort.h"

#include <algorithm>
#include <csignal>
#include <poll.h>

namespace {

void OnStopSignal(int) {
    RequestWaitAbort();
}

} // namespace

bool CatchStopSignals() {
    if (!EnableWaitAbort())
        return false;
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

bool StopRequested() {
    return WaitAbortRequested();
}

void SleepUnlessStopped(std::chrono::steady_clock::time_point until) {
    using namespace std::chrono;
    while (!StopRequested()) {
        const auto left = ceil<milliseconds>(until - steady_clock::now()).count();
        if (left <= 0)
            return;
        pollfd wake{WaitAbortDescriptor(), POLLIN, 0};
        ::poll(&wake, 1, int(std::min<long long>(left, 1000)));
    }
}
