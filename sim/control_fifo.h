#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// A FIFO a shell can drive the board through (echo unplug > PATH): created at start, removed at
// the end. Any number of writers may come and go; what they write is taken line by line. A writer
// that closes without a final line feed ends its line too, unless the next writer is already in.
class ControlFifo {
public:
    ControlFifo() = default;
    ~ControlFifo(); // removes the FIFO
    ControlFifo(const ControlFifo&) = delete;
    ControlFifo& operator=(const ControlFifo&) = delete;

    // Creates the FIFO at path, replacing one that nobody reads any more (writers waiting on it are
    // let through first) and a plain file of nothing but controls (what a writer leaves where a
    // FIFO was removed). Refused when something else is there, or when a live program reads the
    // FIFO.
    bool Open(const QString& path, QString* error);
    // For poll(); -1 while not open, and once the FIFO was removed by someone else. It may
    // change after ReadLines.
    int Fd() const { return fd_; }
    // The whole lines that came since the last call, without their line feeds.
    QByteArrayList ReadLines();

private:
    void Reopen();

    int fd_ = -1;
    QString path_;
    QByteArray pending_;
};
