#include "stop_signal.h"

#include "link/wait_abort.h"

#include <csignal>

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
