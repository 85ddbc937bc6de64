#pragma once

#include <chrono>

// Ctrl-C (SIGINT) and SIGTERM during a search, on Windows Ctrl-C, Ctrl-Break and closing the
// console: instead of ending the process, they end the wait under way on the line (wait_abort.h)
// and ask the search to stop before its next exchange, so the results so far are written out and
// the port is closed cleanly.

// Installs the handlers; false when waits cannot be ended early on this system.
bool CatchStopSignals();
bool StopRequested();

// Sleeps until the time point, or less when a stop is requested meanwhile.
void SleepUnlessStopped(std::chrono::steady_clock::time_point until);
