#include "recorded_session.h"

#include "line_clock.h"

#include <QFile>
#include <QRegularExpression>

namespace sim {

namespace {

constexpr qint64 kMsNs = 1'000'000;
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
// How the tool's reads end after the last byte: a command's, a probe's.
constexpr qint64 kCommandQuietMs = 100;
constexpr qint64 kProbeQuietMs = 3;
// The tool's slowest read: a silent board costs it this long. No delay waits longer.
constexpr qint64 kLongestReadMs = 41460;
// Below this a recorded delay is the recording machine's own jitter, not the board's.
constexpr qint64 kJitterMs = 20;
// Lines that follow a reply with line breaks of its own carry no time stamp.
constexpr qsizetype kLongestReply = 2047;

struct Line {
    qint64 number = 0;
    qint64 ms = -1; // of the day; -1: no time stamp
    QByteArray text;
};

std::optional<qint64> StampMs(const QByteArray& line) {
    static const QRegularExpression stamp(QStringLiteral(R"(^(\d\d):(\d\d):(\d\d)\.(\d\d\d)\t)"));
    const QRegularExpressionMatch match = stamp.match(QString::fromLatin1(line.left(13)));
    if (!match.hasMatch())
        return std::nullopt;
    return ((match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong()) * 60 +
            match.captured(3).toLongLong()) *
               1000 +
           match.captured(4).toLongLong();
}

qint64 Since(qint64 fromMs, qint64 toMs) {
    const qint64 span = toMs - fromMs;
    return span < 0 ? span + kDayMs : span; // past midnight
}

bool IsPortName(const QByteArray& text) {
    static const QRegularExpression port(QStringLiteral(R"(^(?:\\\\\.\\)?COM(\d+)$)"));
    return port.match(QString::fromLatin1(text)).hasMatch();
}

int PortNumber(const QByteArray& text) {
    return text.mid(text.lastIndexOf('M') + 1).toInt();
}

// The board's wait before a reply: what the tool waited less the frame's and the reply's time on
// the line and the quiet that ended its read.
qint64 DelayNs(qint64 spanMs, const QByteArray& frame, const QByteArray& reply) {
    const qint64 wireMs = WireNs(frame.size() + reply.size()) / kMsNs;
    const qint64 quietMs = spanMs >= kCommandQuietMs + wireMs ? kCommandQuietMs : kProbeQuietMs;
    const qint64 delayMs = qBound<qint64>(0, spanMs - wireMs - quietMs, kLongestReadMs);
    return delayMs < kJitterMs ? 0 : delayMs * kMsNs;
}

class Builder {
public:
    void Take(const Line& line);
    void Finish() { Close(); }
    RecordedSession session;

private:
    void Close();
    void Vanished();

    std::optional<RecordedExchange> m_open;
    qint64 m_openMs = 0;
    qint64 m_openReadEndMs = -1;
    bool m_answered = false;
    int m_lastPort = -1;
    // The last exchange kept, and when its frame and its read's end were logged.
    qint64 m_lastFrameMs = -1;
    qint64 m_lastReadEndMs = -1;
    // A cut exchange waiting to learn when the board answered again.
    std::optional<std::size_t> m_cut;
    qint64 m_cutMs = 0;
};

void Builder::Close() {
    if (!m_open)
        return;
    if (m_cut && m_answered) {
        session.exchanges[*m_cut].replugAfterNs = Since(m_cutMs, m_openMs) * kMsNs;
        m_cut.reset();
    }
    if (m_open->answer == RecordedExchange::Answer::Cut) {
        m_cut = session.exchanges.size();
        m_cutMs = m_openMs;
    }
    m_lastFrameMs = m_openMs;
    m_lastReadEndMs = m_openReadEndMs;
    session.exchanges.push_back(std::move(*m_open));
    m_open.reset();
}

// The port stopped opening: the board went while the last kept frame's read waited, which the
// tool logged as a time-out (or a cut). It stays gone until a frame is answered again.
void Builder::Vanished() {
    if (m_cut || session.exchanges.empty())
        return;
    RecordedExchange& last = session.exchanges.back();
    if (last.answer == RecordedExchange::Answer::Reply)
        return; // it answered; a port that fails later fails without the board's doing
    last.answer = RecordedExchange::Answer::Cut;
    m_cut = session.exchanges.size() - 1;
    m_cutMs = m_lastFrameMs;
}

void Builder::Take(const Line& line) {
    const QByteArray& text = line.text;
    if (text.startsWith("--> ")) {
        Close();
        const QByteArray frame = text.mid(4);
        RecordedExchange exchange;
        exchange.line = line.number;
        exchange.frame = frame;
        exchange.payload = frame.size() >= 14 ? frame.mid(10, frame.size() - 14) : QByteArray();
        m_open = exchange;
        m_openMs = line.ms;
        m_answered = false;
        m_openReadEndMs = -1;
        return;
    }
    if (text.startsWith("<-- (late) ")) {
        // The bytes reached the line after the last kept frame's read: somewhere between its end
        // and this line, which was logged as the next frame was about to go out.
        if (!session.exchanges.empty() && m_lastFrameMs >= 0) {
            RecordedExchange& last = session.exchanges.back();
            const qint64 readEnd = m_lastReadEndMs >= 0 ? m_lastReadEndMs : m_lastFrameMs;
            const qint64 middle = Since(m_lastFrameMs, readEnd) + Since(readEnd, line.ms) / 2;
            last.late = text.mid(11);
            last.lateAfterNs = middle * kMsNs;
        }
        return;
    }
    if (!m_open) {
        if (text.startsWith("Failed to open port "))
            Vanished();
        else if (IsPortName(text))
            m_lastPort = PortNumber(text);
        else if (text == "**** COM Port found! ****")
            session.comNumber = m_lastPort;
        return;
    }
    if (text.startsWith("<-- (cut) ")) {
        m_open->answer = RecordedExchange::Answer::Cut;
        m_open->reply = text.mid(10);
        m_answered = true;
        return;
    }
    if (text.startsWith("<-- ")) {
        m_open->answer = RecordedExchange::Answer::Reply;
        m_open->reply = text.mid(4);
        m_open->delayNs = DelayNs(Since(m_openMs, line.ms), m_open->frame, m_open->reply);
        m_answered = true;
        m_openReadEndMs = line.ms;
        Close();
        return;
    }
    if (text == "*** Read TIMEOUT ***") {
        m_answered = true;
        m_openReadEndMs = line.ms;
        Close();
        return;
    }
    if (text == "*** Write to port failed ***" || text.startsWith("Failed to open port ") ||
        text == "Select serial port") {
        m_open.reset(); // it never reached the board
        Vanished();
        return;
    }
    if (IsPortName(text))
        m_lastPort = PortNumber(text);
    else if (text == "**** COM Port found! ****")
        session.comNumber = m_lastPort;
}

} // namespace

QByteArray HostFrameOf(const QByteArray& payload) {
    QByteArray frame = "0100000304" + payload + "0000";
    const QByteArray length =
        QByteArray::number(frame.size() / 2, 16).toUpper().rightJustified(4, '0');
    frame[2] = length[2];
    frame[3] = length[3];
    frame[5] = length[1];
    return frame;
}

std::optional<RecordedSession> ReadRecordedSession(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    Builder builder;
    std::optional<Line> pending; // a reply line may go on in lines without a time stamp
    qint64 number = 0;
    while (!file.atEnd()) {
        QByteArray raw = file.readLine(64 * 1024);
        ++number;
        if (raw.endsWith('\n'))
            raw.chop(1);
        if (raw.endsWith('\r'))
            raw.chop(1);
        const std::optional<qint64> ms = StampMs(raw);
        if (!ms) {
            if (pending && pending->text.startsWith("<-- ") &&
                pending->text.size() + 2 + raw.size() <= kLongestReply + 11)
                pending->text += "\r\n" + raw;
            continue;
        }
        if (pending)
            builder.Take(*pending);
        pending = Line{number, *ms, raw.mid(13)};
    }
    if (pending)
        builder.Take(*pending);
    builder.Finish();
    if (builder.session.exchanges.empty()) {
        *error = QStringLiteral("%1 holds no frame of a traffic log").arg(path);
        return std::nullopt;
    }
    return std::move(builder.session);
}

} // namespace sim
