#include "traffic_log.h"

#include "log_state.h"
#include "repeated_errors.h"

LogWindow* g_mainWindow = nullptr;

namespace {
const LibraryGlobals kTrafficLogGlobals{StateOf(kLogLibrary, "g_mainWindow", g_mainWindow)};
} // namespace

void Log(const QString& text) {
    if (g_mainWindow)
        g_mainWindow->LogLine(text);
}

void ReportError(const QString& text) {
    if (!g_mainWindow)
        return;
    if (ShouldShowError(text))
        g_mainWindow->ShowError(text);
    g_mainWindow->LogLine(text);
}
