#include "library_state.h"

#include <cstring>

namespace {

// Filled while the program starts (by the LibraryGlobals of every file), so these live in
// functions: they are made before the first registration, whichever file's it is.
std::vector<LibraryGlobal>& Globals() {
    static std::vector<LibraryGlobal> globals;
    return globals;
}

std::vector<const void*>& Registrations() {
    static std::vector<const void*> registrations;
    return registrations;
}

} // namespace

LibraryGlobals::LibraryGlobals(std::initializer_list<LibraryGlobal> globals) {
    Registrations().push_back(this);
    for (const LibraryGlobal& global : globals)
        Globals().push_back(global);
}

const std::vector<LibraryGlobal>& AllLibraryGlobals() {
    return Globals();
}

const std::vector<const void*>& LibraryGlobalsRegistrations() {
    return Registrations();
}

void RestoreLibraryGlobals(const char* library) {
    const std::vector<LibraryGlobal>& globals = Globals();
    for (auto global = globals.rbegin(); global != globals.rend(); ++global) {
        if (global->restore && std::strcmp(global->library, library) == 0)
            global->restore();
    }
}
