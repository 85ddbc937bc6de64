#include "type5_area.h"

namespace {

constexpr int kShortLengthMax = 0xFE;
constexpr quint8 kLongLengthMark = 0xFF;
constexpr int kNullTlvType = 0x00;
constexpr int kAreaUnit = 8;

int ByteAt(const QByteArray& memory, int at) {
    return quint8(memory.at(at));
}

QString TlvHex(int value) {
    return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace

std::optional<Type5Container> ReadContainer(const QByteArray& memory, QString* error) {
    if (memory.size() < 4) {
        *error = QStringLiteral("the memory is too small for a capability container");
        return std::nullopt;
    }
    Type5Container container;
    container.magic = ByteAt(memory, 0);
    if (container.magic != kType5Magic && container.magic != kType5MagicLarge) {
        *error = QStringLiteral("block 0 holds no capability container (byte 0 is %1, not E1 "
                                "or E2)")
                     .arg(TlvHex(container.magic));
        return std::nullopt;
    }
    const int version = ByteAt(memory, 1);
    container.majorVersion = version >> 6;
    container.minorVersion = (version >> 4) & 0x03;
    container.readAccess = (version >> 2) & 0x03;
    container.writeAccess = version & 0x03;
    if (container.majorVersion != kType5Version) {
        *error = QStringLiteral("the capability container is of version %1.%2; this tool reads "
                                "version %3.x")
                     .arg(container.majorVersion)
                     .arg(container.minorVersion)
                     .arg(kType5Version);
        return std::nullopt;
    }
    container.features = ByteAt(memory, 3);
    const int shortLength = ByteAt(memory, 2);
    if (shortLength != 0) {
        container.areaBytes = shortLength * kAreaUnit;
        return container;
    }
    if (memory.size() < 8) {
        *error = QStringLiteral("the memory is too small for an 8-byte capability container");
        return std::nullopt;
    }
    container.size = 8;
    container.areaBytes = ((ByteAt(memory, 6) << 8) | ByteAt(memory, 7)) * kAreaUnit;
    return container;
}

QByteArray MakeContainer(int memoryBytes) {
    const int shortArea = memoryBytes - 4;
    QByteArray container;
    container.append(char(kType5Magic));
    container.append(char(kType5Version << 6));
    if (shortArea <= kShortContainerMaxArea) {
        container.append(char(shortArea / kAreaUnit));
        container.append(char(0));
        return container;
    }
    const int units = (memoryBytes - 8) / kAreaUnit;
    container.append(char(0));
    container.append(char(0));
    container.append(char(0));
    container.append(char(0));
    container.append(char((units >> 8) & 0xFF));
    container.append(char(units & 0xFF));
    return container;
}

int AreaEnd(const Type5Container& container, int memoryBytes) {
    return qMin(container.size + container.areaBytes, memoryBytes);
}

TlvScan ScanTlvs(const QByteArray& memory, const Type5Container& container, int areaEnd) {
    TlvScan scan;
    const auto needMore = [&](int bytes) {
        scan.state = TlvScan::State::NeedMore;
        scan.needBytes = bytes;
        return scan;
    };
    int at = container.size;
    while (true) {
        if (at >= areaEnd) {
            scan.state = TlvScan::State::NoNdef;
            scan.freeAt = areaEnd;
            return scan;
        }
        if (at >= memory.size())
            return needMore(at + 1);
        const int type = ByteAt(memory, at);
        if (type == kNullTlvType) {
            ++at;
            continue;
        }
        if (type == kTerminatorTlvType) {
            scan.state = TlvScan::State::NoNdef;
            scan.freeAt = at;
            return scan;
        }
        const auto broken = [&](const QString& why) {
            scan.state = TlvScan::State::Broken;
            scan.error = QStringLiteral("TLV %1 at byte %2: %3").arg(TlvHex(type)).arg(at).arg(why);
            return scan;
        };
        if (at + 2 > areaEnd)
            return broken(
                QStringLiteral("its length runs past the area's end at byte %1").arg(areaEnd));
        if (at + 2 > memory.size())
            return needMore(at + 2);
        int headerSize = 2;
        int length = ByteAt(memory, at + 1);
        if (length == kLongLengthMark) {
            headerSize = 4;
            if (at + headerSize > areaEnd)
                return broken(
                    QStringLiteral("its length runs past the area's end at byte %1").arg(areaEnd));
            if (at + headerSize > memory.size())
                return needMore(at + headerSize);
            length = (ByteAt(memory, at + 2) << 8) | ByteAt(memory, at + 3);
            if (length == 0xFFFF)
                return broken(QStringLiteral("its length FFFF is reserved"));
        }
        if (at + headerSize + length > areaEnd)
            return broken(QStringLiteral("its length of %1 bytes runs past the area's end at "
                                         "byte %2")
                              .arg(length)
                              .arg(areaEnd));
        if (type == kNdefTlvType) {
            scan.state = TlvScan::State::Found;
            scan.ndef = NdefTlv{at, headerSize, length};
            return scan;
        }
        // Lock and memory control, proprietary and types this tool does not know: skipped.
        at += headerSize + length;
    }
}

QByteArray NdefTlvBytes(const QByteArray& message) {
    QByteArray tlv;
    tlv.append(char(kNdefTlvType));
    const int length = int(message.size());
    if (length <= kShortLengthMax) {
        tlv.append(char(length));
    } else {
        tlv.append(char(kLongLengthMark));
        tlv.append(char((length >> 8) & 0xFF));
        tlv.append(char(length & 0xFF));
    }
    return tlv + message;
}
