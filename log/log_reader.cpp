#include "log_reader.h"

namespace {

constexpr qsizetype kChunkBytes = 1 << 16;
// A reply read with the reply array holds at most this many characters; further lines beyond
// it cannot belong to a reply.
constexpr qsizetype kLongestReply = 2047;
constexpr qsizetype kStampLength = 12; // "hh:mm:ss.mmm"

struct Marker {
    const char* text;
    LogLineKind kind;
};

// Longest first: "<-- (late) " is also a "<-- " line.
constexpr Marker kMarkers[] = {
    {"<-- (late) ", LogLineKind::LateReply},
    {"<-- (cut) ", LogLineKind::CutReply},
    {"--> ", LogLineKind::Frame},
    {"<-- ", LogLineKind::Reply},
};

bool IsReply(LogLineKind kind) {
    return kind == LogLineKind::Reply || kind == LogLineKind::LateReply ||
           kind == LogLineKind::CutReply;
}

int Digits(QByteArrayView text, qsizetype at, qsizetype count) {
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<int> ReadTimeStamp(QByteArrayView text) {
    if (text.size() != kStampLength || text.at(2) != ':' || text.at(5) != ':' || text.at(8) != '.')
        return std::nullopt;
    const int hour = Digits(text, 0, 2);
    const int minute = Digits(text, 3, 2);
    const int second = Digits(text, 6, 2);
    const int ms = Digits(text, 9, 3);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0)
        return std::nullopt;
    return ((hour * 60 + minute) * 60 + second) * 1000 + ms;
}

LogReader::LogReader(std::FILE* stream) : m_stream(stream) {}

// One line without its line end. A line longer than kLongestLogLine keeps its start; the rest
// is read and dropped as it comes, so memory stays bounded on a file without line ends.
std::optional<QByteArray> LogReader::RawLine(bool* cutShort) {
    QByteArray& line = m_line;
    line.resize(0); // keeps its room: most lines need no allocation
    *cutShort = false;
    for (;;) {
        if (m_pos >= m_buffer.size()) {
            if (m_eof)
                break;
            m_buffer.resize(kChunkBytes);
            const size_t got = std::fread(m_buffer.data(), 1, size_t(kChunkBytes), m_stream);
            m_buffer.resize(qsizetype(got));
            m_pos = 0;
            if (got == 0) {
                m_eof = true;
                m_failed = std::ferror(m_stream) != 0;
                break;
            }
        }
        const qsizetype end = m_buffer.indexOf('\n', m_pos);
        const qsizetype stop = end < 0 ? m_buffer.size() : end;
        const qsizetype room = kLongestLogLine - line.size();
        const qsizetype take = qMin(stop - m_pos, qMax<qsizetype>(room, 0));
        line.append(m_buffer.constData() + m_pos, take);
        if (stop - m_pos > take)
            *cutShort = true;
        m_pos = stop;
        if (end >= 0) {
            ++m_pos;
            if (line.endsWith('\r'))
                line.chop(1);
            return line;
        }
    }
    if (line.isEmpty() && !*cutShort)
        return std::nullopt; // the end: no line begun
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

LogLine LogReader::Classify(const QByteArray& raw, qint64 number, bool cutShort) const {
    LogLine line;
    line.number = number;
    line.cutShort = cutShort;
    const std::optional<int> ms = raw.size() > kStampLength && raw.at(kStampLength) == '\t'
                                      ? ReadTimeStamp(QByteArrayView(raw).first(kStampLength))
                                      : std::nullopt;
    if (!ms) {
        line.text = QString::fromLatin1(raw);
        return line;
    }
    line.stamp = QString::fromLatin1(raw.constData(), kStampLength);
    line.msOfDay = *ms;
    const QByteArrayView text = QByteArrayView(raw).sliced(kStampLength + 1);
    line.kind = LogLineKind::Text;
    line.text = QString::fromLatin1(text);
    for (const Marker& marker : kMarkers) {
        if (text.startsWith(marker.text)) {
            line.kind = marker.kind;
            line.text = QString::fromLatin1(text.sliced(qstrlen(marker.text)));
            break;
        }
    }
    if (text == "*** Read TIMEOUT ***")
        line.kind = LogLineKind::ReadTimeout;
    else if (text == "*** Write to port failed ***")
        line.kind = LogLineKind::WriteFailed;
    return line;
}

std::optional<LogLine> LogReader::Next() {
    std::optional<LogLine> line = std::exchange(m_pending, std::nullopt);
    if (!line) {
        bool cutShort = false;
        const std::optional<QByteArray> raw = RawLine(&cutShort);
        if (!raw)
            return std::nullopt;
        line = Classify(*raw, ++m_lineNumber, cutShort);
    }
    if (line->kind != LogLineKind::NotLogLine)
        ++m_logLines;
    if (!IsReply(line->kind))
        return line;
    // A reply with line breaks of its own: its further lines carry no time stamp.
    for (;;) {
        bool cutShort = false;
        const std::optional<QByteArray> raw = RawLine(&cutShort);
        if (!raw)
            return line;
        LogLine next = Classify(*raw, ++m_lineNumber, cutShort);
        if (next.kind != LogLineKind::NotLogLine ||
            line->text.size() + 2 + next.text.size() > kLongestReply) {
            m_pending = std::move(next);
            return line;
        }
        line->text += QStringLiteral("\r\n") + next.text;
    }
}
