#include "trace_command.h"

#include "iso15693/hex_text.h"
#include "iso15693/tag_answer.h"
#include "messages.h"
#include "trace_session.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

namespace {

// Entries held back until the first log line shows that the input is a log; a start of this
// much that holds none is no log.
constexpr qsizetype kMostHeldBack = 4 * 1024 * 1024;
constexpr char kIndent[] = "              ";

class TraceOutput {
public:
    explicit TraceOutput(bool json) : m_json(json) {}

    void Write(const TraceEntry& entry) {
        if (m_json) {
            QJsonObject object = entry.json;
            object[QStringLiteral("line")] = double(entry.line);
            object[QStringLiteral("time")] =
                entry.stamp.isEmpty() ? QJsonValue() : QJsonValue(entry.stamp);
            object[QStringLiteral("kind")] = entry.kind;
            object[QStringLiteral("text")] = entry.text;
            if (entry.kind == QLatin1String("exchange"))
                object[QStringLiteral("meaning")] = QJsonArray::fromStringList(entry.details);
            Put(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
            return;
        }
        QString text =
            entry.stamp.isEmpty() ? QStringLiteral("line %1").arg(entry.line) : entry.stamp;
        text = text.leftJustified(12) + QStringLiteral("  ") + entry.text;
        if (entry.kind == QLatin1String("exchange") &&
            entry.json.contains(QStringLiteral("problem")))
            text += QStringLiteral("  (line %1)").arg(entry.line);
        text += QLatin1Char('\n');
        for (const QString& detail : entry.details)
            text += QLatin1String(kIndent) + detail + QLatin1Char('\n');
        Put(text.toLatin1());
    }

    void Put(const QByteArray& bytes) {
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
            m_failed = true;
    }
    bool Finish() { return std::fflush(stdout) == 0 && !m_failed && !std::ferror(stdout); }

private:
    bool m_json;
    bool m_failed = false;
};

QString CountOf(qint64 count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

QString ErrorName(int code) {
    return code < 0 ? QStringLiteral("no code")
                    : UpperHexByte(code) + QLatin1Char(' ') + Iso15693ErrorText(code);
}

void WriteSummary(TraceOutput& out, const TraceCounts& counts, bool json) {
    if (json) {
        QJsonObject errors;
        for (const auto& [code, count] : counts.tagErrors)
            errors[ErrorName(code)] = double(count);
        QJsonArray tags;
        for (const auto& [key, seen] : counts.tags)
            tags.append(QJsonObject{{"protocol", key.first},
                                    {"id", key.second},
                                    {"first", seen.first},
                                    {"last", seen.last},
                                    {"times", double(seen.times)}});
        const QJsonObject summary{{"exchanges", double(counts.exchanges)},
                                  {"timeouts", double(counts.timeouts)},
                                  {"late_replies", double(counts.lateReplies)},
                                  {"cut_replies", double(counts.cutReplies)},
                                  {"write_failures", double(counts.writeFailures)},
                                  {"not_log_lines", double(counts.notLogLines)},
                                  {"bad_frames", double(counts.badFrames)},
                                  {"tag_errors", errors},
                                  {"tags", tags},
                                  {"tags_not_listed", double(counts.tagsNotListed)}};
        out.Put(QJsonDocument(QJsonObject{{"summary", summary}}).toJson(QJsonDocument::Compact) +
                '\n');
        return;
    }
    QString text =
        QStringLiteral("summary: %1, %2, %3, %4, %5, %6, %7\n")
            .arg(CountOf(counts.exchanges, "exchange", "exchanges"),
                 CountOf(counts.timeouts, "time-out", "time-outs"),
                 CountOf(counts.lateReplies, "late reply", "late replies"),
                 CountOf(counts.cutReplies, "cut reply", "cut replies"),
                 CountOf(counts.writeFailures, "write failure", "write failures"),
                 CountOf(counts.notLogLines, "line not a log line", "lines not log lines"),
                 CountOf(counts.badFrames, "bad frame", "bad frames"));
    if (counts.tagErrors.empty())
        text += QStringLiteral("tag errors: none\n");
    for (const auto& [code, count] : counts.tagErrors)
        text += QStringLiteral("tag error %1: %2\n").arg(ErrorName(code)).arg(count);
    if (counts.tags.empty())
        text += QStringLiteral("tags seen: none\n");
    for (const auto& [key, seen] : counts.tags)
        text += QStringLiteral("tag %1 %2: first %3, last %4, %5\n")
                    .arg(key.first, key.second, seen.first, seen.last,
                         CountOf(seen.times, "time", "times"));
    if (counts.tagsNotListed > 0)
        text += QStringLiteral("further tags not listed: %1\n").arg(counts.tagsNotListed);
    out.Put(text.toLatin1());
}

} // namespace

ExitStatus RunTrace(const CommandContext& context) {
    const QString file = context.invocation.arguments.first();
    const bool fromStdin = file == QLatin1String("-");
    const QString name = fromStdin ? QStringLiteral("stdin") : file;
    std::FILE* stream = fromStdin ? stdin : std::fopen(QFile::encodeName(file).constData(), "rb");
    if (stream == nullptr)
        return Failure(ExitStatus::Failed,
                       QStringLiteral("cannot read %1: %2")
                           .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    const bool json = context.out.Json();
    TraceOutput out(json);
    LogReader reader(stream);
    // Until a log line shows up, entries wait: input that holds none is refused, not traced.
    std::deque<TraceEntry> heldBack;
    qsizetype heldBytes = 0;
    bool isLog = false;
    bool refused = false;
    TraceSession session(
        [&](const TraceEntry& entry) {
            if (isLog) {
                out.Write(entry);
                return;
            }
            heldBytes += entry.text.size();
            heldBack.push_back(entry);
        },
        json);
    while (const std::optional<LogLine> line = reader.Next()) {
        session.Take(*line);
        if (!isLog && reader.LogLinesSeen() > 0) {
            isLog = true;
            for (const TraceEntry& entry : heldBack)
                out.Write(entry);
            heldBack.clear();
        }
        if (!isLog && heldBytes > kMostHeldBack) {
            refused = true;
            break;
        }
    }
    session.Finish();
    const bool readFailed = reader.Failed();
    if (!fromStdin)
        std::fclose(stream);
    if (readFailed)
        return Failure(ExitStatus::Failed, QStringLiteral("cannot read %1: read error").arg(name));
    if (refused || reader.LogLinesSeen() == 0)
        return Failure(
            ExitStatus::Usage,
            refused ? QStringLiteral("%1 is not a traffic log: no log line in its "
                                     "first %2 lines")
                          .arg(name)
                          .arg(heldBack.size())
                    : QStringLiteral("%1 is not a traffic log: no log line in it").arg(name));
    if (context.invocation.Has("summary"))
        WriteSummary(out, session.Counts(), json);
    if (!out.Finish())
        return Failure(ExitStatus::Failed, QStringLiteral("cannot write the trace: %1")
                                               .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return ExitStatus::Ok;
}
