#include "port_open_error.h"

#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

QString GroupName(gid_t group) {
    const struct group* entry = ::getgrgid(group);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(group);
}

QString UserName(uid_t user) {
    const struct passwd* entry = ::getpwuid(user);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(user);
}

// Whether this process already counts as a member of the group; a user added to it since the
// login does not until the next login.
bool ProcessInGroup(gid_t group) {
    if (::getegid() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(count > 0 ? count : 0));
    if (count > 0 && ::getgroups(count, groups.data()) == count) {
        for (const gid_t member : groups) {
            if (member == group)
                return true;
        }
    }
    return false;
}

} // namespace

QString PermissionAdvice(const QString& devicePath) {
    // A port name leads through links (COM3, /dev/serial/by-id/...): the device is what counts.
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    struct stat status {};
    if (device.isEmpty() || ::stat(QFile::encodeName(device).constData(), &status) != 0)
        return QString();
    const QString user = UserName(::geteuid());
    const QString group = GroupName(status.st_gid);
    const bool groupMayUse = (status.st_mode & S_IRGRP) && (status.st_mode & S_IWGRP);
    if (groupMayUse && !ProcessInGroup(status.st_gid))
        return QStringLiteral("%1 belongs to group %2: sudo usermod -aG %2 %3, then log in again")
            .arg(device, group, user);
    return QStringLiteral("%1 belongs to %2:%3 with mode %4: user %5 may not read and write it")
        .arg(device, UserName(status.st_uid), group)
        .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'))
        .arg(user);
}
