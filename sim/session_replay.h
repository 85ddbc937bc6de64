#pragma once

#include "recorded_session.h"

#include <QString>

#include <mutex>
#include <optional>

namespace sim {

// A recorded session played back frame by frame: each frame the board receives is held against
// the next recorded one. One that matches a recorded frame a little further on skips to it (the
// tool left some out); any other takes the next recorded one's place unanswered. Safe to use
// from the board's thread and the program's at once.
class SessionReplay {
public:
    explicit SessionReplay(RecordedSession session) : m_session(std::move(session)) {}

    // How many recorded frames a frame may skip ahead to, when the tool left some out.
    static constexpr std::size_t kLookAhead = 8;

    struct Step {
        // The recorded exchange to play; null: the board stays silent.
        const RecordedExchange* exchange = nullptr;
        QString problem; // for stderr: a frame that differs from the recording
        QString note;    // for stdout: the recording has ended
    };
    Step Next(const QByteArray& payload);

    int ComNumber() const { return m_session.comNumber; }
    std::size_t Count() const { return m_session.exchanges.size(); }

    // The board vanished as recorded; it comes back at this time (NowNs).
    void Vanished(qint64 backAtNs);
    // True once, when a board that vanished is due back.
    bool TakeReplug(qint64 nowNs);

private:
    RecordedSession m_session;
    std::mutex m_mutex;
    std::size_t m_next = 0;
    bool m_endSaid = false;
    std::optional<qint64> m_backAtNs;
};

} // namespace sim
