#include "tag_dump_file.h"

#include "hex_text.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr quint8 kDsfidSent = 0x01;
constexpr quint8 kAfiSent = 0x02;
constexpr quint8 kLockedBit = 0x01;

std::optional<QByteArray> HexField(const QJsonValue& value, int bytes) {
    if (!value.isString()) {
        return std::nullopt;
    }
    auto parsed = sim::ParseHex(value.toString().toLatin1());
    if (!parsed || parsed->size() != bytes) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<int> Whole(const QJsonValue& value, int low, int high) {
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < low || number > high || std::floor(number) != number) {
        return std::nullopt;
    }
    return int(number);
}

} // namespace

std::optional<BoardScenario::Iso15693Tag> TagFromDump(const QByteArray& json, QString* error) {
    const auto fail = [error](const QString& why) -> std::optional<BoardScenario::Iso15693Tag> {
        *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        return fail(QStringLiteral("not a talven-cli dump (no JSON object)"));
    }
    const QJsonObject dump = document.object();
    if (dump.value(QLatin1String("byteOrder")).toString() != QLatin1String("msb-first")) {
        return fail(QStringLiteral("not a talven-cli dump (\"byteOrder\" is not \"msb-first\")"));
    }
    const auto uid = HexField(dump.value(QLatin1String("uid")), 8);
    const auto blockSize =
        Whole(dump.value(QLatin1String("blockSize")), 1, BoardScenario::kMaxBlockSize);
    const QJsonArray blocks = dump.value(QLatin1String("blocks")).toArray();
    if (!uid || !blockSize || blocks.isEmpty() || blocks.size() > BoardScenario::kMaxBlockCount) {
        return fail(QStringLiteral("\"uid\", \"blockSize\" or \"blocks\" missing or out of range"));
    }
    auto tag = BoardScenario::MakeTag(uid->toHex().toULongLong(nullptr, 16), *blockSize,
                                      int(blocks.size()));
    tag.infoFlags = BoardScenario::kAllSystemInfo;
    for (const auto& [key, flag, field] :
         {std::tuple{"dsfid", kDsfidSent, &tag.dsfid}, std::tuple{"afi", kAfiSent, &tag.afi}}) {
        const QJsonValue value = dump.value(QLatin1String(key));
        if (value.isNull() || value.isUndefined()) {
            tag.infoFlags &= quint8(~flag);
            continue;
        }
        const auto byte = HexField(value, 1);
        if (!byte) {
            return fail(QStringLiteral("\"%1\" is not a byte").arg(QLatin1String(key)));
        }
        *field = quint8(byte->at(0));
    }
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const QJsonObject block = blocks[i].toObject();
        const auto data = HexField(block.value(QLatin1String("data")), *blockSize);
        if (!data) {
            return fail(QStringLiteral("block %1: \"data\" is not %2 bytes of hexadecimal digits")
                            .arg(i)
                            .arg(*blockSize));
        }
        // The dump shows a block most significant byte first; the memory holds it the other
        // way round.
        QByteArray memory = *data;
        std::reverse(memory.begin(), memory.end());
        tag.memory.replace(i * *blockSize, *blockSize, memory);
        const int security =
            HexField(block.value(QLatin1String("security")), 1).value_or(QByteArray(1, '\0')).at(0);
        tag.locked[size_t(i)] =
            block.value(QLatin1String("locked")).toBool() || (security & kLockedBit) != 0;
    }
    return tag;
}

std::optional<BoardScenario::Iso15693Tag> TagFromDumpFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    auto tag = TagFromDump(file.readAll(), error);
    if (!tag) {
        *error = path + QStringLiteral(": ") + *error;
    }
    return tag;
}

bool AddDumpedTags(BoardScenario& scenario, const QStringList& paths, QString* error) {
    for (const QString& path : paths) {
        auto tag = TagFromDumpFile(path, error);
        if (!tag) {
            return false;
        }
        scenario.iso15693.push_back(std::move(*tag));
    }
    return true;
}
