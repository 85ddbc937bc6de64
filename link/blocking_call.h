#pragma once

#include <functional>

// A read or write on the port that may block until its time-outs end. The result is the call's
// own (bytes transferred, or -1).
using BlockingCall = std::function<long()>;
using BlockingCallRunner = long (*)(const BlockingCall& call);

// Who waits for the port. By default the calling thread simply blocks; a window program installs
// a runner that keeps its windows drawing meanwhile. A null runner brings the default back.
void SetBlockingCallRunner(BlockingCallRunner runner);

// Runs the call through the installed runner and returns its result.
long RunBlockingCall(const BlockingCall& call);
