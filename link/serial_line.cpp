#include "serial_line.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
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

// An open-file-description lock: held for as long as this descriptor is open, released by the
// kernel when the process ends however it ends.
bool LockExclusively(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

SerialLine::~SerialLine() {
    Close();
}

bool SerialLine::Open(const QString& devicePath) {
    Close();
    const QByteArray path = devicePath.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Checked before any setting, so nothing but a terminal is ever configured.
    if (!IsTerminalDevice(fd) || !LockExclusively(fd)) {
        ::close(fd);
        return false;
    }
    ioctl(fd, TIOCEXCL);
    tcflush(fd, TCIFLUSH);
    m_fd = fd;
    m_lineError = false;
    m_timeouts = PortTimeouts{};
    return true;
}

void SerialLine::Close() {
    if (m_fd < 0)
        return;
    // Exclusive mode belongs to the terminal, not to this descriptor: give it back.
    ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
    m_lineError = false;
}

bool SerialLine::ApplyLineSettings() {
    termios settings {};
    if (tcgetattr(m_fd, &settings) != 0)
        return false;
    settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | INPCK |
                          IXON | IXOFF | IXANY);
    settings.c_oflag &= ~OPOST;
    settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    return tcsetattr(m_fd, TCSANOW, &settings) == 0;
}

long SerialLine::Fail(long done) {
    m_lineError = true;
    return done > 0 ? done : -1;
}

long SerialLine::Write(const char* data, long size) {
    if (m_fd < 0 || m_lineError)
        return -1;
    const bool limited = m_timeouts.writeMultiplier != 0 || m_timeouts.writeConstant != 0;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(m_timeouts.writeMultiplier) *
                                                     size +
                                                 m_timeouts.writeConstant);
    long written = 0;
    while (written < size) {
        const ssize_t count = ::write(m_fd, data + written, size - written);
        if (count > 0) {
            written += count;
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EINTR)
            return Fail(written);
        if (limited && Clock::now() >= deadline)
            break;
        pollfd waiting{m_fd, POLLOUT, 0};
        const timespec wait = Until(deadline);
        if (ppoll(&waiting, 1, limited ? &wait : nullptr, nullptr) < 0 && errno != EINTR)
            return Fail(written);
        if (waiting.revents & (POLLERR | POLLHUP | POLLNVAL))
            return Fail(written);
    }
    return written;
}

long SerialLine::Read(char* buffer, long size) {
    if (m_fd < 0 || m_lineError)
        return -1;
    const auto start = Clock::now();
    const bool totalLimit = m_timeouts.readMultiplier != 0 || m_timeouts.readConstant != 0;
    const auto totalDeadline =
        start + std::chrono::milliseconds(static_cast<long long>(m_timeouts.readMultiplier) * size +
                                          m_timeouts.readConstant);
    const auto interval = std::chrono::milliseconds(m_timeouts.readInterval);
    long received = 0;
    Clock::time_point lastByte;
    while (received < size) {
        bool limited = totalLimit;
        Clock::time_point deadline = totalDeadline;
        if (received > 0 && m_timeouts.readInterval > 0) {
            deadline = limited ? std::min(deadline, lastByte + interval) : lastByte + interval;
            limited = true;
        }
        if (limited && Clock::now() >= deadline)
            break;
        pollfd waiting{m_fd, POLLIN, 0};
        const timespec wait = Until(deadline);
        const int ready = ppoll(&waiting, 1, limited ? &wait : nullptr, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return Fail(received);
        }
        if (ready == 0)
            continue;
        const ssize_t count = ::read(m_fd, buffer + received, size - received);
        if (count > 0) {
            received += count;
            lastByte = Clock::now();
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // End of file or an error: the device has gone (for example unplugged).
        return Fail(received);
    }
    return received;
}
