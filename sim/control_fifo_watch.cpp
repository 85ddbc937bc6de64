#include "control_fifo_watch.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only calls that are safe after a fork run here: the board may have threads by the time a
// test starts a second watch.
[[noreturn]] void Watch(const char* path, int reader, dev_t device, ino_t inode, pid_t board) {
    // The board's end is the one signal that counts; the terminal's Ctrl-C is the board's to
    // handle, and its SIGTERM ends the watch as the board's end does.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    for (int fd = 0; fd < 1024; ++fd) {
        if (fd != reader)
            ::close(fd);
    }
    ::prctl(PR_SET_PDEATHSIG, SIGUSR1);
    if (::getppid() == board) {
        sigset_t ends;
        sigemptyset(&ends);
        sigaddset(&ends, SIGUSR1);
        sigaddset(&ends, SIGTERM);
        while (::sigwaitinfo(&ends, nullptr) < 0 && errno == EINTR) {
        }
    }
    // A FIFO that a later board put at the path is that board's.
    struct stat now {};
    if (::lstat(path, &now) == 0 && now.st_dev == device && now.st_ino == inode)
        ::unlink(path);
    ::close(reader);
    ::_exit(0);
}

} // namespace

bool WatchControlFifo(const QString& path, QString* error) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat fifo {};
    if (::stat(encoded.constData(), &fifo) != 0 || !S_ISFIFO(fifo.st_mode)) {
        *error = path + QStringLiteral(": the control FIFO is gone");
        return false;
    }
    const int reader = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK);
    if (reader < 0) {
        *error = QStringLiteral("open %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const pid_t board = ::getpid();
    const pid_t watch = ::fork();
    if (watch == 0)
        Watch(encoded.constData(), reader, fifo.st_dev, fifo.st_ino, board);
    ::close(reader);
    if (watch < 0) {
        *error = QStringLiteral("fork: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    return true;
}
