#include "control_fifo.h"

#include "board_control.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A line longer than any control is taken as it is, so a stream without line feeds cannot grow
// the buffer without end.
constexpr qsizetype kLongestLine = 1024;

QString SystemError(const QString& what) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

int OpenForReading(const QByteArray& path) {
    return ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// The most a file of controls written where no FIFO was can hold.
constexpr qint64 kLongestLeftover = 4096;

// A plain file at the control path, holding nothing but controls: what "echo unplug > PATH" leaves
// once the FIFO of a board that has ended is gone. Anything else there is somebody's file.
bool IsLeftoverOfControls(const QByteArray& path, const struct stat& existing) {
    if (!S_ISREG(existing.st_mode) || existing.st_size > kLongestLeftover)
        return false;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    int controls = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QByteArray control = line.trimmed();
        if (control.isEmpty())
            continue;
        if (!ParseBoardControl(control, std::numeric_limits<int>::max()).problem.isEmpty())
            return false;
        ++controls;
    }
    return controls > 0;
}

// Whether some program reads the FIFO: opening it for writing without waiting succeeds only then.
// A board that has just ended may still be seen for a moment (the watch of its FIFO lets the last
// writers in as it removes it), so a reader is looked for again before it counts.
bool IsRead(const QByteArray& path) {
    constexpr int kLooks = 10;
    constexpr useconds_t kBetweenLooksUs = 50'000;
    for (int look = 0; look < kLooks; ++look) {
        if (look > 0)
            ::usleep(kBetweenLooksUs);
        const int probe = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0)
            return false;
        ::close(probe);
    }
    return true;
}

// Writers that wait to open a FIFO nobody reads (from before the watch of a board that was
// killed) are let through before it is removed: they write, and what they wrote is dropped.
void ReleaseWaitingWriters(const QByteArray& path) {
    const int fd = OpenForReading(path);
    if (fd < 0)
        return;
    constexpr int kWritersMs = 50;
    pollfd in{fd, POLLIN, 0};
    char buffer[512];
    while (::poll(&in, 1, kWritersMs) > 0 && ::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}

} // namespace

ControlFifo::~ControlFifo() {
    if (fd_ >= 0) {
        // Not left behind: a writer would wait for a reader that never comes.
        ::unlink(QFile::encodeName(path_).constData());
        ::close(fd_);
    }
}

bool ControlFifo::Open(const QString& path, QString* error) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat existing {};
    if (::lstat(encoded.constData(), &existing) == 0) {
        if (IsLeftoverOfControls(encoded, existing)) {
            ::unlink(encoded.constData());
        } else if (!S_ISFIFO(existing.st_mode)) {
            *error = path + QStringLiteral(" exists and is not a FIFO");
            return false;
        }
    }
    if (::lstat(encoded.constData(), &existing) == 0) {
        if (IsRead(encoded)) {
            *error = path + QStringLiteral(" is in use: another program reads its controls");
            return false;
        }
        ReleaseWaitingWriters(encoded);
        ::unlink(encoded.constData());
    }
    if (::mkfifo(encoded.constData(), 0600) != 0) {
        *error = SystemError(QStringLiteral("mkfifo ") + path);
        return false;
    }
    fd_ = OpenForReading(encoded);
    if (fd_ < 0) {
        *error = SystemError(QStringLiteral("open ") + path);
        ::unlink(encoded.constData());
        return false;
    }
    path_ = path;
    return true;
}

// After the last writer closed, the old descriptor would report a hang-up for ever. The new one
// is opened before the old one closes, so the FIFO always has a reader and no writer in between
// loses what it wrote. A FIFO removed meanwhile ends the controls.
void ControlFifo::Reopen() {
    const int next = OpenForReading(QFile::encodeName(path_));
    ::close(fd_);
    fd_ = next;
}

QByteArrayList ControlFifo::ReadLines() {
    QByteArrayList lines;
    if (fd_ < 0) {
        return lines;
    }
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            pending_.append(buffer, got);
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got == 0) {
            // Every writer has closed: what is left is a whole line.
            pending_.append('\n');
            Reopen();
        }
        break;
    }
    qsizetype start = 0;
    for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n', start)) {
        if (end > start) {
            lines.append(pending_.mid(start, end - start));
        }
        start = end + 1;
    }
    pending_.remove(0, start);
    if (pending_.size() > kLongestLine) {
        lines.append(pending_);
        pending_.clear();
    }
    return lines;
}
