#include "iso15693/block_security_decoder.h"

#include "iso15693/hex_text.h"

namespace {

constexpr qsizetype kSecurityReplyFlagsDigits = 2;

} // namespace

std::optional<QList<int>> ReadBlockSecurityReply(const QString& reply) {
    const std::optional<QString> found = FirstReplyGroup(reply);
    if (!found)
        return std::nullopt;
    const QString& group = *found;
    if (group.size() < kSecurityReplyFlagsDigits || group.size() % 2 != 0 || !IsHexText(group))
        return std::nullopt;
    QList<int> statuses;
    for (qsizetype at = kSecurityReplyFlagsDigits; at < group.size(); at += 2)
        statuses.append(*ParseHexNumber(group.mid(at, 2)));
    return statuses;
}
