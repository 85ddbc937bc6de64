#include "dump_commands.h"

#include "iso15693/block_security_decoder.h"
#include "iso15693/hex_text.h"
#include "memory_walk.h"
#include "messages.h"
#include "reader_loss.h"
#include "restore_progress.h"
#include "tag_dump.h"
#include "tag_queries.h"

#include <QFile>

#include <cstdio>

namespace {

using State = RestoreProgress::State;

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

// A byte of the system information that a restore puts back after the blocks.
struct ByteField {
    const char* name; // as messages call it
    const char* key;  // as results and dumps call it
    QString SystemInfoResult::*inInfo;
    ExitStatus (TagQueries::*write)(const QString&) const;
    QString dumped;
    QString held = QString();
    bool toWrite = false;
};

void PrintResult(const CommandContext& context, const QString& what, const char* key,
                 const QString& data, const char* result) {
    context.out.Result(what + QLatin1Char(' ') + data + QLatin1Char(' ') + QLatin1String(result),
                       JsonFields()
                           .Add(QLatin1String(key), what)
                           .Add(QStringLiteral("data"), data)
                           .Add(QStringLiteral("result"), QLatin1String(result)));
}

} // namespace

ExitStatus RunRestore(const CommandContext& context) {
    const Invocation& invocation = context.invocation;
    QString error;
    std::optional<MemoryWalk> taken = WalkOf(invocation, &error);
    if (!taken)
        return UsageError(error);
    MemoryWalk& walk = *taken;
    const QString& uid = invocation.arguments.at(0);
    const QString& path = invocation.arguments.at(1);

    const std::optional<QByteArray> json = ReadDumpFile(path, &error);
    if (!json)
        return UsageError(error);
    const std::optional<TagDump> dump = DumpFromJson(*json, &error);
    if (!dump)
        return UsageError(path + QStringLiteral(": ") + error);
    if (dump->uid.compare(uid, Qt::CaseInsensitive) != 0 && !invocation.Has("force"))
        return UsageError(QStringLiteral("%1 is a dump of tag %2, not %3 (--force writes it "
                                         "anyway)")
                              .arg(path, dump->uid, uid));
    const TagMemory dumped{int(dump->blocks.size()), dump->blockSize};

    RestoreProgress progress(dumped.blockCount);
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
    // A tag that does not tell its shape is taken to have the dump's.
    if (walk.told && *walk.told != dumped)
        return UsageError(QStringLiteral("the tag has %1 blocks of %2 bytes, the dump %3 of %4")
                              .arg(walk.told->blockCount)
                              .arg(walk.told->blockSize)
                              .arg(dumped.blockCount)
                              .arg(dumped.blockSize));
    walk.memory = dumped;
    if (const ExitStatus read = ReadBlockSecurity(context, uid, walk); read != ExitStatus::Ok)
        return ReaderLost() ? stopped(read) : read;

    ByteField fields[] = {
        {.name = "the AFI",
         .key = "afi",
         .inInfo = &SystemInfoResult::afi,
         .write = &TagQueries::WriteAfi,
         .dumped = dump->afi},
        {.name = "the DSFID",
         .key = "dsfid",
         .inInfo = &SystemInfoResult::dsfid,
         .write = &TagQueries::WriteDsfid,
         .dumped = dump->dsfid},
    };
    for (ByteField& field : fields) {
        field.held = walk.info.*field.inInfo;
        // Only a byte both the dump and the tag know can be compared and put back.
        field.toWrite = !invocation.Has("blocks-only") && !field.dumped.isEmpty() &&
                        !field.held.isEmpty() &&
                        field.dumped.compare(field.held, Qt::CaseInsensitive) != 0;
        if (field.toWrite)
            progress.AddEntry(QString::fromLatin1(field.key).toUpper());
    }

    const TagQueries tag(context, walk.protocol, uid);
    ExitStatus outcome = ExitStatus::Ok;
    for (int block = 0; block < dump->blocks.size(); ++block) {
        const QString number = UpperHexByte(block);
        const QString& wanted = dump->blocks.at(block).data;
        if ((walk.security.at(block) & kBlockLockedBit) != 0) {
            // A locked block cannot be written; it may hold the dump's data already.
            QString held;
            if (const ExitStatus read = tag.ReadBlock(block, held); read != ExitStatus::Ok)
                return stopped(read);
            if (held == wanted) {
                progress.SetBlock(block, State::Unchanged);
                PrintResult(context, number, "block", wanted, "unchanged");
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
        PrintResult(context, number, "block", wanted, "written");
    }

    bool anyWritten = false;
    for (ByteField& field : fields) {
        const QString entry = QString::fromLatin1(field.key).toUpper();
        if (!field.toWrite) {
            if (!invocation.Has("blocks-only") && !field.dumped.isEmpty() && !field.held.isEmpty())
                PrintResult(context, QLatin1String(field.key), "field", field.dumped, "unchanged");
            continue;
        }
        progress.SetEntry(entry, State::Unknown);
        const ExitStatus written = (tag.*field.write)(field.dumped);
        if (TagQueries::EndsWalk(written, tag.LastReply()))
            return stopped(written);
        if (written != ExitStatus::Ok) {
            // A locked byte answers with the tag's error; the restore goes on without it.
            PrintMessage(QStringLiteral("%1 is not restored (it holds %2, the dump %3)")
                             .arg(QLatin1String(field.name), field.held, field.dumped));
            progress.SetEntry(entry, State::NotRestored);
            field.toWrite = false;
            outcome = Worse(outcome, written);
            continue;
        }
        anyWritten = true;
    }
    if (!anyWritten)
        return outcome;
    // Both bytes come back in one system information.
    SystemInfoResult after;
    if (const ExitStatus read = tag.SystemInfo(after); read != ExitStatus::Ok)
        return stopped(read);
    for (const ByteField& field : fields) {
        if (!field.toWrite)
            continue;
        const QString entry = QString::fromLatin1(field.key).toUpper();
        const QString held = after.*field.inInfo;
        if (held.compare(field.dumped, Qt::CaseInsensitive) != 0) {
            PrintMessage(QStringLiteral("%1 reads back %2, not %3")
                             .arg(QLatin1String(field.name), held, field.dumped));
            progress.SetEntry(entry, State::NotRestored);
            outcome = ExitStatus::Failed;
            continue;
        }
        progress.SetEntry(entry, State::Written);
        PrintResult(context, QLatin1String(field.key), "field", field.dumped, "written");
    }
    return outcome;
}
