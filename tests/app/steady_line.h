#pragma once

#include "link/port_timeouts.h"
#include "sim/board_faults.h"

// The line as these suites run it. They compare whole sequences of log lines, so a reply must
// not split in two, nor arrive after its read gave up, because the machine is busy: the board
// sends each reply in one piece, and the first byte is waited for up to 2 s. Line timing itself
// is the link suites' subject.
inline constexpr PortTimeouts kSteadyTimeouts{40, 0, 2000, 20, 100};

inline BoardFaults Unpaced(BoardFaults faults = {}) {
    faults.pacing = false;
    return faults;
}

inline BoardFaults SilentBoard() {
    BoardFaults faults;
    faults.silent = true;
    return faults;
}
