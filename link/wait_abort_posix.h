#pragma once

// A descriptor that polls readable once an abort of waits is requested; -1 until enabled.
int WaitAbortDescriptor();
