#include "repeated_errors.h"

#include "log_state.h"

namespace {

ShownErrors* g_quieted = nullptr;

const LibraryGlobals kRepeatedErrorsGlobals{StateOf(kLogLibrary, "g_quieted", g_quieted)};

} // namespace

QuietRepeatedErrors::QuietRepeatedErrors(ShownErrors& shown) : m_previous(g_quieted) {
    g_quieted = &shown;
}

QuietRepeatedErrors::~QuietRepeatedErrors() {
    g_quieted = m_previous;
}

bool ShouldShowError(const QString& text) {
    if (!g_quieted)
        return true;
    if (g_quieted->Contains(text))
        return false;
    g_quieted->Insert(text);
    return true;
}
