#include "device_identity.h"

#include "port_names.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

struct Split {
    QByteArray dir;
    QByteArray name;
};

Split DirAndName(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {".", path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

QByteArray Canonical(const QByteArray& path) {
    char* resolved = ::realpath(path.constData(), nullptr);
    if (resolved == nullptr)
        return {};
    const QByteArray result(resolved);
    std::free(resolved);
    return result;
}

bool LeadsToDevice(const QString& path, std::uint64_t deviceNumber) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISCHR(status.st_mode) &&
           status.st_rdev == deviceNumber;
}

QByteArray LinkTarget(const QByteArray& path) {
    char target[4096];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    if (length <= 0 || length == ssize_t(sizeof target))
        return {};
    return QByteArray(target, length);
}

// Follows the links from path one at a time. Each link is looked at where it really lives (its
// directory's own links resolved), so "../.." in a target means what the kernel takes it for.
QString ByIdLinkOnTheWay(const QString& path, std::uint64_t deviceNumber) {
    QByteArray current = QFile::encodeName(path);
    for (int link = 0; link < kMostLinks; ++link) {
        const Split split = DirAndName(current);
        const QByteArray dir = Canonical(split.dir);
        if (dir.isEmpty() || split.name.isEmpty())
            return {};
        const QByteArray here = (dir == "/" ? dir : dir + '/') + split.name;
        const QByteArray target = LinkTarget(here);
        if (target.isEmpty())
            return {};
        if (DirAndName(dir).name == "by-id" && LeadsToDevice(QFile::decodeName(here), deviceNumber))
            return QFile::decodeName(here);
        current = target.startsWith('/') ? target : dir + '/' + target;
    }
    return {};
}

QString SerialByIdLinkTo(std::uint64_t deviceNumber) {
    const QDir byId(QDir(g_deviceDir).filePath(QStringLiteral("serial/by-id")));
    // In name order, so that a device with several names is always bound by the same one.
    const QStringList names =
        byId.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString link = byId.filePath(name);
        if (LeadsToDevice(link, deviceNumber))
            return link;
    }
    return {};
}

} // namespace

DeviceIdentity IdentifyDevice(const QString& path, std::uint64_t deviceNumber) {
    DeviceIdentity identity;
    identity.path = path;
    identity.deviceNumber = deviceNumber;
    identity.stableName = ByIdLinkOnTheWay(path, deviceNumber);
    if (identity.stableName.isEmpty() && !PortDirectoryInUse())
        identity.stableName = SerialByIdLinkTo(deviceNumber);
    return identity;
}

std::optional<DeviceIdentity> IdentifyLineDevice(const SerialLine& line) {
    const std::optional<std::uint64_t> device = line.DeviceNumber();
    if (!device)
        return std::nullopt;
    return IdentifyDevice(line.Path(), *device);
}

QString StableNameAt(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISCHR(status.st_mode))
        return QString();
    return IdentifyDevice(path, status.st_rdev).stableName;
}
