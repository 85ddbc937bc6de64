#pragma once

#include <QString>

#include <optional>

// A host frame as the log shows it, read back: its payload, or why it is not a well-formed host
// frame (start "01", its length low byte first with "0" before the high digit, "0304", the
// payload, "0000", and the length matching the characters).
struct HostFrameReading {
    std::optional<QString> payload;
    QString problem; // when there is no payload
};

HostFrameReading ReadHostFrame(const QString& frame);
