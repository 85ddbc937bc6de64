#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <random>
#include <vector>

namespace sim {

// How the bytes the board sends reach the host: straight at the line rate, or through a USB
// serial adapter that gathers them and hands them over in packets.
struct UsbAdapter {
    enum class Kind { Direct, Ftdi, CdcAcm };
    Kind kind = Kind::Direct;
    // FTDI style: the latency timer; bytes waiting when it runs out go over in a short packet.
    int latencyTimerMs = 16;
    // Data bytes per USB packet: 62 for FTDI style (2 of its 64 are status), 64 for CDC ACM.
    int packetBytes = 0;
};

inline constexpr int kLongestLatencyTimerMs = 255; // as FTDI chips take it
// A CDC ACM device sends what it holds at each full-speed USB frame.
inline constexpr qint64 kUsbFrameNs = 1'000'000;

// "direct", "ftdi" or "cdc-acm"; nothing for another name.
std::optional<UsbAdapter> AdapterNamed(const QString& name, int latencyTimerMs);
QString AdapterName(const UsbAdapter& adapter);

// One hand-over to the host: when, and how many bytes from the part's start.
struct Handover {
    qint64 atNs;
    qsizetype bytes;
};

// When the bytes of a part that starts leaving the board at startNs reach the host. Each byte
// reaches the adapter as its last bit leaves the line. The FTDI style's timer runs on its own,
// so it stands at a random point of its period when a reply starts (random gives it).
std::vector<Handover> HandoverSchedule(const UsbAdapter& adapter, qsizetype bytes, qint64 startNs,
                                       std::mt19937& random);

} // namespace sim
