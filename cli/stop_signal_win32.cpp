#include "stop_signal.h"

#include "link/wait_abort.h"

#include <windows.h>

namespace {

// The console closing ends the process as soon as the handler returns: the handler holds on
// (Windows allows it five seconds) so that the search can write its last tick and close the
// port, which ends the process first.
constexpr DWORD kCloseGraceMs = 4500;

BOOL WINAPI OnConsoleControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        RequestWaitAbort();
        return TRUE;
    case CTRL_CLOSE_EVENT:
        RequestWaitAbort();
        Sleep(kCloseGraceMs);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

bool CatchStopSignals() {
    return EnableWaitAbort() && SetConsoleCtrlHandler(&OnConsoleControl, TRUE) != 0;
}
