#include "pty_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

QString SystemError(const QString& what) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray LinkTarget(const QString& link) {
    char target[4096];
    const ssize_t length =
        ::readlink(QFile::encodeName(link).constData(), target, sizeof target - 1);
    return length < 0 ? QByteArray() : QByteArray(target, length);
}

bool IsOtherThanLink(const QString& path) {
    struct stat existing {};
    return ::lstat(QFile::encodeName(path).constData(), &existing) == 0 &&
           !S_ISLNK(existing.st_mode);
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

// Links under a temporary name and renames the link into place: a stale link is replaced at once.
bool PtyLine::PlaceLink(const QByteArray& target, const QString& linkPath, QString* error) {
    const QByteArray link = QFile::encodeName(linkPath);
    const QByteArray temporary =
        link + ".new." + QByteArray::number(::getpid()) + '.' + QByteArray::number(master_);
    ::unlink(temporary.constData());
    if (::symlink(target.constData(), temporary.constData()) != 0) {
        return Fail(error, SystemError(QStringLiteral("link ") + linkPath));
    }
    if (::rename(temporary.constData(), link.constData()) != 0) {
        const QString message = SystemError(QStringLiteral("link ") + linkPath);
        ::unlink(temporary.constData());
        return Fail(error, message);
    }
    return true;
}

bool PtyLine::Open(const QString& linkPath, const QString& stablePath, QString* error) {
    Close();
    for (const QString& path : {linkPath, stablePath}) {
        if (IsOtherThanLink(path)) {
            return Fail(error, path + QStringLiteral(" exists and is not a link"));
        }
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

    // COMn leads to the stable name relatively, as /dev/serial/by-id leads to /dev.
    if (!PlaceLink(name, stablePath, error)) {
        return false;
    }
    stablePath_ = stablePath;
    const QByteArray target =
        QFile::encodeName(QFileInfo(linkPath).absoluteDir().relativeFilePath(stablePath));
    if (!PlaceLink(target, linkPath, error)) {
        return false;
    }
    linkPath_ = linkPath;
    linkTarget_ = target;
    return true;
}

void PtyLine::Close() {
    // Another board may have taken the name COMn since; its link stays.
    if (!linkPath_.isEmpty() && LinkTarget(linkPath_) == linkTarget_) {
        ::unlink(QFile::encodeName(linkPath_).constData());
    }
    if (!stablePath_.isEmpty() && LinkTarget(stablePath_) == QFile::encodeName(slavePath_)) {
        ::unlink(QFile::encodeName(stablePath_).constData());
    }
    linkPath_.clear();
    linkTarget_.clear();
    stablePath_.clear();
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
    if (slave_ < 0) {
        return 0;
    }
    // A poll makes the line queue what the master wrote and the kernel has not queued yet (its
    // worker may run late on a busy machine), which the count alone would miss.
    pollfd in{slave_, POLLIN, 0};
    ::poll(&in, 1, 0);
    int count = 0;
    return ::ioctl(slave_, FIONREAD, &count) == 0 ? count : 0;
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
