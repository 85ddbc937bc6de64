#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace sim {

// One well-formed host frame taken off the line.
struct HostFrame {
    QByteArray payload;     // hexadecimal text between the header and the "0000" trailer
    qint64 firstByteNs = 0; // when its first character arrived
    int wireBytes = 0;      // characters the frame occupied on the line
};

// Finds host frames ("01", length low, "0" + length high digit, "03", "04", payload, "0000") in
// the byte stream from the tool. Malformed frames are refused and the stream resynchronises on
// the next frame start; a partial frame left alone for kStaleNs is dropped.
class HostFrameParser {
public:
    static constexpr int kMaxPayloadChars = 2047;
    static constexpr qint64 kStaleNs = 200'000'000;
    // The tool writes each frame at once; bytes after a pause this long start a new write.
    static constexpr qint64 kPauseNs = 20'000'000;

    // Takes bytes that arrived at nowNs and returns the frames they completed, in order.
    std::vector<HostFrame> Feed(QByteArrayView bytes, qint64 nowNs);

    // Drops a partial frame that has seen no byte for kStaleNs.
    void Expire(qint64 nowNs);

    // When a pending partial frame will go stale; nothing when nothing is pending.
    std::optional<qint64> ExpiryNs() const;

    // Malformed frames refused so far. Junk within one write counts once.
    int MalformedFrames() const { return malformed_; }

private:
    enum class Verdict { Frame, Incomplete, Invalid };

    Verdict Examine(int* frameChars) const;
    void Consume(qsizetype count);
    void RefuseHead();
    qint64 ArrivalOf(qint64 streamOffset) const;

    QByteArray buffer_;
    qint64 bufferOffset_ = 0;                      // stream offset of buffer_[0]
    std::deque<std::pair<qint64, qint64>> chunks_; // stream offset and arrival of each chunk
    qint64 lastByteNs_ = 0;
    bool inJunk_ = false;
    int malformed_ = 0;
};

} // namespace sim
