#include "result_output.h"

#include "output_failure.h"

void ResultOutput::Result(const QString& text, const JsonFields& json) const {
    Raw(m_json ? json.Compact() : text.toLocal8Bit());
}

void ResultOutput::Raw(const QByteArray& line) const {
    WriteToStdout(line + '\n');
}
