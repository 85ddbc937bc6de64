#include "blocking_call.h"

#include "link_state.h"

namespace {

long RunOnCallingThread(const BlockingCall& call) {
    return call();
}

BlockingCallRunner g_runner = &RunOnCallingThread;

const LibraryGlobals kBlockingCallGlobals{StateOf(kLinkLibrary, "g_runner", g_runner)};

} // namespace

void SetBlockingCallRunner(BlockingCallRunner runner) {
    g_runner = runner ? runner : &RunOnCallingThread;
}

long RunBlockingCall(const BlockingCall& call) {
    return g_runner(call);
}
