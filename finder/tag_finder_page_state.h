#pragma once

#include "state/library_state.h"

// The globals of talven_finder, registered beside them (state/library_state.h).
inline constexpr char kTagFinderPageLibrary[] = "talven_finder";

// Puts every global of the "Find tags" page back as at start: its activity indicator.
void ResetTagFinderPageState();
