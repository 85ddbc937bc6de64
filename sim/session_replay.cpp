#include "session_replay.h"

namespace sim {

SessionReplay::Step SessionReplay::Next(const QByteArray& payload) {
    std::lock_guard lock(m_mutex);
    Step step;
    const auto& exchanges = m_session.exchanges;
    if (m_next >= exchanges.size()) {
        if (!m_endSaid) {
            m_endSaid = true;
            step.note = QStringLiteral("replay: the recording has ended after %1 frames; the "
                                       "board is silent from here on")
                            .arg(exchanges.size());
        }
        return step;
    }
    const RecordedExchange& expected = exchanges[m_next];
    if (expected.payload == payload) {
        step.exchange = &expected;
        ++m_next;
        return step;
    }
    // A frame of the recording a little further on: the tool left out the ones between.
    for (std::size_t ahead = m_next + 1; ahead < exchanges.size() && ahead <= m_next + kLookAhead;
         ++ahead) {
        if (exchanges[ahead].payload == payload) {
            step.problem = QStringLiteral("replay: frame %1 skips the recorded frames of lines "
                                          "%2 to %3; answered as recorded at line %4")
                               .arg(QString::fromLatin1(HostFrameOf(payload)))
                               .arg(expected.line)
                               .arg(exchanges[ahead - 1].line)
                               .arg(exchanges[ahead].line);
            step.exchange = &exchanges[ahead];
            m_next = ahead + 1;
            return step;
        }
    }
    // Most often the tool sent a frame in place of the recorded one (another field, another
    // flag): it takes that one's place, and the frames after it play as recorded.
    step.problem =
        QStringLiteral("replay: frame %1 differs from the recorded frame %2 of line "
                       "%3; not answered")
            .arg(QString::fromLatin1(HostFrameOf(payload)), QString::fromLatin1(expected.frame))
            .arg(expected.line);
    ++m_next;
    return step;
}

void SessionReplay::Vanished(qint64 backAtNs) {
    std::lock_guard lock(m_mutex);
    m_backAtNs = backAtNs;
}

bool SessionReplay::TakeReplug(qint64 nowNs) {
    std::lock_guard lock(m_mutex);
    if (!m_backAtNs || nowNs < *m_backAtNs)
        return false;
    m_backAtNs.reset();
    return true;
}

} // namespace sim
