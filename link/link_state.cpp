#include "link/link_state.h"

void ResetLinkState() {
    RestoreLibraryGlobals(kLinkLibrary);
}
