#pragma once

#include "state/library_state.h"

// The globals of talven_log, registered beside them (state/library_state.h).
inline constexpr char kLogLibrary[] = "talven_log";

// Puts every global of the traffic log back as at start: the log file, the box text and where
// lines and errors go.
void ResetLogState();
