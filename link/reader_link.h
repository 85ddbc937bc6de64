#pragma once

#include <QString>

// Every buffer a reply is read into holds this many characters, the terminator included.
inline constexpr int kReplyCapacity = 2048;

// What SendCommand reports when it refuses a payload: the reader is disabled, or the payload is
// too long (followed by its first kPayloadLimit characters).
inline constexpr char kEnableTrfFirst[] = "Enable TRF7960";
inline constexpr char kOutputBufferOverflow[] = "Output buffer overflow at ";

// 1 while the reader is enabled; while 0 only the payload "03FF" may be sent.
extern int topEnableTRF;
// 1 while the tag finder searches; protocol set-ups then skip RestoreSwitchDefaults.
extern int g_tagSearchRunning;

// Wraps the payload in a host frame, logs it, opens the port if needed and writes the frame.
// Returns 0 when the frame was handed to the port (also when the write then failed),
// 1 when nothing was sent (refused by the gate, too long, or no port).
int SendCommand(const QString& command, int closeAfterWrite);

// Reads one reply of at most maxBytes bytes under the port's time-outs and logs it.
// The reply text ends at the first zero byte and holds at most maxBytes - 1 characters.
// Returns the number of bytes received; 0 on a time-out, a failed read, or no port
// (the reply is then empty, or unchanged when no port could be opened). A read the port fails
// under is a failed read even when part of a reply came: that part is logged as "<-- (cut) "
// before the time-out line, never handed back. After a SendCommand
// that sent nothing it returns at once: no reply can come to a command never sent.
int ReadReply(QString& reply, int maxBytes);

// Puts AGC off and the main receive channel on AM again at the end of a protocol set-up.
// Sends nothing while a tag search runs. Returns 1 when one of its commands was not sent.
int RestoreSwitchDefaults();
