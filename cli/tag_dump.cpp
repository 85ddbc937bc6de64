#include "tag_dump.h"

#include "iso15693/block_security_decoder.h"
#include "iso15693/hex_text.h"
#include "json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr char kByteOrder[] = "msb-first";
constexpr int kUidDigits = 16;
constexpr int kMaxBlockSize = 32;
constexpr int kMaxBlocks = 256;

QJsonValue TextOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonObject BlockObject(const TagDump::Block& block, int number) {
    return QJsonObject{{QStringLiteral("block"), UpperHexByte(number)},
                       {QStringLiteral("data"), block.data},
                       {QStringLiteral("security"), UpperHexByte(block.security)},
                       {QStringLiteral("locked"), (block.security & kBlockLockedBit) != 0}};
}

// A one-byte field of the system information: two hexadecimal digits, or null for none.
bool ReadByteField(const QJsonObject& object, const char* key, QString& field) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return true;
    field = value.toString();
    return field.size() == 2 && IsHexText(field);
}

} // namespace

QByteArray DumpToJson(const TagDump& dump, bool indented) {
    QJsonArray blocks;
    for (qsizetype i = 0; i < dump.blocks.size(); ++i)
        blocks.append(BlockObject(dump.blocks.at(i), int(i)));
    JsonFields fields;
    fields.Add(QStringLiteral("uid"), dump.uid)
        .Add(QStringLiteral("dsfid"), TextOrNull(dump.dsfid))
        .Add(QStringLiteral("afi"), TextOrNull(dump.afi))
        .Add(QStringLiteral("blockSize"), dump.blockSize)
        .Add(QStringLiteral("blockCount"), int(dump.blocks.size()))
        .Add(QStringLiteral("byteOrder"), QLatin1String(kByteOrder))
        .Add(QStringLiteral("blocks"), blocks);
    return indented ? fields.Indented() : fields.Compact();
}

std::optional<TagDump> DumpFromJson(const QByteArray& json, QString* error) {
    const auto fail = [error](const QString& reason) -> std::optional<TagDump> {
        *error = reason;
        return std::nullopt;
    };
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject())
        return fail(parseError.error != QJsonParseError::NoError
                        ? QStringLiteral("not JSON: ") + parseError.errorString()
                        : QStringLiteral("not a dump: no JSON object"));
    const QJsonObject object = document.object();

    TagDump dump;
    dump.uid = object.value(QLatin1String("uid")).toString();
    if (dump.uid.size() != kUidDigits || !IsHexText(dump.uid))
        return fail(QStringLiteral("not a dump: no UID of 16 hexadecimal digits"));
    if (!ReadByteField(object, "dsfid", dump.dsfid) || !ReadByteField(object, "afi", dump.afi))
        return fail(QStringLiteral("not a dump: DSFID and AFI are two hexadecimal digits"));
    const QJsonValue order = object.value(QLatin1String("byteOrder"));
    if (!order.isUndefined() && order.toString() != QLatin1String(kByteOrder))
        return fail(QStringLiteral("the dump's byte order is not %1").arg(kByteOrder));
    dump.blockSize = object.value(QLatin1String("blockSize")).toInt(0);
    if (dump.blockSize < 1 || dump.blockSize > kMaxBlockSize)
        return fail(QStringLiteral("not a dump: block size not 1 to %1").arg(kMaxBlockSize));

    const QJsonArray blocks = object.value(QLatin1String("blocks")).toArray();
    const int count = object.value(QLatin1String("blockCount")).toInt(-1);
    if (blocks.isEmpty() || blocks.size() > kMaxBlocks || count != blocks.size())
        return fail(
            QStringLiteral("not a dump: blockCount does not match 1 to %1 blocks").arg(kMaxBlocks));
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const QJsonObject block = blocks.at(i).toObject();
        const QString number = block.value(QLatin1String("block")).toString();
        const QString data = block.value(QLatin1String("data")).toString();
        const QString security =
            block.value(QLatin1String("security")).toString(QStringLiteral("00"));
        if (ParseHexNumber(number) != int(i) || data.size() != 2 * dump.blockSize ||
            !IsHexText(data) || security.size() != 2 || !IsHexText(security))
            return fail(QStringLiteral("block %1 of the dump is not its block %2 with %3 "
                                       "bytes of data")
                            .arg(i + 1)
                            .arg(UpperHexByte(int(i)))
                            .arg(dump.blockSize));
        dump.blocks.append({data.toUpper(), *ParseHexNumber(security)});
    }
    return dump;
}
