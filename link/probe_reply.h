#pragma once

#include <QByteArray>

class SerialLine;

// A USB serial adapter hands a reply over in packets, and an FTDI-style one holds a short packet
// until its latency timer runs out (16 ms by default): a pause far longer than the probe read's
// 3 ms interval, so the probe would end inside the identification and the reader would not be
// found. While a probe reply has come but does not yet hold the reader's marker, the read goes
// on as long as bytes keep coming within this quiet time, and no longer than the probe's own
// total time-out.
inline constexpr int kProbeAdapterQuietMs = 32;

// Reads the rest of a probe reply into bytes after the received bytes already there; returns the
// bytes received in all. Does nothing unless the port reads with the probe time-outs and the
// reply lacks the marker. A failed or aborted continuation keeps what had come.
long ReadRestOfProbeReply(SerialLine& port, QByteArray& bytes, long received);
