#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace sim {

// What the board did with one frame in a recorded traffic log (Talven.log or a talven-cli --log
// file), as the tool saw it.
struct RecordedExchange {
    enum class Answer {
        Reply,   // the reply, after delayNs
        Silence, // a time-out, or a frame whose reply was never read
        Cut,     // the port failed during the read: these bytes came, then the board was gone
    };
    qint64 line = 0;    // of the frame in the log
    QByteArray frame;   // as recorded
    QByteArray payload; // the frame's payload
    Answer answer = Answer::Silence;
    QByteArray reply;         // Reply: all of it; Cut: what came before the port failed
    qint64 delayNs = 0;       // from the frame on the line to the reply's first byte
    QByteArray late;          // bytes that came after this frame's read had ended
    qint64 lateAfterNs = 0;   // from the frame
    qint64 replugAfterNs = 0; // Cut: when the board answered again, from the frame
};

struct RecordedSession {
    int comNumber = -1; // the port discovery found the reader on; -1 when the log does not say
    std::vector<RecordedExchange> exchanges;
};

// Reads a recorded log. Frames that never reached the board (the port did not open, the write
// failed) are left out. Nothing, with the reason, for a file that cannot be read or that
// holds no frame.
std::optional<RecordedSession> ReadRecordedSession(const QString& path, QString* error);

// The host frame of a payload, as the tool builds it.
QByteArray HostFrameOf(const QByteArray& payload);

} // namespace sim
