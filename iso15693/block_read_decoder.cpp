#include "iso15693/block_read_decoder.h"

#include "iso15693/hex_text.h"

namespace {

constexpr qsizetype kFlagsDigits = 2;
constexpr qsizetype kPlainBlockDigits = 8;     // a 4-byte block
constexpr qsizetype kSecurityStatusDigits = 2; // before each block with the Option flag

// The group's text after its response flags byte, when the group can be read as bytes.
std::optional<QString> ResponseData(const QString& reply) {
    const std::optional<QString> group = FirstReplyGroup(reply);
    if (!group || group->size() < kFlagsDigits || group->size() % 2 != 0)
        return std::nullopt;
    return group->mid(kFlagsDigits);
}

QString Counted(qsizetype count, const char* unit) {
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(unit),
                                                    count == 1 ? QString() : QStringLiteral("s"));
}

QString BlockCountNote(qsizetype asked, qsizetype blocks, qsizetype restDigits) {
    QString held = Counted(blocks, "block");
    if (restDigits != 0)
        held += QStringLiteral(" and ") + Counted(restDigits / 2, "byte");
    return QStringLiteral("Read Multiple Blocks: %1 asked, %2 in reply")
        .arg(Counted(asked, "block"), held);
}

} // namespace

std::optional<QString> DecodeBlockRead(const QString& reply) {
    const std::optional<QString> data = ResponseData(reply);
    if (!data)
        return std::nullopt;
    return ReverseHexBytes(*data);
}

std::optional<MultipleBlockRead>
ReadMultipleBlockReply(const QString& reply, const QString& blockCountEntry, int option) {
    const std::optional<QString> data = ResponseData(reply);
    if (!data)
        return std::nullopt;

    const qsizetype asked = ParseHexNumber(blockCountEntry).value_or(0) + 1;
    const qsizetype length = data->size();
    qsizetype blockDigits = kPlainBlockDigits + (option != 0 ? kSecurityStatusDigits : 0);
    const qsizetype equalPart = length / asked;
    if (length % asked == 0 && equalPart >= blockDigits && equalPart % 2 == 0)
        blockDigits = equalPart;

    MultipleBlockRead read;
    read.data.reserve(length);
    for (qsizetype at = 0; at < length; at += blockDigits) {
        read.blocks.append(ReverseHexBytes(data->mid(at, blockDigits)));
        read.data += read.blocks.constLast();
    }
    const qsizetype blocks = length / blockDigits;
    const qsizetype rest = length % blockDigits;
    if (blocks != asked || rest != 0)
        read.note = BlockCountNote(asked, blocks, rest);
    return read;
}

ShownBlock SplitShownBlock(const QString& shown, int option) {
    if (option == 0 || shown.size() < kSecurityStatusDigits)
        return {shown, QString()};
    return {shown.chopped(kSecurityStatusDigits), shown.right(kSecurityStatusDigits)};
}
