#include "usb_adapter.h"

#include "line_clock.h"

namespace sim {

namespace {

// Bytes written to the pseudo-terminal at once when there is no adapter: short enough that the
// reply reaches the host as one burst at the line rate.
constexpr qsizetype kDirectChunkBytes = 16;
constexpr int kFtdiPacketBytes = 62;
constexpr int kCdcAcmPacketBytes = 64;

std::vector<Handover> DirectSchedule(qsizetype bytes, qint64 startNs) {
    std::vector<Handover> schedule;
    for (qsizetype sent = 0; sent < bytes; sent += kDirectChunkBytes) {
        const qsizetype length = std::min(kDirectChunkBytes, bytes - sent);
        schedule.push_back({startNs + WireNs(sent + length), length});
    }
    return schedule;
}

// Bytes go over when a packet is full, or when the timer runs out with bytes waiting; every
// hand-over starts the timer again. periodNs is the latency timer (FTDI) or the USB frame
// (CDC ACM), firstTickNs where the running timer next runs out.
std::vector<Handover> PacketSchedule(qsizetype bytes, qint64 startNs, int packetBytes,
                                     qint64 periodNs, qint64 firstTickNs) {
    std::vector<Handover> schedule;
    qint64 tick = firstTickNs;
    qsizetype pending = 0;
    for (qsizetype i = 0; i < bytes; ++i) {
        const qint64 arrives = startNs + WireNs(i + 1);
        while (tick < arrives) {
            if (pending > 0) {
                schedule.push_back({tick, pending});
                pending = 0;
            }
            tick += periodNs;
        }
        if (++pending == packetBytes) {
            schedule.push_back({arrives, pending});
            pending = 0;
            tick = arrives + periodNs;
        }
    }
    if (pending > 0)
        schedule.push_back({tick, pending});
    return schedule;
}

} // namespace

std::optional<UsbAdapter> AdapterNamed(const QString& name, int latencyTimerMs) {
    if (name == QLatin1String("direct"))
        return UsbAdapter{};
    if (name == QLatin1String("ftdi"))
        return UsbAdapter{UsbAdapter::Kind::Ftdi, latencyTimerMs, kFtdiPacketBytes};
    if (name == QLatin1String("cdc-acm"))
        return UsbAdapter{UsbAdapter::Kind::CdcAcm, 0, kCdcAcmPacketBytes};
    return std::nullopt;
}

QString AdapterName(const UsbAdapter& adapter) {
    switch (adapter.kind) {
    case UsbAdapter::Kind::Ftdi:
        return QStringLiteral("ftdi (latency timer %1 ms, %2-byte packets)")
            .arg(adapter.latencyTimerMs)
            .arg(adapter.packetBytes);
    case UsbAdapter::Kind::CdcAcm:
        return QStringLiteral("cdc-acm (%1-byte packets)").arg(adapter.packetBytes);
    case UsbAdapter::Kind::Direct:
        break;
    }
    return QStringLiteral("direct");
}

std::vector<Handover> HandoverSchedule(const UsbAdapter& adapter, qsizetype bytes, qint64 startNs,
                                       std::mt19937& random) {
    switch (adapter.kind) {
    case UsbAdapter::Kind::Ftdi: {
        const qint64 periodNs = qint64(qMax(adapter.latencyTimerMs, 1)) * 1'000'000;
        std::uniform_int_distribution<qint64> phase(0, periodNs - 1);
        return PacketSchedule(bytes, startNs, adapter.packetBytes, periodNs,
                              startNs + phase(random));
    }
    case UsbAdapter::Kind::CdcAcm: {
        // The frames run on the bus's clock, whatever the board does.
        const qint64 firstTick = (startNs / kUsbFrameNs + 1) * kUsbFrameNs;
        return PacketSchedule(bytes, startNs, adapter.packetBytes, kUsbFrameNs, firstTick);
    }
    case UsbAdapter::Kind::Direct:
        break;
    }
    return DirectSchedule(bytes, startNs);
}

} // namespace sim
