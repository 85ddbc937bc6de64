#include "control_fifo_watch.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Long enough for a writer let in at the end to write its line, short beside any wait.
constexpr int kLastWritersMs = 20;

// Only calls that are safe after a fork run here: the board may have threads by the time a
// test starts a second watch.
[[noreturn]] void Watch(const char* path, dev_t device, ino_t inode, pid_t board) {
    // The board's end is the one signal that counts; the terminal's Ctrl-C is the board's to
    // handle, and its SIGTERM ends the watch as the board's end does.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    for (int fd = 0; fd < 1024; ++fd)
        ::close(fd);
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
    if (::lstat(path, &now) != 0 || !S_ISFIFO(now.st_mode) || now.st_dev != device ||
        now.st_ino != inode)
        ::_exit(0);
    // Opened for reading first, so a writer that came since the board ended and waits to open
    // it is let through; then it goes, and later writers find no FIFO.
    const int reader = ::open(path, O_RDONLY | O_NONBLOCK);
    ::unlink(path);
    if (reader >= 0) {
        pollfd in{reader, POLLIN, 0};
        char buffer[512];
        while (::poll(&in, 1, kLastWritersMs) > 0 && ::read(reader, buffer, sizeof buffer) > 0) {
        }
        ::close(reader);
    }
    ::_exit(0);
}

} // namespace

ControlFifoWatch::~ControlFifoWatch() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool ControlFifoWatch::Start(const QString& path, QString* error) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat fifo {};
    if (::stat(encoded.constData(), &fifo) != 0 || !S_ISFIFO(fifo.st_mode)) {
        *error = path + QStringLiteral(": the control FIFO is gone");
        return false;
    }
    const pid_t board = ::getpid();
    const pid_t watch = ::fork();
    if (watch == 0)
        Watch(encoded.constData(), fifo.st_dev, fifo.st_ino, board);
    if (watch < 0) {
        *error = QStringLiteral("fork: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    pid_ = watch;
    return true;
}
