#include "memory_walk.h"

#include "iso15693/block_chunks.h"
#include "iso15693/iso15693_request.h"
#include "iso15693_session.h"
#include "tag_queries.h"

std::optional<MemoryWalk> WalkOf(const Invocation& invocation, QString* error) {
    const std::optional<Iso15693ProtocolChoices> protocol = ProtocolChoicesOf(invocation, error);
    if (!protocol)
        return std::nullopt;
    MemoryWalk walk;
    walk.protocol = *protocol;
    return walk;
}

ExitStatus StartWalk(const CommandContext& context, const QString& uid, MemoryWalk& walk) {
    if (const ExitStatus checked = CheckUidLength(uid); checked != ExitStatus::Ok)
        return checked;
    Iso15693Choices probe = AddressedChoices(kGetSystemInfo, uid, walk.protocol);
    if (const ExitStatus checked = CheckRequest(probe); checked != ExitStatus::Ok)
        return checked;
    if (const ExitStatus connected = context.ConnectReader(); connected != ExitStatus::Ok)
        return connected;
    if (const ExitStatus setUp = SetUpIso15693(context, walk.protocol); setUp != ExitStatus::Ok)
        return setUp;
    const TagQueries tag(context, walk.protocol, uid);
    if (const ExitStatus read = tag.SystemInfo(walk.info); read != ExitStatus::Ok)
        return read;
    walk.told = MemoryOf(walk.info);
    return ExitStatus::Ok;
}

ExitStatus ReadBlockSecurity(const CommandContext& context, const QString& uid, MemoryWalk& walk) {
    const TagQueries tag(context, walk.protocol, uid);
    walk.security.clear();
    // A status byte per block: every tag's whole memory in one request.
    for (const BlockSpan& chunk : ChunksOf({0, walk.memory.blockCount}, BlocksPerChunk(1))) {
        QList<int> statuses;
        if (const ExitStatus read = tag.BlockSecurity(chunk.first, chunk.count, statuses);
            read != ExitStatus::Ok)
            return read;
        walk.security += statuses;
    }
    return ExitStatus::Ok;
}

QString ShapeText(const TagMemory& memory) {
    return QStringLiteral("%1 blocks of %2 bytes").arg(memory.blockCount).arg(memory.blockSize);
}
