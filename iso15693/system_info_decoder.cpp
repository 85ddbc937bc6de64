#include "iso15693/system_info_decoder.h"

#include "iso15693/hex_text.h"

namespace {

constexpr qsizetype kFlagBytesDigits = 4; // response flags and information flags
constexpr qsizetype kUidDigits = 16;
constexpr qsizetype kInfoDigits = kUidDigits + 4 * 2;

QString LowerHexByte(const QString& token, qsizetype at) {
    const int value = ParseHexNumber(token.mid(at, 2)).value_or(0);
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

} // namespace

std::optional<SystemInfoResult> ReadSystemInfoReply(const QString& reply) {
    const qsizetype open = reply.indexOf(QLatin1Char('['));
    if (open < 0)
        return std::nullopt;
    const QString flagBytes = reply.mid(open + 1, kFlagBytesDigits);
    if (flagBytes.size() < kFlagBytesDigits || !IsHexText(flagBytes))
        return std::nullopt;

    qsizetype pos = open + 1 + kFlagBytesDigits;
    QString token;
    if (ReadHexToken(reply, pos, token) != 0 || token.size() < kInfoDigits)
        return std::nullopt;

    SystemInfoResult info;
    info.uid = ReverseHexBytes(token.left(kUidDigits));
    info.dsfid = LowerHexByte(token, kUidDigits);
    info.afi = LowerHexByte(token, kUidDigits + 2);
    info.blockCount = LowerHexByte(token, kUidDigits + 4);
    info.blockSize = LowerHexByte(token, kUidDigits + 6);
    return info;
}

QString SystemInfoUidMismatch(const SystemInfoResult& info, const QString& pageUid, int addressed) {
    if (addressed == 0 || pageUid == info.uid)
        return QString();
    return QStringLiteral("Invalid UID number in reply %1 !- %2").arg(info.uid, pageUid);
}
