#include "iso15693/hex_text.h"

#include <algorithm>

namespace {

// -1 for a character that is not a hexadecimal digit.
int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

bool IsHexDigit(QChar c) {
    return HexDigitValue(c) >= 0;
}

bool IsHexText(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), IsHexDigit);
}

int ReadHexToken(const QString& text, qsizetype& pos, QString& out) {
    out.clear();
    if (pos < 0 || pos >= text.size())
        return 0;
    const qsizetype start = pos;
    while (pos < text.size() && IsHexDigit(text.at(pos)))
        ++pos;
    out = text.mid(start, pos - start);
    if (pos == text.size())
        return 0;
    const QChar stop = text.at(pos);
    return (stop == QLatin1Char(',') || stop == QLatin1Char(']')) ? 0 : 1;
}

QString ReverseHexBytes(const QString& hex) {
    QString reversed;
    reversed.reserve(hex.size());
    // Walk the units from the last one back; with an odd length the last unit is one character.
    qsizetype unitStart = hex.size() - (hex.size() % 2 == 0 ? 2 : 1);
    for (; unitStart >= 0; unitStart -= 2)
        reversed += hex.mid(unitStart, 2);
    return reversed;
}

std::optional<int> ParseHexNumber(const QString& text) {
    if (text.isEmpty() || !IsHexText(text))
        return std::nullopt;
    int value = 0;
    for (const QChar c : text)
        value = std::min(value * 16 + HexDigitValue(c), kHexNumberCap);
    return value;
}

QString UpperHexByte(int value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

std::optional<QString> FirstReplyGroup(const QString& reply) {
    const qsizetype open = reply.indexOf(QLatin1Char('['));
    if (open < 0)
        return std::nullopt;
    const qsizetype close = reply.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0)
        return std::nullopt;
    return reply.mid(open + 1, close - open - 1);
}
