#pragma once

#include <linux/serial.h>

// Whether a serial driver's counters (TIOCGICOUNT) moved on a receive error between two
// readings: framing, parity, break, overrun in the device or in the kernel's buffer. Overruns
// never show in the data, so the counters are the only way to see them. Traffic and modem-line
// counts are no errors.
bool CountersShowLineError(const serial_icounter_struct& before, const serial_icounter_struct& now);
