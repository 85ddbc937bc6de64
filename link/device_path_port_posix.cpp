#include "device_path_port.h"

#include <QFile>

#include <sys/stat.h>

bool DevicePathsNamePorts() {
    return true;
}

std::optional<QString> WhyNotSerialDevice(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::stat(encoded.constData(), &status) != 0) {
        struct stat link {};
        if (::lstat(encoded.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return QStringLiteral("a link that leads nowhere");
        return QString::fromLatin1(kNothingThere);
    }
    if (S_ISCHR(status.st_mode))
        return std::nullopt;
    if (S_ISREG(status.st_mode))
        return QStringLiteral("a regular file");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("a directory");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("a socket");
    if (S_ISBLK(status.st_mode))
        return QStringLiteral("a block device");
    return QStringLiteral("not a device");
}
