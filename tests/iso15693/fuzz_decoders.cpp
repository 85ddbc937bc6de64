// Feeds arbitrary bytes to the reply readers as a reply text (one character per byte, ending at
// a zero byte, at most what a reply array holds) and checks what every reader promises: it stays
// inside the text and shows nothing that the reply did not hold.
//
// One function per reader; a new reader adds its own and a call in LLVMFuzzerTestOneInput.

#include "iso15693/block_data_decoder.h"
#include "iso15693/block_read_decoder.h"
#include "iso15693/block_security_decoder.h"
#include "iso15693/hex_text.h"
#include "iso15693/inventory_decoder.h"
#include "iso15693/system_info_decoder.h"
#include "iso15693/tag_answer.h"
#include "tests/finder/fuzz_scan.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kReplyChars = 2047;

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz_decoders: %s\n", what);
        std::abort();
    }
}

QString ReplyText(const uint8_t* data, std::size_t size) {
    QString text;
    for (std::size_t i = 0; i < size && i < kReplyChars && data[i] != 0; ++i)
        text.append(QChar(char16_t(data[i])));
    return text;
}

// Whatever a reader shows byte-reversed must stand in the reply in travel order.
bool InReply(const QString& reply, const QString& shown) {
    return reply.contains(ReverseHexBytes(shown));
}

void FuzzHexTokens(const QString& reply) {
    qsizetype pos = 0;
    while (pos < reply.size()) {
        const qsizetype start = pos;
        QString token;
        const int result = ReadHexToken(reply, pos, token);
        Require(pos >= start && pos <= reply.size(), "token position outside the text");
        Require(token == reply.mid(start, pos - start) && IsHexText(token), "token not read");
        const bool endsWell = pos == reply.size() || reply.at(pos) == QLatin1Char(',') ||
                              reply.at(pos) == QLatin1Char(']');
        Require(result == (endsWell ? 0 : 1), "token result");
        pos = std::max(pos, start + 1);
    }
    Require(ReverseHexBytes(reply).size() == reply.size(), "reversal length");
}

void FuzzInventory(const QString& reply) {
    const InventoryResult result = DecodeInventory(reply);
    Require(result.rows.size() <= kMaxInventoryGroups, "too many rows");
    Require(result.uids.size() <= kMaxInventoryUids, "too many UIDs");
    Require(g_inventoryUids == result.uids, "UID table differs");
    for (const QString& uid : result.uids) {
        Require(!uid.isEmpty() && uid.size() <= 16 && uid.size() % 2 == 0 && IsHexText(uid),
                "UID shape");
        Require(InReply(reply, uid), "UID not in the reply");
    }
    for (const InventoryRow& row : result.rows) {
        Require(row.uid.isEmpty() || result.uids.contains(row.uid), "row UID not listed");
        for (const QString& level : {row.m, row.a})
            Require(level.size() == 1 && level.at(0) >= QLatin1Char('0') &&
                        level.at(0) <= QLatin1Char('7'),
                    "signal level digit");
        Require(!row.label.isEmpty() && row.label.size() <= 3, "row label");
    }
}

// The text's pairs of characters, in order of their value: what any rearrangement of whole
// pairs keeps.
QStringList SortedPairs(const QString& text) {
    QStringList pairs;
    for (qsizetype at = 0; at < text.size(); at += 2)
        pairs.append(text.mid(at, 2));
    pairs.sort();
    return pairs;
}

void FuzzBlockReads(const QString& reply) {
    const std::optional<QString> single = DecodeBlockRead(reply);
    if (single) {
        Require(single->size() % 2 == 0, "block data of odd length");
        Require(InReply(reply, *single), "block data not in the reply");
    }
    // A multiple read rearranges the same pairs by blocks: nothing dropped, nothing added.
    for (const int option : {0, 1}) {
        for (const char* count : {"", "00", "01", "0A", "3F", "FF", "G"}) {
            const std::optional<MultipleBlockRead> read =
                ReadMultipleBlockReply(reply, QString::fromLatin1(count), option);
            Require(read.has_value() == single.has_value(), "multiple read takes another group");
            if (read) {
                Require(SortedPairs(read->data) == SortedPairs(*single),
                        "blocks hold other pairs than the group");
                Require(read->blocks.join(QString()) == read->data, "block list differs");
            }
        }
    }
}

void FuzzSystemInfo(const QString& reply) {
    const std::optional<SystemInfoResult> info = ReadSystemInfoReply(reply);
    if (!info)
        return;
    Require(info->uid.size() == 16 && IsHexText(info->uid), "system info UID shape");
    const QStringList values{info->dsfid, info->afi, info->blockCount, info->blockSize};
    for (const QString& value : values)
        Require(value.isEmpty() ||
                    (value.size() == 2 && IsHexText(value) && value == value.toLower()),
                "system info value");
    Require(info->blockCount.isEmpty() == info->blockSize.isEmpty(), "half a memory size");
    // The fields the tag sent follow its UID in the reply, in this order.
    Require(
        reply.toLower().contains((ReverseHexBytes(info->uid) + values.join(QString())).toLower()),
        "system info not in the reply");
    Require(SystemInfoUidMismatch(*info, info->uid, 1).isEmpty(), "same UID refused");
    Require(!SystemInfoUidMismatch(*info, info->uid + QLatin1Char('0'), 1).isEmpty(),
            "other UID accepted");
}

void FuzzTagAnswer(const QString& reply) {
    const TagAnswerStatus status = ReadTagAnswer(reply);
    Require(status.errorCode >= -1 && status.errorCode <= 0xFF, "error code range");
    Require(status.errorCode == -1 || status.answer == TagAnswer::Error, "code without error");
    Require((status.answer == TagAnswer::NoReply) == reply.isEmpty(), "no reply");
    if (status.answer == TagAnswer::Answered || status.answer == TagAnswer::Error) {
        const QString flags = reply.mid(reply.indexOf(QLatin1Char('[')) + 1, 2);
        Require(flags.size() == 2 && IsHexText(flags), "answer without a flags byte");
        Require(((*ParseHexNumber(flags) & 1) != 0) == (status.answer == TagAnswer::Error),
                "error flag misread");
    }
}

void FuzzBlockSecurity(const QString& reply) {
    const std::optional<QList<int>> statuses = ReadBlockSecurityReply(reply);
    if (!statuses)
        return;
    QString travelled;
    for (const int status : *statuses) {
        Require(status >= 0 && status <= 0xFF, "status byte range");
        travelled += UpperHexByte(status);
    }
    Require(reply.toUpper().contains(travelled), "statuses not in the reply");
}

// Blocks are taken only whole: as many as asked, of one size, standing in the reply as they
// travelled.
void FuzzBlocksExactly(const QString& reply) {
    for (const int option : {0, 1}) {
        for (const int count : {1, 2, 3, 16}) {
            for (const int blockSize : {0, 1, 4, 8}) {
                const std::optional<QList<BlockData>> blocks =
                    DecodeBlocksExactly(reply, count, blockSize, option);
                if (!blocks)
                    continue;
                Require(blocks->size() == count, "not the blocks asked");
                QString travelled;
                for (const BlockData& block : *blocks) {
                    Require(block.data.size() == blocks->constFirst().data.size() &&
                                (blockSize == 0 || block.data.size() == 2 * blockSize),
                            "block of another size");
                    Require((block.security >= 0) == (option != 0), "security status");
                    if (option != 0)
                        travelled += UpperHexByte(block.security);
                    travelled += ReverseHexBytes(block.data);
                }
                Require(reply.toUpper().contains(travelled), "blocks not in the reply");
            }
        }
    }
    const TagAnswer answer = ReadTagAnswer(reply).answer;
    Require(!RefusesRequest(reply) || answer == TagAnswer::NoTag || answer == TagAnswer::Error,
            "a refusal that is no refusal");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString reply = ReplyText(data, size);
    FuzzHexTokens(reply);
    FuzzInventory(reply);
    FuzzBlockReads(reply);
    FuzzBlocksExactly(reply);
    FuzzSystemInfo(reply);
    FuzzTagAnswer(reply);
    FuzzBlockSecurity(reply);
    FuzzReplyScan(reply);
    return 0;
}
