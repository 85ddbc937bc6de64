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

// A value as the file has it, for a message: a text in quotes, anything else as JSON.
QString AsWritten(const QJsonValue& value) {
    if (value.isString())
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return QString::fromUtf8(CompactJson(value));
}

// The characters of text that are no hexadecimal digits, each once, in order.
QString BadCharacters(const QString& text) {
    QString bad;
    for (const QChar character : text) {
        if (!IsHexDigit(character) && !bad.contains(character))
            bad += character;
    }
    return bad;
}

// What is wrong with a field that must hold hexadecimal bytes, bytes of them when bytes is not
// 0; empty when nothing is. name is how the message calls it.
QString HexFieldError(const QString& name, const QJsonValue& value, int bytes) {
    if (!value.isString())
        return QStringLiteral("%1 %2 is not a text of hexadecimal digits")
            .arg(name, AsWritten(value));
    const QString text = value.toString();
    if (const QString bad = BadCharacters(text); !bad.isEmpty())
        return QStringLiteral("%1 %2 has characters that are no hexadecimal digits: %3")
            .arg(name, AsWritten(value), bad);
    if (text.size() % 2 != 0)
        return QStringLiteral("%1 %2 is no whole number of bytes (%3 digits)")
            .arg(name, AsWritten(value))
            .arg(text.size());
    if (bytes != 0 && text.size() != 2 * bytes)
        return QStringLiteral("%1 %2 has %3 bytes, not %4")
            .arg(name, AsWritten(value))
            .arg(text.size() / 2)
            .arg(bytes);
    return QString();
}

// DSFID and AFI: a byte, or null (or left out) for a tag that sent none.
QString ByteFieldError(const QJsonObject& object, const char* key, QString& field) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return QString();
    const QString error = HexFieldError(QLatin1String(key), value, 1);
    if (error.isEmpty())
        field = value.toString();
    return error;
}

// A whole number in range, as the file has it.
std::optional<int> WholeNumber(const QJsonValue& value, int lowest, int highest) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != double(int(number)) || number < lowest || number > highest)
        return std::nullopt;
    return int(number);
}

// The line and column of a byte offset into the text, both from 1.
QString Position(const QByteArray& text, qsizetype offset) {
    offset = qBound(qsizetype(0), offset, text.size());
    const QByteArray before = text.left(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return QStringLiteral("line %1, column %2")
        .arg(before.count('\n') + 1)
        .arg(offset - lineStart + 1);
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
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("not JSON at %1: %2")
                        .arg(Position(json, parseError.offset), parseError.errorString()));
    if (!document.isObject())
        return fail(QStringLiteral("not a dump: no JSON object"));
    const QJsonObject object = document.object();

    TagDump dump;
    const QJsonValue uid = object.value(QLatin1String("uid"));
    if (uid.isUndefined())
        return fail(QStringLiteral("no uid"));
    if (const QString wrong = HexFieldError(QStringLiteral("uid"), uid, kUidDigits / 2);
        !wrong.isEmpty())
        return fail(wrong);
    dump.uid = uid.toString().toUpper();
    if (const QString wrong = ByteFieldError(object, "dsfid", dump.dsfid); !wrong.isEmpty())
        return fail(wrong);
    if (const QString wrong = ByteFieldError(object, "afi", dump.afi); !wrong.isEmpty())
        return fail(wrong);
    const QJsonValue order = object.value(QLatin1String("byteOrder"));
    if (!order.isUndefined() && order.toString() != QLatin1String(kByteOrder))
        return fail(QStringLiteral("byteOrder %1: a dump's block data is %2")
                        .arg(AsWritten(order), QLatin1String(kByteOrder)));

    const QJsonValue blockSize = object.value(QLatin1String("blockSize"));
    if (blockSize.isUndefined())
        return fail(QStringLiteral("no blockSize"));
    const std::optional<int> size = WholeNumber(blockSize, 1, kMaxBlockSize);
    if (!size)
        return fail(QStringLiteral("blockSize %1: not a number of bytes from 1 to %2")
                        .arg(AsWritten(blockSize))
                        .arg(kMaxBlockSize));
    dump.blockSize = *size;

    const QJsonValue blocksValue = object.value(QLatin1String("blocks"));
    if (!blocksValue.isArray() || blocksValue.toArray().isEmpty())
        return fail(QStringLiteral("no blocks"));
    const QJsonArray blocks = blocksValue.toArray();
    if (blocks.size() > kMaxBlocks)
        return fail(
            QStringLiteral("%1 blocks: a tag has at most %2").arg(blocks.size()).arg(kMaxBlocks));
    const QJsonValue count = object.value(QLatin1String("blockCount"));
    if (count.isUndefined())
        return fail(QStringLiteral("no blockCount"));
    if (WholeNumber(count, 1, kMaxBlocks) != int(blocks.size()))
        return fail(QStringLiteral("blockCount %1, but blocks holds %2")
                        .arg(AsWritten(count))
                        .arg(blocks.size()));

    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const QJsonObject block = blocks.at(i).toObject();
        const QJsonValue numberValue = block.value(QLatin1String("block"));
        const QString entry = QStringLiteral("entry %1 of blocks").arg(i + 1);
        if (!blocks.at(i).isObject() || numberValue.isUndefined())
            return fail(entry + QStringLiteral(": no block number"));
        // From here on the entry goes by its number as the file writes it.
        const QString number = numberValue.toString();
        const std::optional<int> parsed = ParseHexNumber(number);
        if (!numberValue.isString() || number.size() != 2 || !parsed)
            return fail(QStringLiteral("%1: block %2 is not a block number of two hexadecimal "
                                       "digits")
                            .arg(entry, AsWritten(numberValue)));
        if (*parsed != int(i))
            return fail(QStringLiteral("block %1 stands where block %2 belongs: blocks go in "
                                       "order from 00")
                            .arg(number, UpperHexByte(int(i))));
        const QString name = QStringLiteral("block %1: data").arg(number);
        const QJsonValue data = block.value(QLatin1String("data"));
        if (data.isUndefined())
            return fail(QStringLiteral("block %1: no data").arg(number));
        if (const QString wrong = HexFieldError(name, data, dump.blockSize); !wrong.isEmpty())
            return fail(wrong);
        const QJsonValue security = block.value(QLatin1String("security"));
        int securityByte = 0;
        if (!security.isUndefined()) {
            if (const QString wrong =
                    HexFieldError(QStringLiteral("block %1: security").arg(number), security, 1);
                !wrong.isEmpty())
                return fail(wrong);
            securityByte = *ParseHexNumber(security.toString());
        }
        dump.blocks.append({data.toString().toUpper(), securityByte});
    }
    return dump;
}
