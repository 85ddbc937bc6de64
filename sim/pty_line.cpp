#include "pty_line.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

QString SystemError(const QString& what) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

QString LinkTarget(const QByteArray& link) {
    char target[4096];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    return length < 0 ? QString() : QString::fromLocal8Bit(target, length);
}

} // namespace

PtyLine::~PtyLine() {
    Close();
}

bool PtyLine::Fail(QString* error, const QString& what) {
    if (error != nullptr) {
        *error = what;
    }
    Close();
    return false;
}

bool PtyLine::Open(const QString& linkPath, QString* error) {
    Close();
    const QByteArray link = QFile::encodeName(linkPath);
    struct stat existing {};
    if (::lstat(link.constData(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        return Fail(error, linkPath + QStringLiteral(" exists and is not a link"));
    }

    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        return Fail(error, SystemError(QStringLiteral("posix_openpt")));
    }
    char name[256];
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        return Fail(error, SystemError(QStringLiteral("pseudo-terminal set-up")));
    }
    slavePath_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        return Fail(error, SystemError(QStringLiteral("open ") + slavePath_));
    }
    // Raw from the start: with echo on, the slave would send the board's own replies back.
    termios settings{};
    if (::tcgetattr(slave_, &settings) != 0) {
        return Fail(error, SystemError(QStringLiteral("tcgetattr")));
    }
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    if (::tcsetattr(slave_, TCSANOW, &settings) != 0) {
        return Fail(error, SystemError(QStringLiteral("tcsetattr")));
    }
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
        return Fail(error, SystemError(QStringLiteral("fcntl")));
    }

    // Link under a temporary name and rename it into place: a stale link is replaced at once.
    const QByteArray temporary =
        link + ".new." + QByteArray::number(::getpid()) + '.' + QByteArray::number(master_);
    ::unlink(temporary.constData());
    if (::symlink(name, temporary.constData()) != 0) {
        return Fail(error, SystemError(QStringLiteral("link ") + linkPath));
    }
    if (::rename(temporary.constData(), link.constData()) != 0) {
        const QString message = SystemError(QStringLiteral("link ") + linkPath);
        ::unlink(temporary.constData());
        return Fail(error, message);
    }
    linkPath_ = linkPath;
    return true;
}

void PtyLine::Close() {
    if (!linkPath_.isEmpty()) {
        const QByteArray link = QFile::encodeName(linkPath_);
        // Another board may have taken the name since; its link stays.
        if (LinkTarget(link) == slavePath_) {
            ::unlink(link.constData());
        }
        linkPath_.clear();
    }
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    slavePath_.clear();
}

int PtyLine::UnreadBytes() const {
    int count = 0;
    return slave_ >= 0 && ::ioctl(slave_, FIONREAD, &count) == 0 ? count : 0;
}

void PtyLine::ClearAbandonedExclusive() {
    if (slave_ < 0) {
        return;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0;
    if (::fcntl(slave_, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK) {
        ::ioctl(slave_, TIOCNXCL);
    }
}

} // namespace sim
