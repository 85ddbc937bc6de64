#include "tag_commands.h"

#include "block_reader.h"
#include "iso15693/block_read_decoder.h"
#include "iso15693/block_read_report.h"
#include "iso15693/block_security_decoder.h"
#include "iso15693/hex_text.h"
#include "iso15693/inventory_decoder.h"
#include "iso15693/iso15693_request.h"
#include "iso15693/system_info_report.h"
#include "iso15693/tag_answer.h"
#include "iso15693_session.h"
#include "maker_output.h"
#include "messages.h"
#include "system_info_output.h"
#include "tag_queries.h"

#include <QJsonValue>

#include <functional>

namespace {

// The tag actions: commands whose answer carries nothing but success, and the field that their
// third argument fills.
enum class ActionField { None, Block, BlockAndData, Afi, Dsfid };

struct TagAction {
    const char* name;
    int command;
    ActionField field;
};

constexpr TagAction kActions[] = {
    {"write", kWriteSingleBlock, ActionField::BlockAndData},
    {"lock", kLockBlock, ActionField::Block},
    {"quiet", kStayQuiet, ActionField::None},
    {"select", kSelect, ActionField::None},
    {"ready", kResetToReady, ActionField::None},
    {"afi", kWriteAfi, ActionField::Afi},
    {"lock-afi", kLockAfi, ActionField::None},
    {"dsfid", kWriteDsfid, ActionField::Dsfid},
    {"lock-dsfid", kLockDsfid, ActionField::None},
};

// The number of the index-th block from an entry the checks have passed.
QString BlockNumber(const QString& firstBlock, int index) {
    return UpperHexByte(ParseHexNumber(firstBlock).value_or(0) + index);
}

void PrintBlock(const CommandContext& context, const QString& number, const QString& shown,
                int option) {
    const ShownBlock block = SplitShownBlock(shown, option);
    QString text = number + QLatin1Char(' ') + block.data;
    JsonFields json;
    json.Add(QStringLiteral("block"), number).Add(QStringLiteral("data"), block.data);
    if (option != 0) {
        text += QLatin1Char(' ') + block.securityStatus;
        json.Add(QStringLiteral("security"), block.securityStatus);
    }
    context.out.Result(text, json);
}

// What every addressed command does first: reads the Set Protocol options, builds the request
// for command on the UID argument (fill adds the command's own fields), sends it and, unless
// the command expects no answer, checks the tag's.
ExitStatus ExchangeAddressed(const CommandContext& context, int command,
                             const std::function<void(Iso15693Choices&)>& fill,
                             Iso15693Choices& choices, QString& reply, bool checkAnswer = true) {
    QString error;
    const std::optional<Iso15693ProtocolChoices> protocol =
        ProtocolChoicesOf(context.invocation, &error);
    if (!protocol)
        return UsageError(error);
    choices = AddressedChoices(command, context.invocation.arguments.at(0), *protocol);
    if (fill)
        fill(choices);
    if (const ExitStatus sent = RunIso15693Command(context, choices, *protocol, reply);
        sent != ExitStatus::Ok)
        return sent;
    return checkAnswer ? CheckTagAnswer(reply) : ExitStatus::Ok;
}

} // namespace

ExitStatus RunInventory(const CommandContext& context) {
    QString error;
    const std::optional<Iso15693ProtocolChoices> protocol =
        ProtocolChoicesOf(context.invocation, &error);
    if (!protocol)
        return UsageError(error);
    Iso15693Choices choices;
    choices.command = kInventory;
    choices.addressed = context.invocation.Has("one-slot") ? 1 : 0;
    choices.select = context.invocation.Has("afi") ? 1 : 0;
    choices.afi = context.invocation.Value("afi");
    choices.highDataRate = protocol->highDataRate;
    choices.doubleSubCarrier = protocol->doubleSubCarrier;
    QString reply;
    if (const ExitStatus sent = RunIso15693Command(context, choices, *protocol, reply);
        sent != ExitStatus::Ok)
        return sent;
    if (reply.isEmpty())
        return Failure(ExitStatus::Failed, QStringLiteral("no reply from the reader"));
    const InventoryResult result = DecodeInventory(reply);
    for (const InventoryRow& row : result.rows) {
        const QString uid = row.uid.isEmpty() ? QStringLiteral("collision") : row.uid;
        QStringList text{row.label, uid, row.m, row.a};
        if (!row.uid.isEmpty())
            text << MakerText(row.uid);
        JsonFields json;
        json.Add(QStringLiteral("slot"), row.label)
            .Add(QStringLiteral("uid"), row.uid.isEmpty() ? QJsonValue() : QJsonValue(row.uid))
            .Add(QStringLiteral("m"), row.m.toInt())
            .Add(QStringLiteral("a"), row.a.toInt());
        context.out.Result(text.join(QLatin1Char(' ')), AddMakerFields(json, row.uid));
    }
    if (result.rows.isEmpty()) {
        PrintMessage(QStringLiteral("no tag answered"));
        PrintNoTagHint();
        return ExitStatus::Failed;
    }
    return ExitStatus::Ok;
}

namespace {

// A read of more blocks than one reply brings back whole at every block size: in chunks, listed
// as one.
ExitStatus RunChunkedRead(const CommandContext& context, const Iso15693Choices& choices,
                          const Iso15693ProtocolChoices& protocol, BlockSpan span) {
    if (span.End() > kMostBlocksPerRequest)
        return UsageError(QStringLiteral("blocks %1 to %2: block numbers end at FF")
                              .arg(UpperHexByte(span.first), UpperHexByte(span.End() - 1)));
    if (const ExitStatus prepared = PrepareIso15693Command(context, choices, protocol);
        prepared != ExitStatus::Ok)
        return prepared;
    const TagQueries tag(context, protocol, choices.uid);
    BlockReader reader(tag, 0, choices.option);
    QList<BlockData> blocks;
    if (const ExitStatus read = reader.Read(span, blocks); read != ExitStatus::Ok)
        return read;
    for (int i = 0; i < blocks.size(); ++i) {
        const BlockData& block = blocks.at(i);
        const QString status = block.security < 0 ? QString() : UpperHexByte(block.security);
        PrintBlock(context, UpperHexByte(span.first + i), block.data + status, choices.option);
    }
    return ExitStatus::Ok;
}

} // namespace

ExitStatus RunRead(const CommandContext& context) {
    const QStringList& arguments = context.invocation.arguments;
    const bool multiple = arguments.size() > 2;
    if (multiple) {
        const std::optional<int> first = ParseHexNumber(arguments.at(1));
        const std::optional<int> more = ParseHexNumber(arguments.at(2));
        const int option = context.invocation.Has("option") ? 1 : 0;
        // Checked fields only: anything else goes the page's way to its messages.
        if (first && more && arguments.at(1).size() == 2 && arguments.at(2).size() == 2 &&
            *more + 1 > BlocksPerChunk(kLargestBlockBytes + option)) {
            QString error;
            const std::optional<Iso15693ProtocolChoices> protocol =
                ProtocolChoicesOf(context.invocation, &error);
            if (!protocol)
                return UsageError(error);
            Iso15693Choices choices =
                AddressedChoices(kReadMultipleBlocks, arguments.at(0), *protocol);
            choices.firstBlock = arguments.at(1);
            choices.blockCount = arguments.at(2);
            choices.option = option;
            return RunChunkedRead(context, choices, *protocol, {*first, *more + 1});
        }
    }
    Iso15693Choices choices;
    QString reply;
    const ExitStatus status = ExchangeAddressed(
        context, multiple ? kReadMultipleBlocks : kReadSingleBlock,
        [&](Iso15693Choices& read) {
            read.firstBlock = arguments.at(1);
            read.blockCount = arguments.value(2);
            read.option = context.invocation.Has("option") ? 1 : 0;
        },
        choices, reply);
    if (status != ExitStatus::Ok)
        return status;

    if (!multiple) {
        const std::optional<QString> shown = DecodeBlockRead(reply);
        if (!shown)
            return Failure(ExitStatus::Failed, QStringLiteral("the tag's answer holds no block"));
        PrintBlock(context, BlockNumber(choices.firstBlock, 0), *shown, choices.option);
        return ExitStatus::Ok;
    }
    const std::optional<MultipleBlockRead> read =
        ReportMultipleBlockRead(reply, choices.blockCount, choices.option);
    if (!read)
        return Failure(ExitStatus::Failed, QStringLiteral("the tag's answer holds no block"));
    for (int i = 0; i < read->blocks.size(); ++i)
        PrintBlock(context, BlockNumber(choices.firstBlock, i), read->blocks.at(i), choices.option);
    if (!read->note.isEmpty())
        return Failure(ExitStatus::Failed, read->note);
    return ExitStatus::Ok;
}

ExitStatus RunSecurity(const CommandContext& context) {
    const QStringList& arguments = context.invocation.arguments;
    Iso15693Choices choices;
    QString reply;
    const ExitStatus status = ExchangeAddressed(
        context, kGetMultipleBlockSecurityStatus,
        [&](Iso15693Choices& asked) {
            asked.firstBlock = arguments.at(1);
            asked.blockCount = arguments.at(2);
        },
        choices, reply);
    if (status != ExitStatus::Ok)
        return status;
    const std::optional<QList<int>> statuses = ReadBlockSecurityReply(reply);
    if (!statuses)
        return Failure(ExitStatus::Failed,
                       QStringLiteral("the tag's answer holds no security status"));
    for (int i = 0; i < statuses->size(); ++i) {
        const QString number = BlockNumber(choices.firstBlock, i);
        const int status = statuses->at(i);
        const bool locked = (status & kBlockLockedBit) != 0;
        context.out.Result(
            QStringList{number, UpperHexByte(status),
                        locked ? QStringLiteral("locked") : QStringLiteral("unlocked")}
                .join(QLatin1Char(' ')),
            JsonFields()
                .Add(QStringLiteral("block"), number)
                .Add(QStringLiteral("security"), UpperHexByte(status))
                .Add(QStringLiteral("locked"), locked));
    }
    const int asked = ParseHexNumber(choices.blockCount).value_or(0) + 1;
    if (statuses->size() != asked)
        return Failure(
            ExitStatus::Failed,
            QStringLiteral("%1 blocks asked, %2 in the answer").arg(asked).arg(statuses->size()));
    return ExitStatus::Ok;
}

ExitStatus RunSystemInfo(const CommandContext& context) {
    Iso15693Choices choices;
    QString reply;
    if (const ExitStatus status = ExchangeAddressed(context, kGetSystemInfo, {}, choices, reply);
        status != ExitStatus::Ok)
        return status;
    // The page's check that the answer is the addressed tag's reports a mismatch itself.
    const std::optional<SystemInfoResult> info =
        DecodeSystemInfo(reply, choices.uid, choices.addressed);
    if (!info) {
        if (context.log.ShownErrors().isEmpty())
            PrintMessage(QStringLiteral("the tag's answer holds no system information"));
        return ExitStatus::Failed;
    }
    PrintSystemInfo(context.out, *info);
    return ExitStatus::Ok;
}

ExitStatus RunTagAction(const CommandContext& context) {
    const TagAction* action = nullptr;
    for (const TagAction& candidate : kActions) {
        if (context.invocation.command == QLatin1String(candidate.name))
            action = &candidate;
    }
    Q_ASSERT(action != nullptr); // the command table sends only these here
    const QStringList& arguments = context.invocation.arguments;
    const auto fill = [action, &arguments](Iso15693Choices& choices) {
        switch (action->field) {
        case ActionField::None:
            break;
        case ActionField::Block:
            choices.firstBlock = arguments.at(1);
            break;
        case ActionField::BlockAndData:
            choices.firstBlock = arguments.at(1);
            choices.data = arguments.at(2);
            break;
        case ActionField::Afi:
            choices.afi = arguments.at(1);
            break;
        case ActionField::Dsfid:
            choices.dsfid = arguments.at(1);
            break;
        }
    };
    // A tag sent to quiet state does not answer: the request going out is all there is to see.
    const bool quiet = action->command == kStayQuiet;
    Iso15693Choices choices;
    QString reply;
    if (const ExitStatus status =
            ExchangeAddressed(context, action->command, fill, choices, reply, !quiet);
        status != ExitStatus::Ok)
        return status;
    if (quiet && reply.isEmpty())
        return Failure(ExitStatus::Failed, QStringLiteral("no reply from the reader"));
    context.out.Result(QStringLiteral("ok"),
                       JsonFields()
                           .Add(QStringLiteral("command"), QLatin1String(action->name))
                           .Add(QStringLiteral("uid"), choices.uid)
                           .Add(QStringLiteral("ok"), true));
    return ExitStatus::Ok;
}
