#include "host_frame_reading.h"

#include "host_frame.h"

namespace {

constexpr qsizetype kEnvelopeLength = 14; // "01", four length digits, "0304", "0000"

HostFrameReading Problem(const QString& why) {
    return {std::nullopt, why};
}

} // namespace

HostFrameReading ReadHostFrame(const QString& frame) {
    if (frame.size() < kEnvelopeLength)
        return Problem(QStringLiteral("shorter than a host frame"));
    if (!frame.startsWith(QLatin1String("01")))
        return Problem(QStringLiteral("does not start with 01"));
    if (frame.mid(6, 4) != QLatin1String("0304"))
        return Problem(QStringLiteral("no 0304 after the length"));
    if (!frame.endsWith(QLatin1String("0000")))
        return Problem(QStringLiteral("does not end with 0000"));
    const QString payload = frame.mid(10, frame.size() - kEnvelopeLength);
    // The frame is built the same way: anything else in the length digits is not one of ours.
    if (QString::fromLatin1(BuildHostFrame(payload.toLatin1())) != frame)
        return Problem(QStringLiteral("length %1%2 where the frame has %3 bytes")
                           .arg(frame.mid(5, 1), frame.mid(2, 2))
                           .arg(frame.size() / 2));
    return {payload, QString()};
}
