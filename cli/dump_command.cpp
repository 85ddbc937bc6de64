#include "dump_commands.h"

#include "block_progress.h"
#include "block_reader.h"
#include "iso15693/block_security_decoder.h"
#include "iso15693/hex_text.h"
#include "link/serial_port.h"
#include "memory_walk.h"
#include "messages.h"
#include "tag_dump.h"
#include "tag_queries.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <memory>

namespace {

constexpr int kMostBlocks = 256;
constexpr int kLargestBlock = 32;

// --blocks N --block-size S: the shape for a tag whose system information does not give it;
// none when not given. False, with the reason, for values out of range or one without the other.
bool ShapeOfOptions(const Invocation& invocation, std::optional<TagMemory>& shape, QString* error) {
    const bool blocks = invocation.Has("blocks");
    if (blocks != invocation.Has("block-size")) {
        *error = QStringLiteral("give --blocks and --block-size together");
        return false;
    }
    if (!blocks)
        return true;
    bool countOk = false;
    bool sizeOk = false;
    const int count = invocation.Value("blocks").toInt(&countOk);
    const int size = invocation.Value("block-size").toInt(&sizeOk);
    if (!countOk || count < 1 || count > kMostBlocks || !sizeOk || size < 1 ||
        size > kLargestBlock) {
        *error = QStringLiteral("--blocks takes 1 to %1 blocks, --block-size 1 to %2 bytes")
                     .arg(kMostBlocks)
                     .arg(kLargestBlock);
        return false;
    }
    shape = TagMemory{count, size};
    return true;
}

// Where --out puts the dump: a file replaced only by a whole dump, or, for "-" and for what is
// no regular file (/dev/stdout, a pipe), written as it is.
class DumpOutput {
public:
    bool Open(const Invocation& invocation, QString* error) {
        if (!invocation.Has("out"))
            return true;
        const QString path = invocation.Value("out");
        m_where = path == QLatin1String("-") ? QStringLiteral("stdout") : path;
        if (path == QLatin1String("-")) {
            auto out = std::make_unique<QFile>();
            if (!out->open(stdout, QIODevice::WriteOnly))
                return Fail(QStringLiteral("stdout"), out->errorString(), error);
            m_device = std::move(out);
            return true;
        }
        const QFileInfo info(path);
        if (info.exists() && !info.isFile()) {
            auto out = std::make_unique<QFile>(path);
            if (!out->open(QIODevice::WriteOnly))
                return Fail(path, out->errorString(), error);
            m_device = std::move(out);
            return true;
        }
        auto out = std::make_unique<QSaveFile>(path);
        if (!out->open(QIODevice::WriteOnly))
            return Fail(path, out->errorString(), error);
        m_saveFile = out.get();
        m_device = std::move(out);
        return true;
    }

    bool Given() const { return m_device != nullptr; }

    bool Write(const QByteArray& dump, QString* error) {
        if (m_device->write(dump) != dump.size())
            return Fail(m_where, m_device->errorString(), error);
        if (m_saveFile && !m_saveFile->commit())
            return Fail(m_where, m_saveFile->errorString(), error);
        if (auto* file = qobject_cast<QFile*>(m_device.get()); file && !file->flush())
            return Fail(m_where, file->errorString(), error);
        return true;
    }

private:
    static bool Fail(const QString& where, const QString& why, QString* error) {
        *error = QStringLiteral("cannot write %1: %2").arg(where, why);
        return false;
    }

    QString m_where;
    std::unique_ptr<QIODevice> m_device;
    QSaveFile* m_saveFile = nullptr;
};

// The text form: the system information line, then a line per block.
void PrintListing(const CommandContext& context, const TagDump& dump,
                  const SystemInfoResult& info) {
    PrintSystemInfo(context.out, info);
    for (int i = 0; i < dump.blocks.size(); ++i) {
        const TagDump::Block& block = dump.blocks.at(i);
        const bool locked = (block.security & kBlockLockedBit) != 0;
        const QStringList fields{UpperHexByte(i), block.data, UpperHexByte(block.security),
                                 locked ? QStringLiteral("locked") : QStringLiteral("unlocked")};
        context.out.Raw(fields.join(QLatin1Char(' ')).toLatin1());
    }
}

} // namespace

ExitStatus RunDump(const CommandContext& context) {
    const Invocation& invocation = context.invocation;
    QString error;
    std::optional<MemoryWalk> taken = WalkOf(invocation, &error);
    if (!taken)
        return UsageError(error);
    MemoryWalk& walk = *taken;
    std::optional<TagMemory> given;
    if (!ShapeOfOptions(invocation, given, &error))
        return UsageError(error);
    const QString& uid = invocation.arguments.at(0);

    // Opened before the tag is read, so a path that cannot be written costs no exchange.
    DumpOutput out;
    if (!out.Open(invocation, &error))
        return Failure(ExitStatus::Output, error);

    if (const ExitStatus started = StartWalk(context, uid, walk); started != ExitStatus::Ok)
        return started;
    if (walk.told && given && *walk.told != *given)
        return UsageError(QStringLiteral("the tag has %1, not the %2 that --blocks and "
                                         "--block-size give")
                              .arg(ShapeText(*walk.told), ShapeText(*given)));
    if (!walk.told && !given)
        return Failure(ExitStatus::Failed,
                       QStringLiteral("the tag's system information gives no memory size: give "
                                      "it with --blocks N --block-size S"));
    walk.memory = walk.told ? *walk.told : *given;
    if (const ExitStatus read = ReadBlockSecurity(context, uid, walk); read != ExitStatus::Ok)
        return read;

    const TagQueries tag(context, walk.protocol, uid);
    BlockReader reader(tag, walk.memory.blockSize);
    BlockProgress progress(invocation, QStringLiteral("dump"));
    QList<BlockData> blocks;
    if (const ExitStatus read = ReadMemory(reader, walk.memory.blockCount, progress, blocks);
        read != ExitStatus::Ok)
        return read;
    progress.Finish();
    TagDump dump;
    dump.uid = walk.info.uid;
    dump.dsfid = walk.info.dsfid;
    dump.afi = walk.info.afi;
    dump.blockSize = walk.memory.blockSize;
    for (int block = 0; block < blocks.size(); ++block)
        dump.blocks.append({blocks.at(block).data, walk.security.at(block)});
    // The port is free before the dump is out: a restore reading it from a pipe opens the port
    // only once the dump has ended.
    ClosePort();

    if (out.Given()) {
        if (!out.Write(DumpToJson(dump, true), &error))
            return Failure(ExitStatus::Output, error);
        return ExitStatus::Ok;
    }
    if (context.out.Json())
        context.out.Raw(DumpToJson(dump, false));
    else
        PrintListing(context, dump, walk.info);
    return ExitStatus::Ok;
}
