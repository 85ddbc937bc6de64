#include "iso15693/system_info_decoder.h"

#include "iso15693/hex_text.h"

namespace {

constexpr qsizetype kResponseFlagsDigits = 2;
constexpr qsizetype kInfoFlagsDigits = 2;
constexpr qsizetype kUidDigits = 16;

// Information flags of ISO/IEC 15693-3: which fields follow the UID, in this order.
constexpr int kDsfidPresent = 0x01;
constexpr int kAfiPresent = 0x02;
constexpr int kMemorySizePresent = 0x04;
constexpr int kIcReferencePresent = 0x08;

QString LowerHexByte(const QString& token, qsizetype at) {
    const int value = ParseHexNumber(token.mid(at, 2)).value_or(0);
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

// Takes the next byte of the token when its flag is set; the field stays empty otherwise.
void TakeByteIf(bool present, const QString& token, qsizetype& at, QString& field) {
    if (!present)
        return;
    field = LowerHexByte(token, at);
    at += 2;
}

qsizetype AnnouncedDigits(int infoFlags) {
    const auto digitsIf = [infoFlags](int flag, qsizetype digits) {
        return (infoFlags & flag) != 0 ? digits : 0;
    };
    return kUidDigits + digitsIf(kDsfidPresent, 2) + digitsIf(kAfiPresent, 2) +
           digitsIf(kMemorySizePresent, 4) + digitsIf(kIcReferencePresent, 2);
}

} // namespace

std::optional<SystemInfoResult> ReadSystemInfoReply(const QString& reply) {
    const qsizetype open = reply.indexOf(QLatin1Char('['));
    if (open < 0)
        return std::nullopt;
    const QString flagBytes = reply.mid(open + 1, kResponseFlagsDigits + kInfoFlagsDigits);
    if (flagBytes.size() < kResponseFlagsDigits + kInfoFlagsDigits || !IsHexText(flagBytes))
        return std::nullopt;
    const int infoFlags = *ParseHexNumber(flagBytes.mid(kResponseFlagsDigits));

    qsizetype pos = open + 1 + flagBytes.size();
    QString token;
    if (ReadHexToken(reply, pos, token) != 0 || token.size() < AnnouncedDigits(infoFlags))
        return std::nullopt;

    SystemInfoResult info;
    info.uid = ReverseHexBytes(token.left(kUidDigits));
    qsizetype at = kUidDigits;
    TakeByteIf((infoFlags & kDsfidPresent) != 0, token, at, info.dsfid);
    TakeByteIf((infoFlags & kAfiPresent) != 0, token, at, info.afi);
    const bool memorySize = (infoFlags & kMemorySizePresent) != 0;
    TakeByteIf(memorySize, token, at, info.blockCount);
    TakeByteIf(memorySize, token, at, info.blockSize);
    return info;
}

QString SystemInfoUidMismatch(const SystemInfoResult& info, const QString& pageUid, int addressed) {
    if (addressed == 0 || pageUid == info.uid)
        return QString();
    return QStringLiteral("Invalid UID number in reply %1 !- %2").arg(info.uid, pageUid);
}
