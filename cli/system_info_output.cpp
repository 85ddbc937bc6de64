#include "system_info_output.h"

#include "iso15693/hex_text.h"
#include "maker_output.h"

#include <QJsonValue>

namespace {

constexpr int kBlockSizeBits = 0x1F;

} // namespace

std::optional<TagMemory> MemoryOf(const SystemInfoResult& info) {
    const std::optional<int> blocks = ParseHexNumber(info.blockCount);
    const std::optional<int> size = ParseHexNumber(info.blockSize);
    if (!blocks || !size)
        return std::nullopt;
    return TagMemory{*blocks + 1, (*size & kBlockSizeBits) + 1};
}

void PrintSystemInfo(const ResultOutput& out, const SystemInfoResult& info) {
    const std::optional<TagMemory> memory = MemoryOf(info);
    QStringList text{QStringLiteral("uid"), info.uid};
    if (!info.dsfid.isEmpty())
        text << QStringLiteral("dsfid") << info.dsfid;
    if (!info.afi.isEmpty())
        text << QStringLiteral("afi") << info.afi;
    if (memory)
        text << QStringLiteral("blocks") << QString::number(memory->blockCount)
             << QStringLiteral("block-size") << QString::number(memory->blockSize);
    // The maker's name has spaces: it ends the line.
    text << QStringLiteral("maker") << MakerText(info.uid);
    const auto orNull = [](const QString& value) {
        return value.isEmpty() ? QJsonValue() : QJsonValue(value);
    };
    JsonFields json;
    json.Add(QStringLiteral("uid"), info.uid)
        .Add(QStringLiteral("dsfid"), orNull(info.dsfid))
        .Add(QStringLiteral("afi"), orNull(info.afi))
        .Add(QStringLiteral("blockCount"), memory ? QJsonValue(memory->blockCount) : QJsonValue())
        .Add(QStringLiteral("blockSize"), memory ? QJsonValue(memory->blockSize) : QJsonValue());
    out.Result(text.join(QLatin1Char(' ')), AddMakerFields(json, info.uid));
}
