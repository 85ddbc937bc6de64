#pragma once

#include "port_timeouts.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

// One serial line: exclusive access, 115200 8N1, and reads and writes that end under the five
// time-outs. After a line error every read and write fails until the line is closed, as with
// abort-on-error. The build chooses the platform's implementation: POSIX termios and poll()
// (serial_line_posix.cpp) or the Win32 communications calls (serial_line_win32.cpp).
class SerialLine {
public:
    // Why the last Open failed.
    enum class OpenError {
        None,
        NoDevice,    // nothing there, or another device than the one required
        NotTerminal, // not a terminal character device (on Windows: not a serial port)
        InUse,       // another program holds the line
        NoPermission,
        Other, // see OpenErrno()
    };

    SerialLine();
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens a terminal device for exclusive use. Input already waiting in it (a reply that came
    // after an earlier read had ended) stays there for ReadWaiting. Fails for
    // anything that is not a terminal character device, for a line in use elsewhere, and, when
    // a device number is required, for any other device (which is then left untouched).
    bool Open(const QString& devicePath, std::optional<std::uint64_t> requiredDevice = {});
    void Close();
    bool IsOpen() const;
    OpenError LastOpenError() const { return m_openError; }
    // The system's error number behind an OpenError::Other: errno, or on Windows GetLastError's.
    int OpenErrno() const { return m_openErrno; }
    // The path the line was opened at, and the number of the device it reached (none on
    // Windows, which has no device numbers).
    QString Path() const { return m_path; }
    std::optional<std::uint64_t> DeviceNumber() const;

    // Raw 8N1 at 115200, abort on error, with receive errors where a read sees them (marked in
    // the data on POSIX, told by the driver on Windows).
    bool ApplyLineSettings();
    PortTimeouts Timeouts() const { return m_timeouts; }
    void SetTimeouts(const PortTimeouts& timeouts);

    // Bytes written, or -1 when the write failed.
    long Write(const char* data, long size);
    // Writes what the line takes without waiting: bytes written (possibly fewer than size, or
    // 0), or -1 when the write failed. The rest, if any, is for Write.
    long WriteWithoutWaiting(const char* data, long size);
    // Bytes read, which may be 0 after a time-out, or -1 when the read failed. A line error
    // (framing, parity, break, overrun) fails the read, whatever arrived before it. So does a
    // port that fails while the read waits (the device gone, a hang-up, a read error): what came
    // before stays at the start of the buffer, CutBytes() long, never a reply.
    // Once an abort of waits is requested (wait_abort.h), a read returns at once with what has
    // arrived, as at a time-out, and a write writes nothing more.
    long Read(char* buffer, long size);
    // Reads what is already waiting in the line, without waiting for a first byte: 0 at once when
    // nothing waits. Once something was waiting, reads on until quietMs pass without a byte (the
    // rest of a late reply still arriving) or size bytes have come; with quietMs 0 it takes only
    // what is there now. -1 when the read failed. Ends at once on an abort of waits.
    long ReadWaiting(char* buffer, long size, int quietMs);
    // The bytes the last Read or ReadWaiting had received when the port failed under it; 0 after
    // a read that did not fail, or failed on a line error.
    long CutBytes() const;

private:
    // The platform's own state of the open line.
    struct Platform;

    bool RefuseOpen(OpenError error, int number = 0) {
        m_openError = error;
        m_openErrno = number;
        return false;
    }

    std::unique_ptr<Platform> m_platform;
    QString m_path;
    OpenError m_openError = OpenError::None;
    int m_openErrno = 0;
    PortTimeouts m_timeouts;
};
