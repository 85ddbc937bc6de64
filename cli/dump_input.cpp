#include "dump_input.h"

#include <QFile>

#include <cstdio>

namespace {

// "-" reads the dump from stdin, so a dump can be piped straight into a restore. The input is
// read to its end before the port is opened: in a pipe the dump has released the port by then.
std::optional<QByteArray> ReadDumpFile(const QString& path, QString* error) {
    QFile file(path);
    const bool fromStdin = path == QLatin1String("-");
    const bool opened =
        fromStdin ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened) {
        *error = QStringLiteral("cannot read the dump file %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

std::optional<TagDump> ReadDumpArgument(const Invocation& invocation, QString* error) {
    const QString& uid = invocation.arguments.at(0);
    const QString& path = invocation.arguments.at(1);
    const std::optional<QByteArray> json = ReadDumpFile(path, error);
    if (!json)
        return std::nullopt;
    std::optional<TagDump> dump = DumpFromJson(*json, error);
    if (!dump) {
        *error = path + QStringLiteral(": ") + *error;
        return std::nullopt;
    }
    if (dump->uid.compare(uid, Qt::CaseInsensitive) != 0 && !invocation.Has("force")) {
        *error = QStringLiteral("%1 is a dump of tag %2, not %3 (--force writes it anyway)")
                     .arg(path, dump->uid, uid);
        return std::nullopt;
    }
    return dump;
}
