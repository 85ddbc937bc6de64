#pragma once

#include <QString>

#include <optional>

// How long talven-cli waits for the first byte of a reply, the reader's identification included.
// The window waits 41.46 s for a reader that says nothing; a script would rather hear soon that
// the reader stopped answering. Real replies begin within a few hundred milliseconds, so 2 s is
// ample for a slow board or a busy machine, and a silent port costs discovery about what the
// window's probe costs it (2.05 s).
inline constexpr int kDefaultReplyTimeoutMs = 2000;

// The value of --timeout: a plain decimal number of seconds from 0.1 to 60 ("2", "0.5", ".5"),
// in milliseconds; nothing for anything else.
std::optional<int> ReplyTimeoutMsOf(const QString& seconds);

// A USB serial adapter hands a reply over in pieces, at its latency timer (16 ms by default on
// common adapters), and a busy machine adds its own delays: the identification read of the
// program ends only after this long without a byte (the window's probe after 3 ms).
inline constexpr int kIdentificationPauseMs = 50;

// The line's time-outs for the program: no read waits longer than replyTimeoutMs for a reply's
// first byte; a reply that has begun still ends only after the pause that ends a reply, for the
// identification kIdentificationPauseMs.
void UseTimeouts(int replyTimeoutMs);
