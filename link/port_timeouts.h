#pragma once

// The five serial time-outs, in milliseconds. A read ends when the requested bytes have arrived,
// when readInterval passes after a byte without another one, or when
// readMultiplier x requested bytes + readConstant have passed since it began. A write must end
// within writeMultiplier x bytes + writeConstant. A zero pair means no total time-out.
// readFirstByte, when not 0, also ends a read that has received nothing once that long has passed:
// a wait for a silent reader bounded without cutting a reply short once it flows.
struct PortTimeouts {
    int readInterval = 0;
    int readMultiplier = 0;
    int readConstant = 0;
    int writeMultiplier = 0;
    int writeConstant = 0;
    int readFirstByte = 0;

    bool operator==(const PortTimeouts&) const = default;
};

// For commands: a reply ends 100 ms after the reader stops sending; a silent reader costs
// 20 x 2048 + 500 = 41,460 ms.
inline constexpr PortTimeouts kCommandTimeouts{100, 20, 500, 20, 100};
// For the probes of discovery: only the read time-outs are set.
inline constexpr PortTimeouts kProbeTimeouts{3, 1, 5, 0, 0};

// The sets that opening a port applies. The tool always uses the constants above; tests may
// run the link with scaled-down sets.
extern PortTimeouts g_commandTimeouts;
extern PortTimeouts g_probeTimeouts;
