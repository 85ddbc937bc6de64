#pragma once

#include <functional>

class QObject;

// A handler that waits for the reader blocks the tool, not its windows: while it waits, the
// windows still repaint and answer the desktop and the accessibility bus, but no other handler of
// the tool runs. User input (input_hold.h) and the dialogs' timers are held until the waiting
// handler returns, so everything the tool does happens in the order it would with a blocked
// thread; only the operator's ways out (ways_out.h) act at once.

// Runs call (a blocking read or write of the port) on a helper thread and meanwhile serves the
// window thread's events, holding user input. The busy cursor shows from the wait on until the
// handler has returned. Returns the call's result. Called off the window thread, or while a
// wait already runs, it just calls.
long WaitWithWindowsDrawn(const std::function<long()>& call);

// Whether a handler waits in WaitWithWindowsDrawn now.
bool HandlerIsWaiting();

// Runs callback once the current wait has ended, unless context is gone by then; at once when
// no handler waits.
void AfterHandlerWait(QObject* context, std::function<void()> callback);

// Runs callback from the event loop once the handler that waits now, or last waited, is over
// (or has opened a window of its own).
void AfterWaitingHandler(std::function<void()> callback);
