#pragma once

#include <QString>

// Once the reader is found, the first exchange it does not answer, or a port that fails, ends the
// command's exchanges (link/exchange_run.h). That is neither an empty field nor a tag's error:
// the command ends with exit status 3 and says what became of the reader.

// Whether the reader stopped answering, or its port failed, during the command's exchanges.
bool ReaderLost();

// What became of the reader, after its port's name: "COM3: the reader stopped answering",
// "COM3: the reader is gone (Failed to open port COM3: no such port)".
QString ReaderLossMessage();

// Says on stderr what became of the reader, in a command's own fuller words; the program then
// does not say it again when it ends.
void TellReaderLoss(const QString& text);
// Whether a command has said it.
bool ReaderLossTold();
