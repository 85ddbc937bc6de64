#include "type5_write_plan.h"

#include <set>

namespace {

int TlvSize(int messageBytes) {
    return (messageBytes <= 0xFE ? 2 : 4) + messageBytes;
}

// The end of the bytes written: the TLV, and the terminator when the area has room for it.
int WriteEnd(const NdefWriteTarget& target, int messageBytes) {
    const int end = target.tlvStart + TlvSize(messageBytes);
    return end < target.areaEnd ? end + 1 : end;
}

} // namespace

int LastBlockTouched(const NdefWriteTarget& target, int messageBytes) {
    return (WriteEnd(target, messageBytes) - 1) / target.blockSize;
}

std::optional<NdefWritePlan> PlanNdefWrite(const NdefWriteTarget& target, const QByteArray& message,
                                           QString* error) {
    const int messageBytes = int(message.size());
    const int free = target.areaEnd - target.tlvStart;
    if (messageBytes > kMaxNdefMessage || TlvSize(messageBytes) > free) {
        // The largest message the room takes, in the length form it would need.
        const int room = free - 2 <= 0xFE ? free - 2 : qMax(0xFE, free - 4);
        *error = QStringLiteral("the message of %1 bytes does not fit: the tag has room for %2 "
                                "bytes from byte %3")
                     .arg(messageBytes)
                     .arg(qBound(0, room, kMaxNdefMessage))
                     .arg(target.tlvStart);
        return std::nullopt;
    }
    const int size = target.blockSize;
    NdefWritePlan plan;
    plan.lastBlock = LastBlockTouched(target, messageBytes);
    plan.firstBlock = target.container.isEmpty() ? target.tlvStart / size : 0;
    const int imageBytes = (plan.lastBlock + 1) * size;
    Q_ASSERT(target.memory.size() >= imageBytes);

    QByteArray image = target.memory.left(imageBytes);
    image.replace(0, target.container.size(), target.container);
    const QByteArray tlv = NdefTlvBytes(message);
    image.replace(target.tlvStart, tlv.size(), tlv);
    const int tlvEnd = target.tlvStart + int(tlv.size());
    if (tlvEnd < target.areaEnd)
        image[tlvEnd] = char(kTerminatorTlvType);
    plan.image = image;

    // The length field at zero, in the form the message needs (FF 00 00 for the long one).
    QByteArray zeroLength = image;
    const int headerSize = int(tlv.size()) - messageBytes;
    for (int at = target.tlvStart + (headerSize == 4 ? 2 : 1); at < target.tlvStart + headerSize;
         ++at)
        zeroLength[at] = 0;

    const auto blockOf = [&](const QByteArray& bytes, int block) {
        return BlockWrite{block, bytes.mid(block * size, size)};
    };
    std::set<int> lengthBlocks;
    for (int at = target.tlvStart + 1; at < target.tlvStart + headerSize; ++at)
        lengthBlocks.insert(at / size);
    std::set<int> written;
    for (const int block : lengthBlocks) {
        plan.writes.push_back(blockOf(zeroLength, block));
        written.insert(block);
    }
    for (int block = 0; block * size < target.container.size(); ++block) {
        if (written.insert(block).second)
            plan.writes.push_back(blockOf(zeroLength, block));
    }
    for (int block = plan.firstBlock; block <= plan.lastBlock; ++block) {
        if (written.count(block) == 0 &&
            image.mid(block * size, size) != target.memory.mid(block * size, size))
            plan.writes.push_back(blockOf(image, block));
    }
    if (zeroLength != image) {
        for (const int block : lengthBlocks)
            plan.writes.push_back(blockOf(image, block));
    }
    return plan;
}
