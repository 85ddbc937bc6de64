#pragma once

#include "state/library_state.h"

// The globals of talven_iso15693_core, registered beside them (state/library_state.h).
inline constexpr char kIso15693Library[] = "talven_iso15693_core";

// Puts every global of the ISO 15693 core back as at start: the request settings, the set-up
// done and the last inventory's UIDs.
void ResetIso15693State();
