#include "host_frame_parser.h"

#include "hex_text.h"

namespace sim {

namespace {

constexpr int kHeaderChars = 10;
constexpr int kMinFrameBytes = 7;

} // namespace

std::vector<HostFrame> HostFrameParser::Feed(QByteArrayView bytes, qint64 nowNs) {
    std::vector<HostFrame> frames;
    if (bytes.isEmpty()) {
        return frames;
    }
    if (inJunk_ && nowNs - lastByteNs_ >= kPauseNs) {
        // What is left of a refused frame was counted with it; a new write starts afresh.
        Consume(buffer_.size());
        inJunk_ = false;
    }
    chunks_.emplace_back(bufferOffset_ + buffer_.size(), nowNs);
    buffer_.append(bytes.data(), bytes.size());
    lastByteNs_ = nowNs;

    while (!buffer_.isEmpty()) {
        int frameChars = 0;
        const Verdict verdict = Examine(&frameChars);
        if (verdict == Verdict::Incomplete) {
            break;
        }
        if (verdict == Verdict::Invalid) {
            RefuseHead();
            continue;
        }
        HostFrame frame;
        frame.payload = buffer_.mid(kHeaderChars, frameChars - kHeaderChars - 4);
        frame.firstByteNs = ArrivalOf(bufferOffset_);
        frame.wireBytes = frameChars;
        frames.push_back(std::move(frame));
        inJunk_ = false;
        Consume(frameChars);
    }
    return frames;
}

void HostFrameParser::Expire(qint64 nowNs) {
    if (nowNs - lastByteNs_ < kStaleNs) {
        return;
    }
    if (!buffer_.isEmpty() && !inJunk_) {
        ++malformed_;
    }
    inJunk_ = false;
    Consume(buffer_.size());
}

std::optional<qint64> HostFrameParser::ExpiryNs() const {
    if (buffer_.isEmpty() && !inJunk_) {
        return std::nullopt;
    }
    return lastByteNs_ + kStaleNs;
}

HostFrameParser::Verdict HostFrameParser::Examine(int* frameChars) const {
    // What the header must hold; 'x' is any hexadecimal digit.
    static constexpr char kHeader[] = "01xx0x0304";
    const qsizetype available = buffer_.size();
    for (int i = 0; i < kHeaderChars && i < available; ++i) {
        const bool ok =
            kHeader[i] == 'x' ? HexDigitValue(buffer_[i]) >= 0 : buffer_[i] == kHeader[i];
        if (!ok) {
            return Verdict::Invalid;
        }
    }
    if (available < kHeaderChars) {
        return Verdict::Incomplete;
    }
    const int length = HexDigitValue(buffer_[2]) * 16 + HexDigitValue(buffer_[3]) +
                       HexDigitValue(buffer_[5]) * 256;
    if (length < kMinFrameBytes || length * 2 - 14 > kMaxPayloadChars) {
        return Verdict::Invalid;
    }
    *frameChars = length * 2;
    if (available < *frameChars) {
        return Verdict::Incomplete;
    }
    for (int i = kHeaderChars; i < *frameChars - 4; ++i) {
        if (HexDigitValue(buffer_[i]) < 0) {
            return Verdict::Invalid;
        }
    }
    return QByteArrayView(buffer_).sliced(*frameChars - 4, 4) == "0000" ? Verdict::Frame
                                                                        : Verdict::Invalid;
}

void HostFrameParser::RefuseHead() {
    if (!inJunk_) {
        ++malformed_;
        inJunk_ = true;
    }
    // A frame can only start at a '0'; resume the search at the next one.
    const qsizetype next = buffer_.indexOf('0', 1);
    Consume(next < 0 ? buffer_.size() : next);
}

void HostFrameParser::Consume(qsizetype count) {
    buffer_.remove(0, count);
    bufferOffset_ += count;
    while (chunks_.size() > 1 && chunks_[1].first <= bufferOffset_) {
        chunks_.pop_front();
    }
    if (buffer_.isEmpty()) {
        chunks_.clear();
    }
}

qint64 HostFrameParser::ArrivalOf(qint64 streamOffset) const {
    qint64 arrival = lastByteNs_;
    for (const auto& [offset, ns] : chunks_) {
        if (offset > streamOffset) {
            break;
        }
        arrival = ns;
    }
    return arrival;
}

} // namespace sim
