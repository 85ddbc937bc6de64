#include "probe_reply.h"

#include "blocking_call.h"
#include "reader_commands.h"
#include "serial_line.h"
#include "serial_port.h"
#include "wait_abort.h"

#include <chrono>

namespace {

bool SameTimeouts(const PortTimeouts& a, const PortTimeouts& b) {
    return a.readInterval == b.readInterval && a.readMultiplier == b.readMultiplier &&
           a.readConstant == b.readConstant && a.readFirstByte == b.readFirstByte;
}

bool HoldsMarker(const QByteArray& bytes, long received) {
    return QByteArrayView(bytes.constData(), received).contains(kReaderMarker);
}

} // namespace

long ReadRestOfProbeReply(SerialLine& port, QByteArray& bytes, long received) {
    const PortTimeouts probe = port.Timeouts();
    if (!SameTimeouts(probe, g_probeTimeouts) || received <= 0 || HoldsMarker(bytes, received))
        return received;
    using Clock = std::chrono::steady_clock;
    const long size = long(bytes.size());
    const auto end =
        Clock::now() + std::chrono::milliseconds(probe.readMultiplier * size + probe.readConstant);
    while (received < size && !HoldsMarker(bytes, received) && !WaitAbortRequested()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            break;
        // Nothing within the quiet time ends it; so do the quiet time after a byte and the total.
        port.SetTimeouts(
            PortTimeouts{kProbeAdapterQuietMs, 0, int(left), 0, 0, kProbeAdapterQuietMs});
        const long got = RunBlockingCall([&port, &bytes, received, size] {
            return port.Read(bytes.data() + received, size - received);
        });
        if (got <= 0)
            break;
        received += got;
    }
    port.SetTimeouts(probe);
    return received;
}
