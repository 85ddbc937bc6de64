#include "tag_maker.h"

#include "hex_text.h"

namespace {

constexpr int kMakerUidDigits = 16;
constexpr std::uint64_t kIso15693Marker = 0xE0;

} // namespace

QString TagMaker::Text() const {
    switch (kind) {
    case Kind::Known:
        return chip.isEmpty() ? maker : maker + QLatin1Char(' ') + chip;
    case Kind::UnknownCode:
        return QStringLiteral("maker code 0x%1 (not in the table)").arg(UpperHexByte(code));
    case Kind::NotIso15693:
        break;
    }
    return QStringLiteral("not an ISO 15693 UID");
}

TagMaker MakerOfUid(const QString& uid) {
    TagMaker result;
    if (uid.size() != kMakerUidDigits || !IsHexText(uid))
        return result;
    bool ok = false;
    const std::uint64_t value = uid.toULongLong(&ok, 16);
    if (!ok || (value >> 56) != kIso15693Marker)
        return result;
    result.code = int((value >> 48) & 0xFF);
    result.kind = TagMaker::Kind::UnknownCode;
    for (const IcManufacturer& manufacturer : IcManufacturers()) {
        if (manufacturer.code == result.code) {
            result.kind = TagMaker::Kind::Known;
            result.maker = QString::fromUtf8(manufacturer.name);
            break;
        }
    }
    for (const ChipFamilyRule& rule : ChipFamilyRules()) {
        if ((value & rule.mask) == rule.value) {
            result.chip = QString::fromUtf8(rule.family);
            break;
        }
    }
    return result;
}
