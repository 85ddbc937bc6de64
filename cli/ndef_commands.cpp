#include "ndef_commands.h"

#include "iso15693/block_security_decoder.h"
#include "iso15693/hex_text.h"
#include "iso15693/ndef_message.h"
#include "iso15693/ndef_records.h"
#include "iso15693/type5_write_plan.h"
#include "messages.h"
#include "ndef_message_options.h"
#include "ndef_output.h"
#include "ndef_tag.h"

#include <QJsonValue>

namespace {

QString MessageHex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// The bytes of a memory block as the tool shows them, most significant first.
QString ShownBlock(const QByteArray& bytes) {
    return ReverseHexBytes(MessageHex(bytes));
}

ExitStatus ReadMessage(const CommandContext& context, NdefTag& tag) {
    std::optional<Type5Container> container;
    QString error;
    if (const ExitStatus read = tag.ReadContainer(container, &error); read != ExitStatus::Ok)
        return read;
    if (!container)
        return Failure(ExitStatus::Failed, error);
    TlvScan scan;
    if (const ExitStatus read = tag.Scan(*container, scan); read != ExitStatus::Ok)
        return read;
    if (scan.state == TlvScan::State::Broken)
        return Failure(ExitStatus::Failed, scan.error);
    if (scan.state != TlvScan::State::Found)
        return Failure(ExitStatus::Failed,
                       QStringLiteral("the tag holds no NDEF message: no NDEF TLV before byte %1")
                           .arg(scan.freeAt));
    if (const ExitStatus read = tag.ReadThrough(scan.ndef.End()); read != ExitStatus::Ok)
        return read;
    const QByteArray message = tag.Memory().mid(scan.ndef.ValueStart(), scan.ndef.length);

    const bool raw = context.invocation.Has("raw");
    if (message.isEmpty()) {
        PrintMessage(QStringLiteral("the tag's NDEF message is empty"));
        if (raw)
            context.out.Result(QString(), JsonFields().Add(QStringLiteral("message"), QString()));
        return ExitStatus::Ok;
    }
    if (raw) {
        context.out.Result(MessageHex(message),
                           JsonFields().Add(QStringLiteral("message"), MessageHex(message)));
        return ExitStatus::Ok;
    }
    // Parsed as a whole before anything is shown: a message that breaks off shows nothing.
    const std::optional<std::vector<NdefRecord>> records = ParseNdefMessage(message, &error);
    std::vector<NdefRecordView> views;
    for (std::size_t i = 0; records && i < records->size(); ++i) {
        std::optional<NdefRecordView> view = ViewNdefRecord(records->at(i), &error);
        if (!view) {
            error = QStringLiteral("record %1: %2").arg(i + 1).arg(error);
            break;
        }
        views.push_back(*view);
    }
    if (!records || views.size() != records->size())
        return Failure(ExitStatus::Failed,
                       QStringLiteral("the NDEF message of %1 bytes at byte %2 does not parse: %3")
                           .arg(message.size())
                           .arg(scan.ndef.ValueStart())
                           .arg(error));
    for (std::size_t i = 0; i < views.size(); ++i)
        PrintNdefRecord(context.out, int(i) + 1, views[i]);
    return ExitStatus::Ok;
}

// Where the message goes: the NDEF TLV's place in the tag's container, or after a new container
// with --format. Says why not and gives ExitStatus::Failed when it cannot go anywhere.
ExitStatus TargetOf(const CommandContext& context, NdefTag& tag, NdefWriteTarget& target) {
    std::optional<Type5Container> container;
    QString error;
    if (const ExitStatus read = tag.ReadContainer(container, &error); read != ExitStatus::Ok)
        return read;
    target.blockSize = tag.BlockSize();
    if (!container) {
        if (!context.invocation.Has("format"))
            return Failure(ExitStatus::Failed,
                           error + QStringLiteral("; --format writes one; nothing written"));
        if (tag.MemoryBytes() < kSmallestFormattedMemory)
            return Failure(ExitStatus::Failed,
                           QStringLiteral("the tag's memory of %1 bytes is too small for a "
                                          "capability container and a message; nothing written")
                               .arg(tag.MemoryBytes()));
        target.container = MakeContainer(tag.MemoryBytes());
        const Type5Container made = *ReadContainer(target.container, &error);
        target.tlvStart = made.size;
        target.areaEnd = AreaEnd(made, tag.MemoryBytes());
        return ExitStatus::Ok;
    }
    if (!container->Writable())
        return Failure(ExitStatus::Failed,
                       QStringLiteral("the capability container makes the tag read-only (write "
                                      "access %1); nothing written")
                           .arg(container->writeAccess));
    TlvScan scan;
    if (const ExitStatus read = tag.Scan(*container, scan); read != ExitStatus::Ok)
        return read;
    if (scan.state == TlvScan::State::Broken)
        return Failure(ExitStatus::Failed, scan.error + QStringLiteral("; nothing written"));
    target.tlvStart = scan.state == TlvScan::State::Found ? scan.ndef.start : scan.freeAt;
    target.areaEnd = AreaEnd(*container, tag.MemoryBytes());
    return ExitStatus::Ok;
}

ExitStatus WriteMessage(const CommandContext& context, NdefTag& tag, const QByteArray& message) {
    NdefWriteTarget target;
    if (const ExitStatus found = TargetOf(context, tag, target); found != ExitStatus::Ok)
        return found;
    if (const ExitStatus read =
            tag.ReadThrough((LastBlockTouched(target, int(message.size())) + 1) * tag.BlockSize());
        read != ExitStatus::Ok)
        return read;
    target.memory = tag.Memory();
    QString error;
    const std::optional<NdefWritePlan> plan = PlanNdefWrite(target, message, &error);
    if (!plan)
        return Failure(ExitStatus::Failed, error + QStringLiteral("; nothing written"));

    MemoryWalk& walk = tag.Walk();
    if (const ExitStatus read =
            ReadBlockSecurity(context, context.invocation.arguments.at(1), walk);
        read != ExitStatus::Ok)
        return read;
    for (const BlockWrite& write : plan->writes) {
        if (walk.security.at(write.block) & kBlockLockedBit)
            return Failure(ExitStatus::Failed,
                           QStringLiteral("block %1 is locked and the message needs it; nothing "
                                          "written")
                               .arg(UpperHexByte(write.block)));
    }

    for (std::size_t i = 0; i < plan->writes.size(); ++i) {
        const BlockWrite& write = plan->writes[i];
        if (const ExitStatus written =
                tag.Queries().WriteBlock(write.block, ShownBlock(write.bytes));
            written != ExitStatus::Ok)
            return Failure(written, QStringLiteral("ndef %1 stopped after %2 of %3 block writes: "
                                                   "the tag may hold no NDEF message now")
                                        .arg(context.invocation.arguments.at(0))
                                        .arg(i)
                                        .arg(plan->writes.size()));
    }

    QByteArray back;
    const int count = plan->lastBlock - plan->firstBlock + 1;
    if (const ExitStatus read = tag.Reader()(plan->firstBlock, count, back); read != ExitStatus::Ok)
        return read;
    const int size = tag.BlockSize();
    for (int block = plan->firstBlock; block <= plan->lastBlock; ++block) {
        const QByteArray wanted = plan->image.mid(block * size, size);
        const QByteArray got = back.mid((block - plan->firstBlock) * size, size);
        if (got != wanted)
            return Failure(ExitStatus::Failed,
                           QStringLiteral("block %1 reads back %2, not %3")
                               .arg(UpperHexByte(block), ShownBlock(got), ShownBlock(wanted)));
    }
    const QString blocks = BlockRange(plan->firstBlock, plan->lastBlock);
    context.out.Result(
        QStringLiteral("ok %1 bytes in blocks %2, verified").arg(message.size()).arg(blocks),
        JsonFields()
            .Add(QStringLiteral("uid"), walk.info.uid)
            .Add(QStringLiteral("bytes"), int(message.size()))
            .Add(QStringLiteral("blocks"), blocks)
            .Add(QStringLiteral("formatted"), !target.container.isEmpty())
            .Add(QStringLiteral("verified"), true));
    return ExitStatus::Ok;
}

} // namespace

ExitStatus RunNdef(const CommandContext& context) {
    const Invocation& invocation = context.invocation;
    const QString action = invocation.arguments.at(0);
    const bool read = action == QLatin1String("read");
    const bool write = action == QLatin1String("write");
    const bool erase = action == QLatin1String("erase");
    if (!read && !write && !erase)
        return UsageError(QStringLiteral("ndef takes read, write or erase, not '%1'").arg(action));
    const bool writeOptions = invocation.Has("uri") || invocation.Has("text") ||
                              invocation.Has("lang") || invocation.Has("mime") ||
                              invocation.Has("data") || invocation.Has("message");
    if (!write && writeOptions)
        return UsageError(QStringLiteral("ndef %1 takes no message options").arg(action));
    if (!read && invocation.Has("raw"))
        return UsageError(QStringLiteral("--raw goes with ndef read"));
    if (read && invocation.Has("format"))
        return UsageError(QStringLiteral("--format goes with ndef write and erase"));

    QString error;
    QByteArray message;
    if (write) {
        const std::optional<QByteArray> given = MessageOfOptions(invocation, &error);
        if (!given)
            return UsageError(error);
        message = *given;
    }
    std::optional<MemoryWalk> walk = WalkOf(invocation, &error);
    if (!walk)
        return UsageError(error);
    NdefTag tag(context, invocation.arguments.at(1), std::move(*walk));
    if (const ExitStatus opened = tag.Open(); opened != ExitStatus::Ok)
        return opened;
    return read ? ReadMessage(context, tag) : WriteMessage(context, tag, message);
}
