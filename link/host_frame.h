#pragma once

#include <QByteArray>
#include <QString>

// A payload must be shorter than this many characters.
inline constexpr int kPayloadLimit = 2048;

// The payload as the bytes that travel: the low 8 bits of each character.
QByteArray PayloadBytes(const QString& command);

// "01", frame length low byte, "0" and the high byte's low digit, "03", "04", the payload
// unchanged, "0000". The length is the frame's number of characters divided by two.
QByteArray BuildHostFrame(const QByteArray& payload);
