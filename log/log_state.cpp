#include "log/log_state.h"

void ResetLogState() {
    RestoreLibraryGlobals(kLogLibrary);
}
