#include "pty_client.h"

#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

PtyClient::PtyClient(const QString& path, bool exclusive) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        openErrno_ = errno;
        return;
    }
    if (exclusive) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ::ioctl(fd_, TIOCEXCL);
        ::fcntl(fd_, F_OFD_SETLK, &lock);
    }
    termios settings{};
    ::tcgetattr(fd_, &settings);
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, B115200);
    ::tcsetattr(fd_, TCSANOW, &settings);
    ::tcflush(fd_, TCIFLUSH);
}

PtyClient::~PtyClient() {
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
}

void PtyClient::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool PtyClient::Write(QByteArrayView bytes) {
    return ::write(fd_, bytes.data(), bytes.size()) == bytes.size();
}

PtyClient::Received PtyClient::Read(int idleMs, int firstByteMs) {
    Received received;
    char buffer[4096];
    for (;;) {
        pollfd in{fd_, POLLIN, 0};
        if (::poll(&in, 1, received.bytes.isEmpty() ? firstByteMs : idleMs) <= 0) {
            break;
        }
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        const qint64 now = NowNs();
        if (received.bytes.isEmpty()) {
            received.firstByteNs = now;
        } else {
            received.longestPauseNs = std::max(received.longestPauseNs, now - received.lastByteNs);
        }
        received.lastByteNs = now;
        received.bytes.append(buffer, got);
        received.arrivals.push_back({now, received.bytes.size()});
    }
    return received;
}

QByteArray PtyClient::ReadCount(int count, int totalMs) {
    QByteArray bytes;
    const qint64 giveUp = NowNs() + qint64(totalMs) * 1'000'000;
    while (bytes.size() < count) {
        const qint64 left = (giveUp - NowNs()) / 1'000'000;
        pollfd in{fd_, POLLIN, 0};
        if (left <= 0 || ::poll(&in, 1, int(left)) <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t got =
            ::read(fd_, buffer, std::min<qsizetype>(sizeof buffer, count - bytes.size()));
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    return bytes;
}

QByteArray PtyClient::Exchange(const QByteArray& payload, int idleMs, int firstByteMs) {
    if (!Write(Frame(payload))) {
        return {};
    }
    return Read(idleMs, firstByteMs).bytes;
}

QByteArray PtyClient::Frame(const QByteArray& payload) {
    const int length = 7 + int(payload.size()) / 2;
    return "01" + QByteArray::number(length & 0xFF, 16).rightJustified(2, '0').toUpper() + '0' +
           QByteArray::number(length >> 8, 16).toUpper() + "0304" + payload + "0000";
}

qint64 PtyClient::NowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::optional<bool> PtyClient::IsExclusive(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == EBUSY ? std::optional<bool>(true) : std::nullopt;
    }
    int exclusive = 0;
    const bool known = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    return known ? std::optional<bool>(exclusive != 0) : std::nullopt;
}
