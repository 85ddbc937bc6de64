#include "serial_line.h"

#include "line_error_counters.h"
#include "line_error_marks.h"
#include "wait_abort.h"
#include "wait_abort_posix.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

timespec Until(Clock::time_point deadline) {
    const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

bool IsTerminalDevice(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && isatty(fd);
}

std::optional<std::uint64_t> DeviceNumberAt(const QByteArray& path) {
    struct stat status {};
    if (stat(path.constData(), &status) != 0 || !S_ISCHR(status.st_mode))
        return std::nullopt;
    return status.st_rdev;
}

std::optional<std::uint64_t> DeviceNumberOf(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode))
        return std::nullopt;
    return status.st_rdev;
}

// Drivers without counters (pseudo-terminals among them) refuse the request.
std::optional<serial_icounter_struct> ErrorCounters(int fd) {
    serial_icounter_struct counters{};
    if (ioctl(fd, TIOCGICOUNT, &counters) != 0)
        return std::nullopt;
    return counters;
}

// An open-file-description lock: held for as long as this descriptor is open, released by the
// kernel when the process ends however it ends.
bool LockExclusively(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

SerialLine::OpenError OpenErrorOf(int number) {
    switch (number) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
        return SerialLine::OpenError::NoDevice;
    // Exclusive mode set by the holder (TIOCEXCL), or its lock.
    case EBUSY:
    case EAGAIN:
        return SerialLine::OpenError::InUse;
    case EACCES:
    case EPERM:
        return SerialLine::OpenError::NoPermission;
    default:
        return SerialLine::OpenError::Other;
    }
}

// Waits for events on the line, or for an abort of waits. Returns ppoll's result; an abort
// counts as nothing ready.
int WaitForLine(pollfd& line, const timespec* timeout) {
    pollfd fds[2] = {line, {WaitAbortDescriptor(), POLLIN, 0}};
    const int count = fds[1].fd >= 0 ? 2 : 1;
    const int ready = ppoll(fds, nfds_t(count), timeout, nullptr);
    line.revents = fds[0].revents;
    if (ready > 0 && line.revents == 0)
        return 0;
    return ready;
}

// When a read ends: at firstByte when nothing has come by then, at its total time, and after a
// pause of interval following a byte. Each is optional.
struct ReadLimits {
    std::optional<Clock::time_point> firstByte;
    std::optional<Clock::time_point> total;
    std::optional<Clock::duration> interval;
};

} // namespace

struct SerialLine::Platform {
    long Fail(long done);
    long FailRead(long received);
    long FailOnLineError();
    bool CountersMoved();
    long ReadWithin(char* buffer, long size, const ReadLimits& limits);

    int fd = -1;
    bool lineError = false;
    // What the last read had received when the port failed under it.
    long cut = 0;
    // Set while the line discipline marks receive errors in the data.
    bool marking = false;
    LineErrorMarks marks;
    // The driver's error counters at the last look; none when the driver keeps none.
    std::optional<serial_icounter_struct> counters;
};

SerialLine::SerialLine() : m_platform(std::make_unique<Platform>()) {}

SerialLine::~SerialLine() {
    Close();
}

bool SerialLine::IsOpen() const {
    return m_platform->fd >= 0;
}

void SerialLine::SetTimeouts(const PortTimeouts& timeouts) {
    m_timeouts = timeouts;
}

bool SerialLine::Open(const QString& devicePath, std::optional<std::uint64_t> requiredDevice) {
    Close();
    m_openError = OpenError::None;
    m_openErrno = 0;
    const QByteArray path = devicePath.toLocal8Bit();
    // Looked at before the open too: opening a serial device may already change its modem lines.
    if (requiredDevice && DeviceNumberAt(path) != requiredDevice)
        return RefuseOpen(OpenError::NoDevice);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return RefuseOpen(OpenErrorOf(errno), errno);
    // Checked before any setting, so nothing but a terminal (and the device required) is ever
    // configured.
    OpenError refusal = OpenError::None;
    int number = 0;
    if (!IsTerminalDevice(fd)) {
        refusal = OpenError::NotTerminal;
    } else if (requiredDevice && DeviceNumberOf(fd) != requiredDevice) {
        refusal = OpenError::NoDevice;
    } else if (!LockExclusively(fd)) {
        number = errno;
        // Another holder's lock shows as EAGAIN or EACCES; EACCES here is no permission matter.
        refusal = number == EACCES ? OpenError::InUse : OpenErrorOf(number);
    }
    if (refusal != OpenError::None) {
        ::close(fd);
        return RefuseOpen(refusal, number);
    }
    ioctl(fd, TIOCEXCL);
    Platform& line = *m_platform;
    line.fd = fd;
    line.lineError = false;
    line.marking = false;
    line.marks.Reset();
    line.counters = ErrorCounters(fd);
    m_path = devicePath;
    m_timeouts = PortTimeouts{};
    return true;
}

std::optional<std::uint64_t> SerialLine::DeviceNumber() const {
    return m_platform->fd < 0 ? std::nullopt : DeviceNumberOf(m_platform->fd);
}

void SerialLine::Close() {
    Platform& line = *m_platform;
    if (line.fd < 0)
        return;
    // Exclusive mode belongs to the terminal, not to this descriptor: give it back.
    ioctl(line.fd, TIOCNXCL);
    ::close(line.fd);
    line.fd = -1;
    line.lineError = false;
    line.marking = false;
    line.counters.reset();
    m_path.clear();
}

bool SerialLine::ApplyLineSettings() {
    Platform& line = *m_platform;
    termios settings{};
    if (tcgetattr(line.fd, &settings) != 0)
        return false;
    // A byte received with a framing or parity error, and a break, arrive marked (377 0 c,
    // 377 0 0) instead of being dropped or passed on as data; a data byte 377 arrives doubled.
    settings.c_iflag &=
        ~(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    settings.c_iflag |= INPCK | PARMRK;
    settings.c_oflag &= ~OPOST;
    settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    const bool applied = tcsetattr(line.fd, TCSANOW, &settings) == 0;
    // Decoding depends on what the line really does, which may be less than was asked for.
    termios now{};
    line.marking = tcgetattr(line.fd, &now) == 0 && (now.c_iflag & (PARMRK | ISTRIP)) == PARMRK;
    // Errors counted while the line still ran at its former settings are not this line's.
    if (line.counters)
        line.counters = ErrorCounters(line.fd);
    return applied;
}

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

bool SerialLine::Platform::CountersMoved() {
    if (!counters)
        return false;
    const std::optional<serial_icounter_struct> now = ErrorCounters(fd);
    if (!now)
        return false;
    const bool moved = CountersShowLineError(*counters, *now);
    counters = now;
    return moved;
}

long SerialLine::Write(const char* data, long size) {
    Platform& line = *m_platform;
    if (line.fd < 0 || line.lineError)
        return -1;
    // An error received since the last read already stops the line.
    if (line.CountersMoved())
        return line.FailOnLineError();
    const bool limited = m_timeouts.writeMultiplier != 0 || m_timeouts.writeConstant != 0;
    const auto deadline =
        Clock::now() +
        std::chrono::milliseconds(static_cast<long long>(m_timeouts.writeMultiplier) * size +
                                  m_timeouts.writeConstant);
    long written = 0;
    while (written < size) {
        if (WaitAbortRequested())
            break;
        const ssize_t count = ::write(line.fd, data + written, size - written);
        if (count > 0) {
            written += count;
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EINTR)
            return line.Fail(written);
        if (limited && Clock::now() >= deadline)
            break;
        pollfd waiting{line.fd, POLLOUT, 0};
        const timespec wait = Until(deadline);
        if (WaitForLine(waiting, limited ? &wait : nullptr) < 0 && errno != EINTR)
            return line.Fail(written);
        if (waiting.revents & (POLLERR | POLLHUP | POLLNVAL))
            return line.Fail(written);
    }
    return written;
}

long SerialLine::WriteWithoutWaiting(const char* data, long size) {
    Platform& line = *m_platform;
    if (line.fd < 0 || line.lineError)
        return -1;
    if (line.CountersMoved())
        return line.FailOnLineError();
    for (;;) {
        const ssize_t count = ::write(line.fd, data, size);
        if (count >= 0)
            return count;
        if (errno == EAGAIN)
            return 0;
        if (errno != EINTR)
            return line.Fail(0);
    }
}

long SerialLine::Read(char* buffer, long size) {
    const auto start = Clock::now();
    ReadLimits limits;
    if (m_timeouts.readMultiplier != 0 || m_timeouts.readConstant != 0)
        limits.total = start + std::chrono::milliseconds(
                                   static_cast<long long>(m_timeouts.readMultiplier) * size +
                                   m_timeouts.readConstant);
    if (m_timeouts.readFirstByte > 0)
        limits.firstByte = start + std::chrono::milliseconds(m_timeouts.readFirstByte);
    if (m_timeouts.readInterval > 0)
        limits.interval = std::chrono::milliseconds(m_timeouts.readInterval);
    return m_platform->ReadWithin(buffer, size, limits);
}

long SerialLine::CutBytes() const {
    return m_platform->cut;
}

long SerialLine::ReadWaiting(char* buffer, long size, int quietMs) {
    ReadLimits limits;
    limits.firstByte = Clock::now();
    limits.interval = std::chrono::milliseconds(std::max(quietMs, 0));
    return m_platform->ReadWithin(buffer, size, limits);
}

long SerialLine::Platform::ReadWithin(char* buffer, long size, const ReadLimits& limits) {
    cut = 0;
    if (fd < 0 || lineError)
        return -1;
    long received = 0;
    Clock::time_point lastByte;
    while (received < size && !WaitAbortRequested()) {
        std::optional<Clock::time_point> deadline = limits.total;
        const auto earliest = [&deadline](Clock::time_point limit) {
            deadline = deadline ? std::min(*deadline, limit) : limit;
        };
        if (received == 0 && limits.firstByte)
            earliest(*limits.firstByte);
        if (received > 0 && limits.interval)
            earliest(lastByte + *limits.interval);
        // The line is looked at once even when the deadline has passed, so that what is already
        // waiting is never missed.
        pollfd waiting{fd, POLLIN, 0};
        const timespec wait = deadline ? Until(*deadline) : timespec{};
        const int ready = WaitForLine(waiting, deadline ? &wait : nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return FailRead(received);
        }
        if (ready == 0) {
            if (deadline && Clock::now() >= *deadline)
                break;
            continue;
        }
        const ssize_t count = ::read(fd, buffer + received, size - received);
        if (count > 0) {
            lastByte = Clock::now();
            long data = count;
            if (marking) {
                // Marks and doubled bytes shrink in place, so the data never outgrows the
                // request; a mark split at the end of this read completes in the next one.
                const LineErrorMarks::Result decoded = marks.Decode(buffer + received, count);
                if (decoded.error)
                    return FailOnLineError();
                data = decoded.length;
            }
            if (CountersMoved())
                return FailOnLineError();
            received += data;
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // End of file or an error: the device has gone (for example unplugged).
        return FailRead(received);
    }
    if (CountersMoved())
        return FailOnLineError();
    return received;
}
