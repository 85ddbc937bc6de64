#include "result_output.h"

#include <cstdio>

void ResultOutput::Result(const QString& text, const JsonFields& json) const {
    Raw(m_json ? json.Compact() : text.toLocal8Bit());
}

void ResultOutput::Raw(const QByteArray& line) const {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
