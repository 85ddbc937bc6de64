#pragma once

#include "port_timeouts.h"

#include <QString>

// One serial line over POSIX termios and poll(): exclusive access, raw 115200 8N1, and reads and
// writes that end under the five time-outs. After a line error every read and write fails until
// the line is closed, as with abort-on-error.
class SerialLine {
public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens a terminal device for exclusive use and discards input waiting in it. Fails for
    // anything that is not a terminal character device, and for a line in use elsewhere.
    bool Open(const QString& devicePath);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    bool ApplyLineSettings();
    PortTimeouts Timeouts() const { return m_timeouts; }
    void SetTimeouts(const PortTimeouts& timeouts) { m_timeouts = timeouts; }

    // Bytes written, or -1 when the write failed.
    long Write(const char* data, long size);
    // Bytes read, which may be 0 after a time-out, or -1 when the read failed.
    long Read(char* buffer, long size);

private:
    long Fail(long done);

    int m_fd = -1;
    PortTimeouts m_timeouts;
    bool m_lineError = false;
};
