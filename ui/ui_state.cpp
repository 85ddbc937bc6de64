#include "ui/ui_state.h"

void ResetUiState() {
    RestoreLibraryGlobals(kUiLibrary);
}
