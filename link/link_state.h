#pragma once

#include "state/library_state.h"

// The globals of talven_link, registered beside them (state/library_state.h).
inline constexpr char kLinkLibrary[] = "talven_link";

// Puts every global of the link back as at start: the port and its time-outs, the ports bound,
// discovery's findings, the reader switches and the run of exchanges.
void ResetLinkState();
