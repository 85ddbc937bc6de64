#pragma once

#include <QString>

// Messages to the operator go to stderr, one line each, after the program's name; results go to
// stdout (result_output.h).
void PrintMessage(const QString& text);

// A line on a terminal's stderr that says how far a long command has come, written over in
// place by the next one; a message clears it first, so the two never share a line.
void ShowProgress(const QString& text);
// Clears the progress line, if one is shown.
void EndProgress();

// The program's help and other texts meant for stdout.
void PrintText(const QString& text);

// A reply for a message, in single quotes: printable ASCII as it is, other bytes as \xHH, a long
// one cut after its first 60 characters.
QString QuotedReply(const QString& reply);
