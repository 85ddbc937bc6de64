#include "repeated_errors.h"

namespace {

ShownErrors* g_quieted = nullptr;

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
