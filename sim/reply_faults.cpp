#include "reply_faults.h"

namespace sim {

QByteArray Noise(std::mt19937& random) {
    static constexpr char kScanCharacters[] = "[],z";
    std::uniform_int_distribution<int> length(16, 400);
    std::uniform_int_distribution<int> byte(0x01, 0xFF);
    std::uniform_int_distribution<int> pick(0, 3);
    QByteArray noise;
    const int count = length(random);
    while (noise.size() < count) {
        // One byte in four from the scan characters, so groups and tokens show up in the mix.
        int value = pick(random) == 0 ? kScanCharacters[pick(random)] : byte(random);
        if (value != '\r' && value != '\n') {
            noise.append(static_cast<char>(value));
        }
    }
    return noise;
}

QByteArray DistortReply(QByteArray reply, const BoardFaults& faults, std::mt19937& random) {
    if (faults.garbage) {
        reply = Noise(random);
    }
    if (faults.oversized && reply.size() < kOversizedReplyBytes) {
        reply.append(QByteArray(kOversizedReplyBytes - reply.size(), '.'));
    }
    if (faults.zeroByte) {
        reply.insert(reply.size() / 2, '\0');
    }
    return reply;
}

} // namespace sim
