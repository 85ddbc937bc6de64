#pragma once

#include "line_error_marks.h"
#include "port_timeouts.h"

#include <QString>
#include <cstdint>
#include <linux/serial.h>
#include <optional>

// One serial line over POSIX termios and poll(): exclusive access, raw 115200 8N1, and reads and
// writes that end under the five time-outs. After a line error every read and write fails until
// the line is closed, as with abort-on-error.
class SerialLine {
public:
    // Why the last Open failed.
    enum class OpenError {
        None,
        NoDevice,    // nothing there, or another device than the one required
        NotTerminal, // not a terminal character device
        InUse,       // another program holds the line
        NoPermission,
        Other, // see OpenErrno()
    };

    SerialLine() = default;
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens a terminal device for exclusive use. Input already waiting in it (a reply that came
    // after an earlier read had ended) stays there for ReadWaiting. Fails for
    // anything that is not a terminal character device, for a line in use elsewhere, and, when
    // a device number is required, for any other device (which is then left untouched).
    bool Open(const QString& devicePath, std::optional<std::uint64_t> requiredDevice = {});
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    OpenError LastOpenError() const { return m_openError; }
    int OpenErrno() const { return m_openErrno; }
    // The path the line was opened at, and the number of the device it reached.
    QString Path() const { return m_path; }
    std::optional<std::uint64_t> DeviceNumber() const;

    // Raw 8N1 at 115200, with receive errors marked in the data so that a read can see them.
    bool ApplyLineSettings();
    PortTimeouts Timeouts() const { return m_timeouts; }
    void SetTimeouts(const PortTimeouts& timeouts) { m_timeouts = timeouts; }

    // Bytes written, or -1 when the write failed.
    long Write(const char* data, long size);
    // Writes what the line takes without waiting: bytes written (possibly fewer than size, or
    // 0), or -1 when the write failed. The rest, if any, is for Write.
    long WriteWithoutWaiting(const char* data, long size);
    // Bytes read, which may be 0 after a time-out, or -1 when the read failed. A line error
    // (framing, parity, break, overrun) fails the read, whatever arrived before it.
    // Once an abort of waits is requested (wait_abort.h), a read returns at once with what has
    // arrived, as at a time-out, and a write writes nothing more.
    long Read(char* buffer, long size);
    // Reads what is already waiting in the line, without waiting for a first byte: 0 at once when
    // nothing waits. Once something was waiting, reads on until quietMs pass without a byte (the
    // rest of a late reply still arriving) or size bytes have come; with quietMs 0 it takes only
    // what is there now. -1 when the read failed. Ends at once on an abort of waits.
    long ReadWaiting(char* buffer, long size, int quietMs);

private:
    struct ReadLimits;
    long ReadWithin(char* buffer, long size, const ReadLimits& limits);

    bool RefuseOpen(OpenError error, int number = 0);
    long Fail(long done);
    long FailOnLineError();
    bool CountersMoved();

    int m_fd = -1;
    QString m_path;
    OpenError m_openError = OpenError::None;
    int m_openErrno = 0;
    PortTimeouts m_timeouts;
    bool m_lineError = false;
    // Set while the line discipline marks receive errors in the data.
    bool m_marking = false;
    LineErrorMarks m_marks;
    // The driver's error counters at the last look; none when the driver keeps none.
    std::optional<serial_icounter_struct> m_counters;
};
