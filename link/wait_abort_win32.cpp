#include "wait_abort_win32.h"

#include "link_state.h"
#include "wait_abort.h"

#include <atomic>

namespace {

std::atomic<bool> g_requested{false};
std::atomic<HANDLE> g_wakeEvent{nullptr};

const LibraryGlobals kWaitAbortGlobals{
    LibraryGlobal{kLinkLibrary, "g_requested", &g_requested, [] { return !g_requested.load(); },
                  [] { ClearWaitAbort(); }, [] { RequestWaitAbort(); }, nullptr},
    KeptState(kLinkLibrary, "g_wakeEvent", &g_wakeEvent,
              "made once when a program enables the wake-ups, and kept for its lifetime"),
};

} // namespace

bool EnableWaitAbort() {
    if (g_wakeEvent.load() != nullptr)
        return true;
    // Manual reset: once set it ends every wait on it, however many, until the abort is cleared.
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr)
        return false;
    g_wakeEvent.store(event);
    return true;
}

// Console control handlers run on a thread of their own: the event wakes the waiting one.
void RequestWaitAbort() {
    const DWORD savedError = GetLastError();
    g_requested.store(true);
    if (const HANDLE event = g_wakeEvent.load())
        SetEvent(event);
    SetLastError(savedError);
}

bool WaitAbortRequested() {
    return g_requested.load();
}

void ClearWaitAbort() {
    g_requested.store(false);
    if (const HANDLE event = g_wakeEvent.load())
        ResetEvent(event);
}

HANDLE WaitAbortEvent() {
    return g_wakeEvent.load();
}

void SleepUnlessWaitAborted(int milliseconds) {
    if (WaitAbortRequested() || milliseconds <= 0)
        return;
    if (const HANDLE event = g_wakeEvent.load())
        WaitForSingleObject(event, DWORD(milliseconds));
    else
        Sleep(DWORD(milliseconds));
}
