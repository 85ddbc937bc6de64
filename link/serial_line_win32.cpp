#include "serial_line.h"

#include "wait_abort.h"
#include "wait_abort_win32.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Receive errors: framing, parity, break, and overruns in the device or in the driver's buffer.
constexpr DWORD kLineErrors = CE_FRAME | CE_RXPARITY | CE_BREAK | CE_OVERRUN | CE_RXOVER;

SerialLine::OpenError OpenErrorOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
        return SerialLine::OpenError::NoDevice;
    // A COM port that another program holds refuses with access denied; a sharing violation or
    // a lock (Wine's word for a line a Linux program holds) says the same.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
        return SerialLine::OpenError::InUse;
    default:
        return SerialLine::OpenError::Other;
    }
}

COMMTIMEOUTS CommTimeoutsOf(const PortTimeouts& timeouts) {
    COMMTIMEOUTS comm{};
    comm.ReadIntervalTimeout = DWORD(timeouts.readInterval);
    comm.ReadTotalTimeoutMultiplier = DWORD(timeouts.readMultiplier);
    comm.ReadTotalTimeoutConstant = DWORD(timeouts.readConstant);
    comm.WriteTotalTimeoutMultiplier = DWORD(timeouts.writeMultiplier);
    comm.WriteTotalTimeoutConstant = DWORD(timeouts.writeConstant);
    return comm;
}

PortTimeouts PortTimeoutsOf(const COMMTIMEOUTS& comm) {
    PortTimeouts timeouts;
    timeouts.readInterval = int(comm.ReadIntervalTimeout);
    timeouts.readMultiplier = int(comm.ReadTotalTimeoutMultiplier);
    timeouts.readConstant = int(comm.ReadTotalTimeoutConstant);
    timeouts.writeMultiplier = int(comm.WriteTotalTimeoutMultiplier);
    timeouts.writeConstant = int(comm.WriteTotalTimeoutConstant);
    return timeouts;
}

long long Milliseconds(Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// How one overlapped operation ended.
struct Transfer {
    DWORD done = 0;
    bool failed = false;  // the call failed: the device has gone, or the driver aborted on error
    bool aborted = false; // an abort of waits ended it
};

// Whether an operation that did not succeed was only ended early: by its time-outs (Wine tells a
// read they ended as ERROR_TIMEOUT, Windows as a success with fewer bytes), or by the cancel of an
// abort of waits.
bool EndedEarly(DWORD error, const Transfer& transfer) {
    return error == ERROR_TIMEOUT || (error == ERROR_OPERATION_ABORTED && transfer.aborted);
}

// How often the input queue is looked at while a read waits for its first byte.
constexpr DWORD kFirstBytePollMs = 2;

} // namespace

// Every operation is overlapped, so that a wait on the line can end on an abort of waits: the
// wait is for the operation and the abort event at once, and an abort cancels the operation.
struct SerialLine::Platform {
    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
    long Fail(long done);
    long FailRead(long received);
    long FailOnLineError();
    // Takes the driver's error flags (and with them its abort on error). status, when given,
    // receives the queues' state.
    enum class Check { Clear, LineError, Failed };
    Check CheckLine(COMSTAT* status = nullptr);
    bool LineErrorSeen(COMSTAT* status = nullptr) { return CheckLine(status) == Check::LineError; }
    // Waits for the end of the operation started, which the port's time-outs bound.
    Transfer Run(BOOL started, OVERLAPPED& overlapped);
    Transfer Read(char* buffer, long size);
    Transfer Write(const char* data, long size);
    // Reads under time-outs of its own for this one read, then puts the port's back.
    long ReadUnder(char* buffer, long size, const COMMTIMEOUTS& once, const PortTimeouts& port);
    long FinishRead(const Transfer& read);
    enum class FirstByte { Arrived, NotYet, Failed, LineError };
    FirstByte WaitForFirstByte(long long limitMs);

    HANDLE handle = INVALID_HANDLE_VALUE;
    // The event of the one operation in flight.
    HANDLE ioEvent = nullptr;
    bool lineError = false;
    // What the last read had received when the port failed under it.
    long cut = 0;
};

long SerialLine::Platform::Fail(long done) {
    lineError = true;
    return done > 0 ? done : -1;
}

// A port that fails under a read fails the read: the bytes that came are a cut reply, kept for
// the log alone.
long SerialLine::Platform::FailRead(long received) {
    lineError = true;
    cut = received;
    return -1;
}

// A line error fails the read as a whole: what arrived before it cannot be trusted.
long SerialLine::Platform::FailOnLineError() {
    lineError = true;
    return -1;
}

SerialLine::Platform::Check SerialLine::Platform::CheckLine(COMSTAT* status) {
    DWORD errors = 0;
    COMSTAT state{};
    if (!ClearCommError(handle, &errors, &state))
        return Check::Failed;
    if (status)
        *status = state;
    return (errors & kLineErrors) != 0 ? Check::LineError : Check::Clear;
}

Transfer SerialLine::Platform::Run(BOOL started, OVERLAPPED& overlapped) {
    Transfer result;
    if (!started && GetLastError() != ERROR_IO_PENDING) {
        result.failed = true;
        return result;
    }
    if (!started) {
        const HANDLE abortEvent = WaitAbortEvent();
        const HANDLE events[2] = {ioEvent, abortEvent};
        const DWORD count = abortEvent ? 2 : 1;
        if (WaitForMultipleObjects(count, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
            result.aborted = true;
            CancelIoEx(handle, &overlapped);
        }
    }
    // After a cancel this waits for the operation to let go of its buffer.
    if (!GetOverlappedResult(handle, &overlapped, &result.done, TRUE))
        result.failed = !EndedEarly(GetLastError(), result);
    return result;
}

Transfer SerialLine::Platform::Read(char* buffer, long size) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = ioEvent;
    const BOOL started = ReadFile(handle, buffer, DWORD(size), nullptr, &overlapped);
    return Run(started, overlapped);
}

Transfer SerialLine::Platform::Write(const char* data, long size) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = ioEvent;
    const BOOL started = WriteFile(handle, data, DWORD(size), nullptr, &overlapped);
    return Run(started, overlapped);
}

long SerialLine::Platform::FinishRead(const Transfer& read) {
    if (LineErrorSeen())
        return FailOnLineError();
    if (read.failed)
        return FailRead(long(read.done));
    return long(read.done);
}

long SerialLine::Platform::ReadUnder(char* buffer, long size, const COMMTIMEOUTS& once,
                                     const PortTimeouts& port) {
    COMMTIMEOUTS readOnce = once;
    if (!SetCommTimeouts(handle, &readOnce))
        return Fail(0);
    const Transfer read = Read(buffer, size);
    COMMTIMEOUTS restored = CommTimeoutsOf(port);
    SetCommTimeouts(handle, &restored);
    return FinishRead(read);
}

// The platform has no time-out for a first byte, and a wait for the driver's word of one
// (EV_RXCHAR) cannot be relied on (Wine cancels it at once on a line without modem signals): the
// input queue is looked at every few milliseconds instead, which delays a reply that comes by at
// most that much; its bytes wait in the queue meanwhile.
SerialLine::Platform::FirstByte SerialLine::Platform::WaitForFirstByte(long long limitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    const HANDLE abortEvent = WaitAbortEvent();
    for (;;) {
        COMSTAT status{};
        switch (CheckLine(&status)) {
        case Check::LineError:
            return FirstByte::LineError;
        case Check::Failed:
            return FirstByte::Failed;
        case Check::Clear:
            break;
        }
        if (status.cbInQue > 0)
            return FirstByte::Arrived;
        const long long left = Milliseconds(deadline - Clock::now());
        if (left <= 0 || WaitAbortRequested())
            return FirstByte::NotYet;
        const DWORD step = DWORD(std::min<long long>(left, kFirstBytePollMs));
        if (abortEvent)
            WaitForSingleObject(abortEvent, step);
        else
            Sleep(step);
    }
}

SerialLine::SerialLine() : m_platform(std::make_unique<Platform>()) {}

SerialLine::~SerialLine() {
    Close();
}

bool SerialLine::IsOpen() const {
    return m_platform->IsOpen();
}

bool SerialLine::Open(const QString& devicePath, std::optional<std::uint64_t> requiredDevice) {
    Close();
    m_openError = OpenError::None;
    m_openErrno = 0;
    // Windows has no device numbers to hold a port to (its COM numbers stay with their devices).
    if (requiredDevice)
        return RefuseOpen(OpenError::NoDevice);
    const HANDLE handle =
        CreateFileW(reinterpret_cast<LPCWSTR>(devicePath.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return RefuseOpen(OpenErrorOf(error), int(error));
    }
    // Checked before any setting, so nothing but a serial port is ever configured. A handle of
    // no known type reaches no device (Wine opens a COM name whose device has gone so).
    const DWORD type = GetFileType(handle);
    COMMPROP properties{};
    if (type != FILE_TYPE_CHAR || !GetCommProperties(handle, &properties)) {
        CloseHandle(handle);
        return RefuseOpen(type == FILE_TYPE_UNKNOWN ? OpenError::NoDevice : OpenError::NotTerminal);
    }
    const HANDLE ioEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ioEvent == nullptr) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        return RefuseOpen(OpenError::Other, int(error));
    }
    Platform& line = *m_platform;
    line.handle = handle;
    line.ioEvent = ioEvent;
    line.lineError = false;
    m_path = devicePath;
    // The port's time-outs as it has them: the ones a probe does not set stay so.
    COMMTIMEOUTS current{};
    m_timeouts = GetCommTimeouts(handle, &current) ? PortTimeoutsOf(current) : PortTimeouts{};
    return true;
}

std::optional<std::uint64_t> SerialLine::DeviceNumber() const {
    return std::nullopt;
}

void SerialLine::Close() {
    Platform& line = *m_platform;
    if (!line.IsOpen())
        return;
    CloseHandle(line.handle);
    CloseHandle(line.ioEvent);
    line.handle = INVALID_HANDLE_VALUE;
    line.ioEvent = nullptr;
    line.lineError = false;
    m_path.clear();
}

bool SerialLine::ApplyLineSettings() {
    Platform& line = *m_platform;
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!GetCommState(line.handle, &settings))
        return false;
    settings.BaudRate = CBR_115200;
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.fBinary = TRUE;
    settings.fParity = FALSE;
    settings.fAbortOnError = TRUE;
    // Every byte passes as it came: no XON/XOFF, no replacement of bad bytes, no zeros dropped.
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fErrorChar = FALSE;
    settings.fNull = FALSE;
    const bool applied = SetCommState(line.handle, &settings) != 0;
    // Errors from while the line still ran at its former settings are not this line's.
    line.LineErrorSeen();
    return applied;
}

void SerialLine::SetTimeouts(const PortTimeouts& timeouts) {
    m_timeouts = timeouts;
    if (!m_platform->IsOpen())
        return;
    COMMTIMEOUTS comm = CommTimeoutsOf(timeouts);
    SetCommTimeouts(m_platform->handle, &comm);
}

long SerialLine::Write(const char* data, long size) {
    Platform& line = *m_platform;
    if (!line.IsOpen() || line.lineError)
        return -1;
    // An error received since the last read already stops the line.
    if (line.LineErrorSeen())
        return line.FailOnLineError();
    if (size <= 0 || WaitAbortRequested())
        return 0;
    const Transfer write = line.Write(data, size);
    if (write.failed)
        return line.Fail(long(write.done));
    return long(write.done);
}

// A write started is handed to the driver and cannot be taken back; so only when nothing is
// queued or held up, when the driver takes the frame at once, is it written here.
long SerialLine::WriteWithoutWaiting(const char* data, long size) {
    Platform& line = *m_platform;
    if (!line.IsOpen() || line.lineError)
        return -1;
    COMSTAT status{};
    if (line.LineErrorSeen(&status))
        return line.FailOnLineError();
    const bool heldUp = status.fCtsHold || status.fDsrHold || status.fRlsdHold ||
                        status.fXoffHold || status.fXoffSent || status.fTxim;
    if (heldUp || status.cbOutQue > 0)
        return 0;
    return Write(data, size);
}

long SerialLine::Read(char* buffer, long size) {
    Platform& line = *m_platform;
    line.cut = 0;
    if (!line.IsOpen() || line.lineError)
        return -1;
    if (size <= 0 || WaitAbortRequested())
        return line.FinishRead(Transfer{});
    if (m_timeouts.readFirstByte <= 0)
        return line.FinishRead(line.Read(buffer, size));
    // The platform has no time-out for the first byte: wait for it here, no longer than the
    // read's total time-out either, and count the wait off the total of the read that follows.
    const auto start = Clock::now();
    const bool totalLimit = m_timeouts.readMultiplier != 0 || m_timeouts.readConstant != 0;
    const long long total =
        static_cast<long long>(m_timeouts.readMultiplier) * size + m_timeouts.readConstant;
    const long long firstByte = totalLimit ? std::min<long long>(m_timeouts.readFirstByte, total)
                                           : m_timeouts.readFirstByte;
    switch (line.WaitForFirstByte(firstByte)) {
    case Platform::FirstByte::Arrived:
        break;
    case Platform::FirstByte::NotYet:
        return line.FinishRead(Transfer{});
    case Platform::FirstByte::LineError:
        return line.FailOnLineError();
    case Platform::FirstByte::Failed:
        return line.Fail(0);
    }
    if (!totalLimit)
        return line.FinishRead(line.Read(buffer, size));
    COMMTIMEOUTS rest = CommTimeoutsOf(m_timeouts);
    rest.ReadTotalTimeoutMultiplier = 0;
    rest.ReadTotalTimeoutConstant =
        DWORD(std::max(1LL, total - Milliseconds(Clock::now() - start)));
    return line.ReadUnder(buffer, size, rest, m_timeouts);
}

long SerialLine::CutBytes() const {
    return m_platform->cut;
}

long SerialLine::ReadWaiting(char* buffer, long size, int quietMs) {
    Platform& line = *m_platform;
    line.cut = 0;
    if (!line.IsOpen() || line.lineError)
        return -1;
    COMSTAT status{};
    if (line.LineErrorSeen(&status))
        return line.FailOnLineError();
    if (size <= 0 || status.cbInQue == 0 || WaitAbortRequested())
        return 0;
    // The bytes there come at once; a pause of quietMs after one ends the read. An interval of
    // MAXDWORD with no total time-out takes only what is there.
    COMMTIMEOUTS quiet = CommTimeoutsOf(m_timeouts);
    quiet.ReadIntervalTimeout = quietMs > 0 ? DWORD(quietMs) : MAXDWORD;
    quiet.ReadTotalTimeoutMultiplier = 0;
    quiet.ReadTotalTimeoutConstant = 0;
    return line.ReadUnder(buffer, size, quiet, m_timeouts);
}
