#pragma once

#include <QString>

// Messages to the operator go to stderr, one line each, after the program's name; results go to
// stdout (result_output.h).
void PrintMessage(const QString& text);

// The program's help and other texts meant for stdout.
void PrintText(const QString& text);

// A reply for a message, in single quotes: printable ASCII as it is, other bytes as \xHH, a long
// one cut after its first 60 characters.
QString QuotedReply(const QString& reply);
