#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace sim {

// Bytes as upper-case hexadecimal text, two characters per byte.
QByteArray ToHex(QByteArrayView bytes);

// Hexadecimal text (either case) as bytes; nothing when the length is odd or a character is
// not a hexadecimal digit.
std::optional<QByteArray> ParseHex(QByteArrayView text);

// Value of one hexadecimal digit, or -1.
int HexDigitValue(char c);

} // namespace sim
