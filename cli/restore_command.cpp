#include "dump_commands.h"

#include "block_progress.h"
#include "block_reader.h"
#include "dump_input.h"
#include "memory_walk.h"
#include "reader_loss.h"
#include "restore_blocks.h"
#include "restore_fields.h"
#include "restore_output.h"
#include "restore_plan.h"
#include "restore_progress.h"
#include "tag_queries.h"

namespace {

// The tag's shape against the dump's; a tag that does not tell its shape is taken to have the
// dump's.
ExitStatus CheckShape(MemoryWalk& walk, const TagDump& dump) {
    const TagMemory dumped{int(dump.blocks.size()), dump.blockSize};
    if (walk.told && *walk.told != dumped)
        return UsageError(QStringLiteral("the tag has %1 blocks of %2 bytes, the dump %3 of %4")
                              .arg(walk.told->blockCount)
                              .arg(walk.told->blockSize)
                              .arg(dumped.blockCount)
                              .arg(dumped.blockSize));
    walk.memory = dumped;
    return ExitStatus::Ok;
}

} // namespace

// The steps: the dump read, the tag's system information and security status, its memory read
// and compared with the dump, the blocks that differ written and read back, then the AFI and the
// DSFID.
ExitStatus RunRestore(const CommandContext& context) {
    const Invocation& invocation = context.invocation;
    QString error;
    std::optional<MemoryWalk> taken = WalkOf(invocation, &error);
    if (!taken)
        return UsageError(error);
    MemoryWalk& walk = *taken;
    const std::optional<TagDump> dump = ReadDumpArgument(invocation, &error);
    if (!dump)
        return UsageError(error);
    const QString& uid = invocation.arguments.at(0);

    RestoreProgress progress(int(dump->blocks.size()));
    const auto failed = [&progress](ExitStatus status) {
        return ReaderLost() ? RestoreStopped(progress, status) : status;
    };
    if (const ExitStatus started = StartWalk(context, uid, walk); started != ExitStatus::Ok)
        return failed(started);
    if (const ExitStatus shape = CheckShape(walk, *dump); shape != ExitStatus::Ok)
        return shape;
    if (const ExitStatus read = ReadBlockSecurity(context, uid, walk); read != ExitStatus::Ok)
        return failed(read);

    const TagQueries tag(context, walk.protocol, uid);
    BlockReader reader(tag, walk.memory.blockSize);
    BlockProgress shown(invocation, QStringLiteral("restore"));
    QList<BlockData> held;
    if (const ExitStatus read = ReadMemory(reader, walk.memory.blockCount, shown, held);
        read != ExitStatus::Ok)
        return RestoreStopped(progress, read);
    const QList<BlockAction> plan = PlanBlocks(*dump, walk.security, held, invocation.Has("all"));

    FieldRestore fields(context, tag, progress, *dump, walk.info);
    BlockRestore blocks(context, tag, reader, progress, shown);
    const RestoreStep written = blocks.Run(*dump, plan, held);
    shown.Finish();
    if (written.stopped)
        return RestoreStopped(progress, written.status);
    const RestoreStep put = fields.Run();
    if (put.stopped)
        return RestoreStopped(progress, put.status);
    return Worse(written.status, put.status);
}
