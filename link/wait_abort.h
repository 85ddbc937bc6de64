#pragma once

// A way to end the line's waits early, for a program that stops on Ctrl-C while a read waits for
// a reader that may stay silent for 41 s. Until a program enables it nothing changes: reads and
// writes end only as their time-outs say.

// Makes the requests possible; call once before the handler that requests is installed.
// Returns false when the wake-up object could not be made.
bool EnableWaitAbort();

// From now on every wait of the line ends at once, on any thread. Safe in a signal handler and
// in a console control handler.
void RequestWaitAbort();
bool WaitAbortRequested();

// Waits run to their time-outs again.
void ClearWaitAbort();

// Sleeps for milliseconds, or less when an abort is requested meanwhile (at once when one was).
void SleepUnlessWaitAborted(int milliseconds);
