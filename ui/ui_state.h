#pragma once

#include "state/library_state.h"

// The globals of talven_ui, registered beside them (state/library_state.h).
inline constexpr char kUiLibrary[] = "talven_ui";

// Puts every global of the toolkit back as at start: a handler's wait, the ways out and the
// message box answers.
void ResetUiState();
