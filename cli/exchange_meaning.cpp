#include "exchange_meaning.h"

#include "finder/atqb_fields.h"
#include "finder/id_list.h"
#include "finder/reply_scan.h"
#include "finder/tag_id_rules.h"
#include "iso15693/block_read_decoder.h"
#include "iso15693/block_security_decoder.h"
#include "iso15693/hex_text.h"
#include "iso15693/inventory_decoder.h"
#include "iso15693/iso15693_request.h"
#include "iso15693/request_reading.h"
#include "iso15693/system_info_decoder.h"
#include "iso15693/tag_answer.h"
#include "link/reader_commands.h"

#include <QJsonArray>

namespace {

constexpr int kInventoryOneSlotFlag = 0x20;
constexpr int kOptionFlag = 0x40;
constexpr char kNoGroup[] = "expected one bracketed group, got none";

struct Named {
    const char* payload;
    const char* text;
    const char* json;
};

// The board's own commands, by the names the window gives them.
constexpr Named kBoardCommands[] = {
    {kIdentify, "Identification", "identification"},
    {kEnableTrf, "Enable TRF7960 on", "enable-trf7960-on"},
    {kDisableTrf, "Enable TRF7960 off", "enable-trf7960-off"},
    {kAgcOn, "AGC on", "agc-on"},
    {kAgcOff, "AGC off", "agc-off"},
    {kMainChannelAm, "Main channel AM on", "am-on"},
    {kMainChannelAmOff, "Main channel AM off", "am-off"},
    {kSetUp15693FullPower, "ISO 15693 set-up at full power", "iso15693-setup-full-power"},
    {kSetUp15693HalfPower, "ISO 15693 set-up at half power", "iso15693-setup-half-power"},
    {kSetUp14443A, "ISO 14443A set-up", "iso14443a-setup"},
    {kSetUp14443B, "ISO 14443B set-up", "iso14443b-setup"},
    {kAnticollision14443A, "ISO 14443A anticollision", "iso14443a-anticollision"},
    {kRequest14443B, "ISO 14443B request (REQB)", "iso14443b-reqb"},
};

bool ClosesPort(const QString& payload) {
    return payload == QLatin1String(kSetUp15693FullPower) ||
           payload == QLatin1String(kSetUp15693HalfPower) ||
           payload == QLatin1String(kSetUp14443A) || payload == QLatin1String(kSetUp14443B);
}

QString RegisterName(const QString& address) {
    if (address == QLatin1String("00"))
        return QStringLiteral("chip status control");
    if (address == QLatin1String(kIsoControlAddress))
        return QStringLiteral("ISO control");
    return QStringLiteral("register ") + address;
}

RequestMeaning DescribeRegisterWrite(const QString& payload) {
    RequestMeaning meaning;
    QStringList writes;
    QJsonArray registers;
    const QString pairs = payload.mid(2);
    for (qsizetype at = 0; at + 4 <= pairs.size(); at += 4) {
        const QString address = pairs.mid(at, 2);
        const QString value = pairs.mid(at + 2, 2);
        QString write = RegisterName(address) + QStringLiteral(" = ") + value;
        if (address == QLatin1String("00") && value == QLatin1String("21"))
            write += QStringLiteral(" (full power)");
        else if (address == QLatin1String("00") && value == QLatin1String("31"))
            write += QStringLiteral(" (half power)");
        writes.append(write);
        registers.append(QJsonObject{{"address", address}, {"value", value}});
    }
    meaning.text = QStringLiteral("Register write: ") + writes.join(QStringLiteral(", "));
    if (pairs.size() % 4 != 0 || pairs.isEmpty())
        meaning.text += QStringLiteral("  (not whole address/value pairs: %1)").arg(pairs);
    meaning.json = QJsonObject{{"command", "register-write"}, {"registers", registers}};
    return meaning;
}

// "E004010012AB34C1" as "E0040100 12AB34C1", easier to read against a label.
QString SpacedUid(const QString& uid) {
    return uid.size() == 16 ? uid.left(8) + QLatin1Char(' ') + uid.mid(8) : uid;
}

RequestMeaning DescribeIso15693(const ReadRequest& request) {
    RequestMeaning meaning;
    QStringList parts{request.command >= 0 ? Iso15693CommandName(request.command)
                                           : QStringLiteral("ISO 15693 command ") + request.code};
    QJsonObject json{{"command", parts.first()}, {"code", request.code}};
    if (request.command == kInventory) {
        parts.append((request.flags & kInventoryOneSlotFlag) != 0 ? QStringLiteral("1 slot")
                                                                  : QStringLiteral("16 slots"));
    }
    if (!request.uid.isEmpty()) {
        parts.append(SpacedUid(request.uid));
        json[QStringLiteral("uid")] = request.uid;
    }
    if (!request.firstBlock.isEmpty()) {
        parts.append(QStringLiteral("block ") + request.firstBlock);
        json[QStringLiteral("block")] = request.firstBlock;
    }
    if (!request.blockCount.isEmpty()) {
        const int count = ParseHexNumber(request.blockCount).value_or(0) + 1;
        parts.append(QStringLiteral("%1 blocks").arg(count));
        json[QStringLiteral("blocks")] = count;
    }
    if (!request.data.isEmpty()) {
        parts.append(QStringLiteral("data ") + request.data);
        json[QStringLiteral("data")] = request.data;
    }
    if (!request.afi.isEmpty()) {
        parts.append(QStringLiteral("AFI ") + request.afi);
        json[QStringLiteral("afi")] = request.afi;
    }
    if (!request.dsfid.isEmpty()) {
        parts.append(QStringLiteral("DSFID ") + request.dsfid);
        json[QStringLiteral("dsfid")] = request.dsfid;
    }
    parts.append(QStringLiteral("flags %1: %2")
                     .arg(UpperHexByte(request.flags), DescribeRequestFlags(request.flags)));
    json[QStringLiteral("flags")] = UpperHexByte(request.flags);
    if (!request.problem.isEmpty()) {
        parts.append(QStringLiteral("(%1)").arg(request.problem));
        json[QStringLiteral("problem")] = request.problem;
    }
    meaning.text = parts.join(QStringLiteral("  "));
    meaning.json = json;
    return meaning;
}

void Add(ReplyMeaning& meaning, const QString& line) {
    meaning.lines.append(line);
}

QString Unrecognised(const QString& reply) {
    return reply.contains(QLatin1Char('['))
               ? QStringLiteral("not a tag's response: ") + reply
               : QString::fromLatin1(kNoGroup) + QStringLiteral(": ") + reply;
}

void DescribeInventory(const QString& reply, ReplyMeaning& meaning) {
    if (!reply.contains(QLatin1Char('['))) {
        Add(meaning, QStringLiteral("expected bracketed slot groups, got none: ") + reply);
        return;
    }
    const InventoryResult result = DecodeInventory(reply);
    QJsonArray slotList;
    for (const InventoryRow& row : result.rows) {
        if (row.uid.isEmpty()) {
            Add(meaning,
                QStringLiteral("slot %1: collision  M %2 A %3").arg(row.label, row.m, row.a));
        } else {
            Add(meaning,
                QStringLiteral("slot %1: %2  M %3 A %4").arg(row.label, row.uid, row.m, row.a));
            meaning.tags.append({QStringLiteral("15693"), row.uid});
        }
        slotList.append(QJsonObject{{"slot", row.label},
                                    {"uid", row.uid.isEmpty() ? QJsonValue() : QJsonValue(row.uid)},
                                    {"m", row.m},
                                    {"a", row.a}});
    }
    if (result.rows.isEmpty())
        Add(meaning, QStringLiteral("no tag answered"));
    meaning.json[QStringLiteral("slots")] = slotList;
}

QString BlockNumber(const QString& first, int offset) {
    return UpperHexByte(ParseHexNumber(first).value_or(0) + offset);
}

void DescribeTagData(const ReadRequest& request, const QString& reply, ReplyMeaning& meaning) {
    const int option = (request.flags & kOptionFlag) != 0 ? 1 : 0;
    QJsonArray blocks;
    auto addBlock = [&](const QString& number, const QString& shown) {
        const ShownBlock block = SplitShownBlock(shown, option);
        QString line = QStringLiteral("block %1: %2").arg(number, block.data);
        QJsonObject json{{"block", number}, {"data", block.data}};
        if (!block.securityStatus.isEmpty()) {
            line += QStringLiteral("  security %1").arg(block.securityStatus);
            json[QStringLiteral("security")] = block.securityStatus;
        }
        Add(meaning, line);
        blocks.append(json);
    };
    switch (request.command) {
    case kReadSingleBlock:
        if (const std::optional<QString> data = DecodeBlockRead(reply))
            addBlock(request.firstBlock, *data);
        else
            Add(meaning, QStringLiteral("no block data in ") + reply);
        break;
    case kReadMultipleBlocks:
        if (const auto read = ReadMultipleBlockReply(reply, request.blockCount, option)) {
            for (int i = 0; i < read->blocks.size(); ++i)
                addBlock(BlockNumber(request.firstBlock, i), read->blocks.at(i));
            if (!read->note.isEmpty())
                Add(meaning, read->note);
        } else {
            Add(meaning, QStringLiteral("no block data in ") + reply);
        }
        break;
    case kGetSystemInfo:
        if (const auto info = ReadSystemInfoReply(reply)) {
            auto field = [](const QString& value) {
                return value.isEmpty() ? QStringLiteral("-") : value;
            };
            Add(meaning, QStringLiteral("UID %1  DSFID %2  AFI %3  number of blocks %4  block "
                                        "size %5")
                             .arg(info->uid, field(info->dsfid), field(info->afi),
                                  field(info->blockCount), field(info->blockSize)));
            meaning.json[QStringLiteral("system_info")] =
                QJsonObject{{"uid", info->uid},
                            {"dsfid", info->dsfid},
                            {"afi", info->afi},
                            {"blocks", info->blockCount},
                            {"block_size", info->blockSize}};
            meaning.tags.append({QStringLiteral("15693"), info->uid});
        } else {
            Add(meaning, QStringLiteral("no system information in ") + reply);
        }
        break;
    case kGetMultipleBlockSecurityStatus:
        if (const auto statuses = ReadBlockSecurityReply(reply)) {
            for (int i = 0; i < statuses->size(); ++i) {
                const int status = statuses->at(i);
                const QString number = BlockNumber(request.firstBlock, i);
                Add(meaning,
                    QStringLiteral("block %1: security %2 %3")
                        .arg(number, UpperHexByte(status),
                             (status & kBlockLockedBit) != 0 ? QStringLiteral("locked")
                                                             : QStringLiteral("unlocked")));
                blocks.append(QJsonObject{{"block", number}, {"security", UpperHexByte(status)}});
            }
        } else {
            Add(meaning, QStringLiteral("no security status in ") + reply);
        }
        break;
    default:
        Add(meaning, QStringLiteral("done"));
        break;
    }
    if (!blocks.isEmpty())
        meaning.json[QStringLiteral("blocks")] = blocks;
}

void DescribeIso15693Reply(const ReadRequest& request, const QString& reply,
                           ReplyMeaning& meaning) {
    if (request.command == kInventory) {
        DescribeInventory(reply, meaning);
        return;
    }
    const TagAnswerStatus status = ReadTagAnswer(reply);
    switch (status.answer) {
    case TagAnswer::NoReply:
        break;
    case TagAnswer::NotTagData:
        Add(meaning, Unrecognised(reply));
        break;
    case TagAnswer::NoTag:
        Add(meaning, QStringLiteral("no tag answered"));
        break;
    case TagAnswer::Collision:
        Add(meaning, QStringLiteral("tags collided"));
        break;
    case TagAnswer::Error:
        meaning.tagError = status.errorCode;
        if (status.errorCode < 0) {
            Add(meaning, QStringLiteral("tag error, no code"));
        } else {
            Add(meaning,
                QStringLiteral("tag error %1: %2")
                    .arg(UpperHexByte(status.errorCode), Iso15693ErrorText(status.errorCode)));
            meaning.json[QStringLiteral("error")] = UpperHexByte(status.errorCode);
            meaning.json[QStringLiteral("error_text")] = Iso15693ErrorText(status.errorCode);
        }
        break;
    case TagAnswer::Answered:
        DescribeTagData(request, reply, meaning);
        break;
    }
}

void DescribeSearchReply(const QString& payload, const QString& reply, ReplyMeaning& meaning) {
    const bool typeA = payload == QLatin1String(kAnticollision14443A);
    if (!reply.contains(QLatin1Char('['))) {
        Add(meaning, QStringLiteral("expected bracketed fields, got none: ") + reply);
        return;
    }
    IdList ids;
    QStringList notes;
    QJsonArray cards;
    const ProtocolRule rule = [&](const QString& field) {
        if (typeA)
            return Iso14443AIdRule(field);
        const FieldVerdict verdict = Iso14443BIdRule(field);
        if (const std::optional<AtqbFields> atqb = ReadAtqbFields(field)) {
            Add(meaning, QStringLiteral("PUPI %1  application data %2  protocol info %3")
                             .arg(atqb->pupi, atqb->applicationData, atqb->protocolInfo));
            cards.append(QJsonObject{{"pupi", atqb->pupi},
                                     {"application_data", atqb->applicationData},
                                     {"protocol_info", atqb->protocolInfo}});
        }
        return verdict;
    };
    ScanReplyTokens(reply, rule, ids, [&notes](const QString& note) { notes.append(note); });
    const QString protocol = typeA ? QStringLiteral("14443A") : QStringLiteral("14443B");
    for (int i = 0; i < ids.Count(); ++i) {
        const QString id = ids.At(i);
        if (typeA) {
            Add(meaning, QStringLiteral("ID ") + id);
            cards.append(QJsonObject{{"id", id}});
        }
        meaning.tags.append({protocol, id});
    }
    for (const QString& note : notes)
        Add(meaning, note + QStringLiteral(": ") + reply);
    if (ids.Count() == 0 && notes.isEmpty())
        Add(meaning, QStringLiteral("no card"));
    meaning.json[QStringLiteral("cards")] = cards;
}

} // namespace

RequestMeaning DescribeRequest(const QString& payload) {
    for (const Named& named : kBoardCommands) {
        if (payload == QLatin1String(named.payload)) {
            return {QString::fromLatin1(named.text),
                    QJsonObject{{"command", QString::fromLatin1(named.json)}}, ClosesPort(payload)};
        }
    }
    if (payload.startsWith(QLatin1String(kRegisterWrite)))
        return DescribeRegisterWrite(payload);
    if (const std::optional<ReadRequest> request = ReadIso15693Request(payload))
        return DescribeIso15693(*request);
    return {QStringLiteral("Unknown command ") + payload,
            QJsonObject{{"command", "unknown"}, {"payload", payload}}, false};
}

ReplyMeaning DescribeReply(const QString& payload, const QString& reply) {
    ReplyMeaning meaning;
    if (reply.isEmpty()) {
        Add(meaning, QStringLiteral("no reply"));
        return meaning;
    }
    if (payload == QLatin1String(kIdentify)) {
        const bool reader = reply.contains(QLatin1String(kReaderMarker));
        Add(meaning,
            (reader ? QStringLiteral("reader: ") : QStringLiteral("not the reader: ")) + reply);
        meaning.json[QStringLiteral("reader")] = reader;
        return meaning;
    }
    if (payload == QLatin1String(kAnticollision14443A) ||
        payload == QLatin1String(kRequest14443B)) {
        DescribeSearchReply(payload, reply, meaning);
        return meaning;
    }
    if (const std::optional<ReadRequest> request = ReadIso15693Request(payload)) {
        DescribeIso15693Reply(*request, reply, meaning);
        return meaning;
    }
    Add(meaning, QStringLiteral("answered: ") + reply);
    return meaning;
}
