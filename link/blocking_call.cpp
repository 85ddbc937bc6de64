#include "blocking_call.h"

namespace {

long RunOnCallingThread(const BlockingCall& call) {
    return call();
}

BlockingCallRunner g_runner = &RunOnCallingThread;

} // namespace

void SetBlockingCallRunner(BlockingCallRunner runner) {
    g_runner = runner ? runner : &RunOnCallingThread;
}

long RunBlockingCall(const BlockingCall& call) {
    return g_runner(call);
}
