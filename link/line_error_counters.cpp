#include "line_error_counters.h"

bool CountersShowLineError(const serial_icounter_struct& before,
                           const serial_icounter_struct& now) {
    // Compared for change, not growth: a count that wrapped around has moved too.
    return before.frame != now.frame || before.parity != now.parity || before.brk != now.brk ||
           before.overrun != now.overrun || before.buf_overrun != now.buf_overrun;
}
