#pragma once

#include "exchange_meaning.h"
#include "log/log_reader.h"
#include "trace_entry.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

// What a whole log held, for trace --summary.
struct TraceCounts {
    qint64 exchanges = 0;
    qint64 timeouts = 0;
    qint64 lateReplies = 0;
    qint64 cutReplies = 0;
    qint64 writeFailures = 0;
    qint64 notLogLines = 0;
    qint64 badFrames = 0;
    std::map<int, qint64> tagErrors; // ISO 15693 error code (-1: none given) to count
    struct Seen {
        QString first;
        QString last;
        qint64 times = 0;
    };
    // By protocol and ID; bounded, see kMostTagsListed.
    std::map<std::pair<QString, QString>, Seen> tags;
    qint64 tagsNotListed = 0;
};

inline constexpr std::size_t kMostTagsListed = 10000;

// Groups the lines of a log into exchanges and events, and hands each on as it is complete: a
// frame with its reply, its time-out, or its cut reply, and the lines in between (port names,
// late bytes) after it. Holds at most one exchange and a few lines at a time.
class TraceSession {
public:
    using Sink = std::function<void(const TraceEntry&)>;
    // With json, each entry also carries its fields as an object.
    TraceSession(Sink sink, bool json) : m_sink(std::move(sink)), m_json(json) {}

    void Take(const LogLine& line);
    // The log ended: an exchange still open is handed on as it stands.
    void Finish();
    const TraceCounts& Counts() const { return m_counts; }

private:
    struct Open {
        LogLine frame;
        std::optional<QString> payload;
        QString problem;
        bool writeFailed = false;
        std::optional<QString> cut;
        std::vector<LogLine> between;
    };

    void Close(const std::optional<QString>& reply, const QString& outcome);
    void Event(const LogLine& line);
    void Emit(const TraceEntry& entry) { m_sink(entry); }
    void Note(const ReplyMeaning& meaning, const QString& stamp);

    Sink m_sink;
    bool m_json;
    std::optional<Open> m_open;
    QString m_lastPort; // the port named last, where discovery found the reader
    TraceCounts m_counts;
};
