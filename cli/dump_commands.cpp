#include "dump_commands.h"

#include "iso15693/block_security_decoder.h"
#include "iso15693/hex_text.h"
#include "iso15693/iso15693_request.h"
#include "iso15693_session.h"
#include "messages.h"
#include "reader_loss.h"
#include "restore_progress.h"
#include "system_info_output.h"
#include "tag_dump.h"
#include "tag_queries.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

// Write Single Block carries 4 bytes: the page's Data check refuses any other length.
constexpr int kWritableBlockSize = 4;

// What every command that walks a tag's memory starts with: its arguments checked, the reader
// found and set up, the system information read.
struct MemoryWalk {
    Iso15693ProtocolChoices protocol;
    SystemInfoResult info;
    TagMemory memory;
    QList<int> security;
};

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
    const std::optional<TagMemory> memory = MemoryOf(walk.info);
    if (!memory)
        return Failure(ExitStatus::Failed,
                       QStringLiteral("the tag's system information gives no memory size"));
    walk.memory = *memory;
    return tag.BlockSecurity(walk.memory.blockCount, walk.security);
}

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

// "-" reads the dump from stdin, so a dump can be piped straight into a restore.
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

ExitStatus RunDump(const CommandContext& context) {
    MemoryWalk walk;
    QString error;
    const std::optional<Iso15693ProtocolChoices> protocol =
        ProtocolChoicesOf(context.invocation, &error);
    if (!protocol)
        return UsageError(error);
    walk.protocol = *protocol;
    const QString& uid = context.invocation.arguments.at(0);

    // Opened before the tag is read, so a path that cannot be written costs no exchange; the
    // file is replaced only by a whole dump.
    QSaveFile out(context.invocation.Value("out"));
    const bool toFile = context.invocation.Has("out");
    if (toFile && !out.open(QIODevice::WriteOnly))
        return UsageError(
            QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));

    if (const ExitStatus started = StartWalk(context, uid, walk); started != ExitStatus::Ok)
        return started;
    const TagQueries tag(context, walk.protocol, uid);
    TagDump dump;
    dump.uid = walk.info.uid;
    dump.dsfid = walk.info.dsfid;
    dump.afi = walk.info.afi;
    dump.blockSize = walk.memory.blockSize;
    for (int block = 0; block < walk.memory.blockCount; ++block) {
        QString data;
        if (const ExitStatus read = tag.ReadBlock(block, data); read != ExitStatus::Ok)
            return read;
        if (data.size() != 2 * walk.memory.blockSize)
            return Failure(ExitStatus::Failed, QStringLiteral("block %1 holds %2 bytes, not %3")
                                                   .arg(UpperHexByte(block))
                                                   .arg(data.size() / 2)
                                                   .arg(walk.memory.blockSize));
        dump.blocks.append({data, walk.security.at(block)});
    }

    if (toFile) {
        out.write(DumpToJson(dump, true));
        if (!out.commit())
            return Failure(
                ExitStatus::Usage,
                QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
        return ExitStatus::Ok;
    }
    if (context.out.Json())
        context.out.Raw(DumpToJson(dump, false));
    else
        PrintListing(context, dump, walk.info);
    return ExitStatus::Ok;
}

ExitStatus RunRestore(const CommandContext& context) {
    MemoryWalk walk;
    QString error;
    const std::optional<Iso15693ProtocolChoices> protocol =
        ProtocolChoicesOf(context.invocation, &error);
    if (!protocol)
        return UsageError(error);
    walk.protocol = *protocol;
    const QString& uid = context.invocation.arguments.at(0);
    const QString& path = context.invocation.arguments.at(1);

    const std::optional<QByteArray> json = ReadDumpFile(path, &error);
    if (!json)
        return UsageError(error);
    const std::optional<TagDump> dump = DumpFromJson(*json, &error);
    if (!dump)
        return UsageError(path + QStringLiteral(": ") + error);
    if (dump->uid.compare(uid, Qt::CaseInsensitive) != 0 && !context.invocation.Has("force"))
        return UsageError(QStringLiteral("%1 is a dump of tag %2, not %3 (--force writes it "
                                         "anyway)")
                              .arg(path, dump->uid, uid));
    if (dump->blockSize != kWritableBlockSize)
        return UsageError(QStringLiteral("the dump's blocks have %1 bytes; Write Single Block "
                                         "writes blocks of %2")
                              .arg(dump->blockSize)
                              .arg(kWritableBlockSize));

    RestoreProgress progress(int(dump->blocks.size()));
    // Said whenever the restore cannot go on, so nobody has to guess what the tag now holds.
    const auto stopped = [&progress](ExitStatus status) {
        if (ReaderLost()) {
            TellReaderLoss(QStringLiteral("restore stopped: %1; %2")
                               .arg(ReaderLossMessage(), progress.Summary()));
            return ExitStatus::NoReader;
        }
        PrintMessage(QStringLiteral("restore stopped; ") + progress.Summary());
        return status;
    };
    if (const ExitStatus started = StartWalk(context, uid, walk); started != ExitStatus::Ok)
        return ReaderLost() ? stopped(started) : started;
    if (walk.memory.blockCount != dump->blocks.size() || walk.memory.blockSize != dump->blockSize)
        return UsageError(QStringLiteral("the tag has %1 blocks of %2 bytes, the dump %3 of %4")
                              .arg(walk.memory.blockCount)
                              .arg(walk.memory.blockSize)
                              .arg(dump->blocks.size())
                              .arg(dump->blockSize));

    using State = RestoreProgress::State;
    const TagQueries tag(context, walk.protocol, uid);
    ExitStatus outcome = ExitStatus::Ok;
    for (int block = 0; block < dump->blocks.size(); ++block) {
        const QString number = UpperHexByte(block);
        const QString& wanted = dump->blocks.at(block).data;
        const auto result = [&](const char* what) {
            context.out.Result(number + QLatin1Char(' ') + wanted + QLatin1Char(' ') +
                                   QLatin1String(what),
                               JsonFields()
                                   .Add(QStringLiteral("block"), number)
                                   .Add(QStringLiteral("data"), wanted)
                                   .Add(QStringLiteral("result"), QLatin1String(what)));
        };
        if ((walk.security.at(block) & kBlockLockedBit) != 0) {
            // A locked block cannot be written; it may hold the dump's data already.
            QString held;
            if (const ExitStatus read = tag.ReadBlock(block, held); read != ExitStatus::Ok)
                return stopped(read);
            if (held == wanted) {
                progress.SetBlock(block, State::Unchanged);
                result("unchanged");
                continue;
            }
            PrintMessage(QStringLiteral("block %1 is locked: not restored (it holds %2, the dump "
                                        "%3)")
                             .arg(number, held, wanted));
            progress.SetBlock(block, State::NotRestored);
            outcome = ExitStatus::Failed;
            continue;
        }
        // From the write on, only a read back that matches tells what the block holds.
        progress.SetBlock(block, State::Unknown);
        const ExitStatus written = tag.WriteBlock(block, wanted);
        if (TagQueries::EndsWalk(written, tag.LastReply()))
            return stopped(written);
        if (written != ExitStatus::Ok) {
            progress.SetBlock(block, State::NotRestored);
            outcome = Worse(outcome, written);
            continue;
        }
        QString held;
        if (const ExitStatus read = tag.ReadBlock(block, held); read != ExitStatus::Ok)
            return stopped(read);
        if (held != wanted) {
            PrintMessage(
                QStringLiteral("block %1 reads back %2, not %3").arg(number, held, wanted));
            progress.SetBlock(block, State::NotRestored);
            outcome = ExitStatus::Failed;
            continue;
        }
        progress.SetBlock(block, State::Written);
        result("written");
    }
    return outcome;
}
