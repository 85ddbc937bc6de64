#pragma once

#include <QString>

// A board killed outright (SIGKILL) cannot remove its control FIFO, and a writer that opens a FIFO
// nobody reads waits for ever. A small process of the board's own outlives it just long enough:
// when the board ends, however it ends, it lets in the writers that came since (by opening the
// FIFO for reading), removes the FIFO if it is still the board's, and goes. A writer then finds
// no FIFO: "echo unplug > PATH" writes a plain file and returns, and the next board started with
// that path takes the file away.
//
// Started once the FIFO exists and before the board opens its line or starts a thread, so that
// the watch holds nothing of the board's. A board that ends as it should removes the FIFO itself
// and ends the watch first (the end of the returned object does), so the watch never touches
// what comes at the path after it. Returns false (with the reason) when it could not be started.
class ControlFifoWatch {
public:
    ControlFifoWatch() = default;
    ~ControlFifoWatch(); // ends the watch without it touching the FIFO
    ControlFifoWatch(const ControlFifoWatch&) = delete;
    ControlFifoWatch& operator=(const ControlFifoWatch&) = delete;

    bool Start(const QString& path, QString* error);

private:
    int pid_ = -1;
};
