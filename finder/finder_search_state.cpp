#include "finder/finder_search_state.h"

void ResetFinderSearchState() {
    RestoreLibraryGlobals(kFinderSearchLibrary);
}
