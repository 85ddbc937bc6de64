#pragma once

#include <QString>

#include <optional>

// Reads the run of hexadecimal digits that starts at pos into out (replacing its content) and
// leaves pos on the character where the run ended. Returns 0 when the run ended at ',', at ']'
// or at the end of the text, 1 when it ended at any other character. Never reads past the text.
int ReadHexToken(const QString& text, qsizetype& pos, QString& out);

// The same pairs of characters in reverse order, each pair keeping its own order:
// "0A1B2C" gives "2C1B0A". UIDs and block data are shown most significant byte first and
// travel least significant byte first; this converts between the two.
// A lone last character of an odd-length text is reversed as a unit of its own, so it comes
// first: "ABC" gives "CAB". Every entry that reaches a request is refused for its odd length
// anyway; the rule only keeps the result made of the text's own characters.
QString ReverseHexBytes(const QString& hex);

// 0-9, A-F, a-f.
bool IsHexDigit(QChar c);
bool IsHexText(const QString& text);

// Numbers read here are block numbers and counts of one byte; larger values stop at this cap,
// so arithmetic on them cannot overflow.
inline constexpr int kHexNumberCap = 0xFFFF;

// The value of a text made of hexadecimal digits only, capped at kHexNumberCap; nothing for an
// empty text or one holding any other character.
std::optional<int> ParseHexNumber(const QString& text);

// Upper-case hexadecimal with at least two characters ("%02X"), the way the tool writes its
// own bytes.
QString UpperHexByte(int value);

// The text of the reply's first complete bracketed group: between its '[' and the first ']'
// after it. Nothing when the reply holds no such group.
std::optional<QString> FirstReplyGroup(const QString& reply);
