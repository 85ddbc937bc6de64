#include "reply_timeout.h"

#include "link/serial_port.h"

#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int kShortestMs = 100;
constexpr int kLongestMs = 60000;

} // namespace

std::optional<int> ReplyTimeoutMsOf(const QString& seconds) {
    // Digits and at most one point: no sign, exponent, "inf" or unit, which toDouble would take.
    static const QRegularExpression plainDecimal(QStringLiteral(R"(^(\d+|\d*\.\d+)$)"));
    if (!plainDecimal.match(seconds).hasMatch())
        return std::nullopt;
    const double milliseconds = seconds.toDouble() * 1000.0;
    if (milliseconds < kShortestMs || milliseconds > kLongestMs)
        return std::nullopt;
    return int(std::lround(milliseconds));
}

void UseTimeouts(int replyTimeoutMs) {
    g_commandTimeouts.readFirstByte = replyTimeoutMs;
    g_probeTimeouts.readFirstByte = replyTimeoutMs;
    // The whole identification may take as long again as a full read at the line rate; the
    // first byte still comes within the time-out or not at all.
    g_probeTimeouts.readConstant = replyTimeoutMs;
    g_probeTimeouts.readInterval = kIdentificationPauseMs;
}
