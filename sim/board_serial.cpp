#include "board_serial.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

bool IsSerialCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'.' || c == u'_' || c == u'-';
}

// The process that holds the claim, as it wrote itself into the file.
QString Holder(int fd) {
    char text[32] = {};
    const ssize_t length = ::pread(fd, text, sizeof text - 1, 0);
    const QByteArray pid = QByteArray(text, std::max<ssize_t>(length, 0)).trimmed();
    return pid.isEmpty() ? QStringLiteral("another board") : QStringLiteral("process ") + pid;
}

bool SameFile(int fd, const QByteArray& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The process that holds the claim file at path, when a live one does.
std::optional<QString> LiveHolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<QString> holder;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        holder = Holder(fd);
    } else {
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return holder;
}

} // namespace

QString PortNameTakenBy(const QString& linkPath, const QString& stablePath) {
    const QFileInfo link(linkPath);
    if (!link.isSymLink()) {
        return {};
    }
    // COMn leads to a board's stable name; a name that is not a board's is no board's to claim.
    const QFileInfo stable(QFileInfo(link.absoluteDir(), link.symLinkTarget()).absoluteFilePath());
    static const QString kBoardPrefix = QStringLiteral("talven-reader-sim-");
    if (!stable.fileName().startsWith(kBoardPrefix) ||
        stable.absoluteFilePath() == QFileInfo(stablePath).absoluteFilePath()) {
        return {};
    }
    // Whether that board still lives: its serial claim is held, or, without a serial, the process
    // its name was made for still runs. Its pseudo-terminal may outlast a killed board for a
    // moment, so the device alone does not tell.
    QString holder = LiveHolder(stable.absolutePath() + QStringLiteral("/.") + stable.fileName() +
                                QStringLiteral(".lock"))
                         .value_or(QString());
    if (holder.isEmpty()) {
        static const QRegularExpression kUnnamed(QStringLiteral("^talven-reader-sim-(\\d+)-\\d+$"));
        const QRegularExpressionMatch unnamed = kUnnamed.match(stable.fileName());
        const pid_t pid = unnamed.hasMatch() ? pid_t(unnamed.captured(1).toLongLong()) : 0;
        if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM)) {
            return {};
        }
        holder = QStringLiteral("process %1").arg(pid);
    }
    return QStringLiteral("%1 leads to %2, a board that is plugged in (%3)")
        .arg(link.fileName(), stable.fileName(), holder);
}

QString SerialProblem(const QString& serial) {
    if (serial.isEmpty()) {
        return QStringLiteral("the serial number is empty");
    }
    if (serial.size() > kLongestSerial) {
        return QStringLiteral("the serial number is longer than %1 characters").arg(kLongestSerial);
    }
    for (const QChar c : serial) {
        if (!IsSerialCharacter(c)) {
            return QStringLiteral("the serial number may hold only letters, digits, '.', '_' and "
                                  "'-', not '%1'")
                .arg(c);
        }
    }
    return {};
}

SerialClaim::~SerialClaim() {
    Release();
}

bool SerialClaim::Take(const QString& byIdDir, const QString& stableName, const QString& serial,
                       QString* error) {
    Release();
    const QString dir = QFileInfo(byIdDir).canonicalFilePath();
    const QString path = dir + QStringLiteral("/.") + stableName + QStringLiteral(".lock");
    const QByteArray encoded = QFile::encodeName(path);
    // A board that ends removes the file; one that opened it just before must lock the file that
    // is there now, not the removed one.
    for (;;) {
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (error != nullptr) {
                *error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
            }
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (error != nullptr) {
                *error = QStringLiteral("serial %1 is in use in %2: %3 runs a board under it")
                             .arg(serial, QFileInfo(dir).path(), Holder(fd));
            }
            ::close(fd);
            return false;
        }
        if (SameFile(fd, encoded)) {
            const QByteArray pid = QByteArray::number(::getpid()) + '\n';
            // Only the message of a refused second board reads it; the lock is the claim.
            [[maybe_unused]] const bool written =
                ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), pid.size(), 0) > 0;
            fd_ = fd;
            path_ = path;
            dir_ = dir;
            return true;
        }
        ::close(fd);
    }
}

void SerialClaim::Release() {
    if (fd_ < 0) {
        return;
    }
    ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
    dir_.clear();
}

} // namespace sim
