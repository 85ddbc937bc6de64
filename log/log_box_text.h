#pragma once

#include <QString>

// The box holds at most this many lines; beyond it the oldest lines are cut in one go.
inline constexpr int kBoxLineLimit = 100;
inline constexpr int kBoxLinesCut = 13;
// Limit of what the operator can type into the box, set by the first line of the run.
inline constexpr int kBoxTypingLimit = 10000;

// The whole text of the log box as the log built it, one CR LF ended entry per line.
extern QString g_logText;
// 1 until the first line of the run has reached the box.
extern int g_firstBoxLine;

// Removes everything up to and including the 13th carriage return; the line feed after it stays.
// A text with fewer carriage returns is left whole.
void CutOldestBoxLines(QString& text);

// Adds a box line to g_logText, given the number of lines the box shows now: cuts the oldest
// lines when that is over the limit, and replaces the whole text at the first line of the run.
// Returns true for that first line, which sets the box's typing limit.
bool AddBoxLine(int boxLineCount, const QString& boxLine);
