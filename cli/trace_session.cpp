#include "trace_session.h"

#include "link/host_frame_reading.h"

namespace {

// Lines logged between a frame and its reply, such as the port name when the frame opened the
// port, wait with it; past this many the frame got no reply that the log shows.
constexpr std::size_t kMostLinesBetween = 8;

QString KindOf(LogLineKind kind) {
    switch (kind) {
    case LogLineKind::LateReply:
        return QStringLiteral("late-reply");
    case LogLineKind::CutReply:
        return QStringLiteral("cut-reply");
    case LogLineKind::Reply:
        return QStringLiteral("reply-without-frame");
    case LogLineKind::ReadTimeout:
        return QStringLiteral("timeout-without-frame");
    case LogLineKind::WriteFailed:
        return QStringLiteral("write-failed");
    case LogLineKind::NotLogLine:
        return QStringLiteral("not-a-log-line");
    case LogLineKind::Frame:
    case LogLineKind::Text:
        break;
    }
    return QStringLiteral("log");
}

// "COMn", or a name the operator entered as "\\.\" and the text.
bool IsPortName(const QString& text) {
    if (text.startsWith(QLatin1String("\\\\.\\")))
        return true;
    if (!text.startsWith(QLatin1String("COM")) || text.size() == 3)
        return false;
    for (qsizetype i = 3; i < text.size(); ++i) {
        if (!text.at(i).isDigit())
            return false;
    }
    return true;
}

// Lines that a message box showed the operator before they were logged.
bool IsMessageBoxLine(const QString& text) {
    static const char* const kBoxes[] = {"Enable TRF7960", "Output buffer overflow at ",
                                         "Select serial port", "Failed to open port ",
                                         "Invalid Entry!"};
    for (const char* box : kBoxes) {
        if (text.startsWith(QLatin1String(box)))
            return true;
    }
    return false;
}

} // namespace

void TraceSession::Take(const LogLine& line) {
    switch (line.kind) {
    case LogLineKind::Frame: {
        if (m_open)
            Close(std::nullopt, QString());
        const HostFrameReading reading = ReadHostFrame(line.text);
        m_open = Open{line, reading.payload, reading.problem, false, std::nullopt, {}};
        return;
    }
    case LogLineKind::Reply:
        if (m_open && !m_open->cut) {
            Close(line.text, QStringLiteral("reply"));
            return;
        }
        break;
    case LogLineKind::CutReply:
        ++m_counts.cutReplies;
        if (m_open && !m_open->cut) {
            m_open->cut = line.text; // its time-out line follows
            return;
        }
        break;
    case LogLineKind::ReadTimeout:
        if (m_open) {
            if (m_open->cut)
                Close(std::optional<QString>(m_open->cut), QStringLiteral("cut"));
            else
                Close(QString(), QStringLiteral("timeout"));
            return;
        }
        break;
    case LogLineKind::WriteFailed:
        ++m_counts.writeFailures;
        if (m_open) {
            m_open->writeFailed = true;
            return;
        }
        break;
    case LogLineKind::LateReply:
    case LogLineKind::Text:
    case LogLineKind::NotLogLine:
        if (m_open && m_open->between.size() < kMostLinesBetween) {
            m_open->between.push_back(line);
            return;
        }
        if (m_open)
            Close(std::nullopt, QString());
        break;
    }
    Event(line);
}

void TraceSession::Finish() {
    if (m_open)
        Close(std::nullopt, QStringLiteral("log-ended"));
}

void TraceSession::Close(const std::optional<QString>& reply, const QString& outcome) {
    Open open = std::move(*m_open);
    m_open.reset();
    std::optional<QString> bytes = reply;
    QString why = outcome;
    if (open.cut && why != QLatin1String("cut")) {
        // A cut read whose time-out line the log does not hold.
        why = QStringLiteral("cut");
        bytes = open.cut;
    }
    TraceEntry entry;
    entry.line = open.frame.number;
    entry.stamp = open.frame.stamp;
    entry.kind = QStringLiteral("exchange");
    entry.json = QJsonObject{{"frame", open.frame.text}};
    if (!open.payload) {
        ++m_counts.badFrames;
        entry.text = QStringLiteral("not a well-formed host frame (%1): %2")
                         .arg(open.problem, open.frame.text);
        entry.json[QStringLiteral("problem")] = open.problem;
    } else {
        ++m_counts.exchanges;
        const RequestMeaning request = DescribeRequest(*open.payload);
        entry.text = request.text;
        entry.json[QStringLiteral("payload")] = *open.payload;
        entry.json[QStringLiteral("request")] = request.json;
        if (why.isEmpty() || why == QLatin1String("log-ended"))
            why = request.closesPort ? QStringLiteral("port-closed") : why;
    }
    if (open.writeFailed)
        entry.details.append(QStringLiteral("write to port failed"));
    if (why == QLatin1String("reply") || why == QLatin1String("cut")) {
        entry.json[QStringLiteral("reply")] = *bytes;
        if (why == QLatin1String("cut"))
            entry.details.append(QStringLiteral("cut reply (the port failed during the read): ") +
                                 *bytes);
        else if (open.payload) {
            const ReplyMeaning meaning = DescribeReply(*open.payload, *bytes);
            entry.details += meaning.lines;
            for (auto it = meaning.json.begin(); it != meaning.json.end(); ++it)
                entry.json.insert(it.key(), it.value());
            Note(meaning, open.frame.stamp);
        } else {
            entry.details.append(QStringLiteral("reply: ") + *bytes);
        }
    } else if (why == QLatin1String("timeout")) {
        ++m_counts.timeouts;
        entry.details.append(QStringLiteral("no reply (time-out)"));
    } else if (why == QLatin1String("port-closed")) {
        entry.details.append(QStringLiteral("no reply read: the port closes after this command"));
    } else if (why == QLatin1String("log-ended")) {
        entry.details.append(QStringLiteral("no reply: the log ends here"));
    } else {
        why = QStringLiteral("no-reply-read");
        entry.details.append(QStringLiteral("no reply read"));
    }
    entry.json[QStringLiteral("outcome")] = why;
    Emit(entry);
    for (const LogLine& line : open.between)
        Event(line);
}

void TraceSession::Note(const ReplyMeaning& meaning, const QString& stamp) {
    if (meaning.tagError != -1 || meaning.json.contains(QStringLiteral("error")))
        ++m_counts.tagErrors[meaning.tagError];
    for (const SeenTag& tag : meaning.tags) {
        const auto key = std::make_pair(tag.protocol, tag.id);
        auto it = m_counts.tags.find(key);
        if (it == m_counts.tags.end()) {
            if (m_counts.tags.size() >= kMostTagsListed) {
                ++m_counts.tagsNotListed;
                continue;
            }
            it = m_counts.tags.emplace(key, TraceCounts::Seen{stamp, stamp, 0}).first;
        }
        it->second.last = stamp;
        ++it->second.times;
    }
}

void TraceSession::Event(const LogLine& line) {
    TraceEntry entry;
    entry.line = line.number;
    entry.stamp = line.stamp;
    entry.kind = QStringLiteral("event");
    QString kind = KindOf(line.kind);
    switch (line.kind) {
    case LogLineKind::LateReply:
        ++m_counts.lateReplies;
        entry.text = QStringLiteral("late reply (came after its read ended): ") + line.text;
        break;
    case LogLineKind::CutReply:
        entry.text = QStringLiteral("cut reply with no frame before it: ") + line.text;
        break;
    case LogLineKind::Reply:
        entry.text = QStringLiteral("reply with no frame before it: ") + line.text;
        break;
    case LogLineKind::ReadTimeout:
        entry.text = QStringLiteral("read time-out with no frame sent");
        break;
    case LogLineKind::WriteFailed:
        entry.text = QStringLiteral("write to port failed");
        break;
    case LogLineKind::NotLogLine:
        ++m_counts.notLogLines;
        entry.text = QStringLiteral("not a log line: ") + line.text;
        if (line.cutShort)
            entry.text +=
                QStringLiteral(" ... (line longer than %1 characters)").arg(kLongestLogLine);
        break;
    case LogLineKind::Frame:
    case LogLineKind::Text:
        if (IsPortName(line.text)) {
            m_lastPort = line.text;
            kind = QStringLiteral("port");
            entry.text = QStringLiteral("port ") + line.text;
        } else if (line.text == QLatin1String("**** COM Port found! ****")) {
            kind = QStringLiteral("discovery");
            entry.text = QStringLiteral("reader found on ") + m_lastPort;
            entry.json[QStringLiteral("port")] = m_lastPort;
        } else if (line.text.startsWith(QLatin1String("**** COM Port NOT found!"))) {
            kind = QStringLiteral("discovery");
            entry.text = QStringLiteral("no reader on ") + m_lastPort;
            entry.json[QStringLiteral("port")] = m_lastPort;
        } else if (IsMessageBoxLine(line.text)) {
            kind = QStringLiteral("message-box");
            entry.text = QStringLiteral("message box: ") + line.text;
        } else {
            entry.text = QStringLiteral("log: ") + line.text;
        }
        break;
    }
    if (m_json) { // a log of noise is mostly events: text output spares them their objects
        entry.json[QStringLiteral("event")] = kind;
        entry.json[QStringLiteral("text")] = line.text;
    }
    Emit(entry);
}
