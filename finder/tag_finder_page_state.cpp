#include "finder/tag_finder_page_state.h"

void ResetTagFinderPageState() {
    RestoreLibraryGlobals(kTagFinderPageLibrary);
}
