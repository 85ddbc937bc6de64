#pragma once

#include "state/library_state.h"

// The globals of talven_finder_search, registered beside them (state/library_state.h).
inline constexpr char kFinderSearchLibrary[] = "talven_finder_search";

// Puts every global of the tag search back as at start: the errors shown during a run.
void ResetFinderSearchState();
