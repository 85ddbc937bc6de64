#pragma once

#include <QString>

#include <functional>
#include <optional>

// What a protocol rule makes of one field of a reply.
struct FieldVerdict {
    std::optional<QString> id; // set when the field is accepted: the ID to list
    QString note;              // a log line to write for this field; empty for none
};

// Decides on one field (the hexadecimal digits at the start of a bracketed token). Rules are
// pure: a note is handed back rather than logged, so the scan decides where it goes.
using ProtocolRule = std::function<FieldVerdict(const QString& field)>;

// Where the notes of a rule go: the traffic log in the search steps, a list in tests.
using NoteSink = std::function<void(const QString& line)>;
