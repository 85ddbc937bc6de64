#pragma once

#include <QString>

class LogWindow;

// The reader's three switches, thrown the same way by the window's "Special functions" boxes and
// by a command-line program. Each sends the command for the new state and then reads the reply,
// whatever became of the send, and returns ReadReply's count with the reply in reply.

int SwitchAgc(int on, QString& reply);
int SwitchMainChannelAm(int on, QString& reply);

// Sets topEnableTRF before the send, so that both commands pass the gate, and writes the switch's
// own lines around the exchange to log: "write", "read", "okokok" and "topEnableTRF = n".
int SwitchTrf(int enable, LogWindow& log, QString& reply);
