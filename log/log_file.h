#pragma once

#include <QString>
#include <fstream>
#include <memory>

class QTime;

inline constexpr char kLogFileName[] = "Talven.log";
// Not a line: the text that closes the log file.
inline constexpr char kCloseLogLine[] = "-99";

// Where the log file goes: kLogFileName in the working directory unless a program names another
// file before the first line.
extern QString g_logFilePath;
// The log file's stream: created at the first line of the process.
extern std::unique_ptr<std::ofstream> g_logFile;
// 1 once the file has been opened (also when the open failed), 0 again after "-99" closed it.
extern int g_logFileOpen;

// Opens the log file at g_logFilePath when it is not open: emptying it for the first line of the
// run, appending to it after the close line. Returns whether the file is open, so a program can
// refuse a path it cannot write before anything happens.
bool OpenLogFile();

// Opens the log file at g_logFilePath when it is not open (emptying it at the run's first line, so
// every run starts it afresh), then either closes it for "-99" and returns false, or writes the
// line with the time stamp of the given time, flushes it, gives the stamp and returns true. A file
// that could not be opened drops the line silently.
bool WriteLogFileLine(const QString& text, const QTime& time, QString* stamp);
