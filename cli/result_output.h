#pragma once

#include "json_fields.h"

#include <QString>

// Where results go: stdout, one line per result, as text or (with --json) as one JSON object per
// line. Every line is flushed as it is written, so a pipe sees each result at once and an
// interrupted run leaves whole lines behind. A line that cannot be written is noted
// (output_failure.h): the program then ends with the output status.
class ResultOutput {
public:
    explicit ResultOutput(bool json) : m_json(json) {}

    bool Json() const { return m_json; }
    // Writes the form the mode asks for.
    void Result(const QString& text, const JsonFields& json) const;
    // Writes bytes as they are, for a reply printed as it came.
    void Raw(const QByteArray& line) const;

private:
    bool m_json;
};
