#pragma once

#include <windows.h>

// A manual-reset event that is set once an abort of waits is requested; null until enabled.
HANDLE WaitAbortEvent();
