#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <optional>

// What one line of a traffic log (Talven.log, or talven-cli's --log file) is.
enum class LogLineKind {
    Frame,       // "--> " and a host frame
    Reply,       // "<-- " and the reply text
    LateReply,   // "<-- (late) ": bytes that were waiting before a frame went out
    CutReply,    // "<-- (cut) ": the bytes of a read the failing port cut short
    ReadTimeout, // "*** Read TIMEOUT ***"
    WriteFailed, // "*** Write to port failed ***"
    Text,        // any other line the tool logged: port names, discovery, message boxes
    NotLogLine,  // no "hh:mm:ss.mmm" and tab at its start
};

struct LogLine {
    qint64 number = 0; // from 1
    LogLineKind kind = LogLineKind::NotLogLine;
    QString stamp;         // "hh:mm:ss.mmm"; empty for NotLogLine
    int msOfDay = -1;      // the stamp as milliseconds since midnight
    QString text;          // after the marker ("--> ", "<-- ", ...); the whole line for NotLogLine
    bool cutShort = false; // the line was longer than a log line can be; text holds its start
};

// Reads a log a line at a time from a stream, in bounded memory whatever the stream holds: a line
// longer than kLongestLogLine characters is taken as its start, the rest passed over. Lines end
// at LF; a CR before it belongs to the line end. The bytes are 8-bit text, as the log writes
// them. A reply that held line breaks of its own goes on in lines without a time stamp; those
// come as further lines of that reply, as long as the reply stays within a reply's size.
class LogReader {
public:
    // The stream is read, not owned or closed.
    explicit LogReader(std::FILE* stream);

    // The next line; nothing at the end of the stream or on a read error (see Failed).
    std::optional<LogLine> Next();
    bool Failed() const { return m_failed; }
    // Log lines (anything but NotLogLine) seen so far.
    qint64 LogLinesSeen() const { return m_logLines; }

private:
    std::optional<QByteArray> RawLine(bool* cutShort);
    LogLine Classify(const QByteArray& raw, qint64 number, bool cutShort) const;

    std::FILE* m_stream;
    QByteArray m_buffer;
    QByteArray m_line;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_failed = false;
    qint64 m_lineNumber = 0;
    qint64 m_logLines = 0;
    std::optional<LogLine> m_pending; // read ahead while looking for a reply's further lines
};

// Longest line kept whole: well beyond a full reply (2047 characters) or a frame (4 KiB).
inline constexpr qsizetype kLongestLogLine = 16384;

// "hh:mm:ss.mmm" as milliseconds since midnight; nothing when the text is not such a stamp.
std::optional<int> ReadTimeStamp(QByteArrayView text);
