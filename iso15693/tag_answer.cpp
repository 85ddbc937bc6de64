#include "iso15693/tag_answer.h"

#include "iso15693/hex_text.h"

namespace {

constexpr int kResponseErrorFlag = 0x01;

} // namespace

TagAnswerStatus ReadTagAnswer(const QString& reply) {
    if (reply.isEmpty())
        return {TagAnswer::NoReply};
    const qsizetype open = reply.indexOf(QLatin1Char('['));
    if (open < 0)
        return {TagAnswer::NotTagData};
    const QChar first = open + 1 < reply.size() ? reply.at(open + 1) : QChar();
    if (first == QLatin1Char(']'))
        return {TagAnswer::NoTag};
    if (first == QLatin1Char('z') || first == QLatin1Char('Z'))
        return {TagAnswer::Collision};
    const QString flagsByte = reply.mid(open + 1, 2);
    const std::optional<int> flags = ParseHexNumber(flagsByte);
    if (!flags || flagsByte.size() < 2)
        return {TagAnswer::NotTagData};
    if ((*flags & kResponseErrorFlag) == 0)
        return {TagAnswer::Answered};
    const QString code = reply.mid(open + 3, 2);
    const std::optional<int> value = code.size() == 2 ? ParseHexNumber(code) : std::nullopt;
    return {TagAnswer::Error, value.value_or(-1)};
}

QString Iso15693ErrorText(int code) {
    switch (code) {
    case 0x01:
        return QStringLiteral("command not supported");
    case 0x02:
        return QStringLiteral("command not recognised");
    case 0x03:
        return QStringLiteral("option not supported");
    case 0x0F:
        return QStringLiteral("unknown error");
    case 0x10:
        return QStringLiteral("block not available");
    case 0x11:
        return QStringLiteral("block already locked");
    case 0x12:
        return QStringLiteral("block locked");
    case 0x13:
        return QStringLiteral("block not programmed");
    case 0x14:
        return QStringLiteral("block not locked");
    default:
        break;
    }
    if (code >= 0xA0 && code <= 0xDF)
        return QStringLiteral("custom error of the tag's maker");
    return QStringLiteral("error");
}
