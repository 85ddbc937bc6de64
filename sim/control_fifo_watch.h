#pragma once

#include <QString>

// A board killed outright (SIGKILL) cannot remove its control FIFO, and a writer that opens a FIFO
// nobody reads waits for ever. A small process of the board's own outlives it just long enough:
// it holds the FIFO open for reading, so no writer waits while it lives, and when the board ends,
// however it ends, it removes the FIFO (if it is still the board's) and goes. A writer then finds
// no FIFO: "echo unplug > PATH" writes a plain file and returns, and the next board started with
// that path takes the file away.
//
// Started once the FIFO exists and before the board opens its line or starts a thread, so that
// the watch holds nothing of the board's but the FIFO. Returns false (with the reason) when it
// could not be started.
bool WatchControlFifo(const QString& path, QString* error);
