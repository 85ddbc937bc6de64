#include "output_failure.h"

// A Windows program started without a standard handle has none at its number for a file to take:
// the C runtime's streams stay unopened and their writes fail.
void TakeClosedStandardDescriptors() {}
