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
// 1 while the file is open; 0 before, after "-99" closed it, and after an open or a write failed
// (the next line tries the file again).
extern int g_logFileOpen;

// Opens the log file at g_logFilePath when it is not open: emptying it for the first line of the
// run, appending to it after the close line. Returns whether the file is open, so a program can
// refuse a path it cannot write before anything happens.
bool OpenLogFile();

// Opens the log file at g_logFilePath when it is not open (emptying it at the run's first line, so
// every run starts it afresh), then either closes it for "-99" and returns false, or writes the
// line with the time stamp of the given time, flushes it, gives the stamp and returns true. A line
// the file could not take is lost from the file alone: LogFileProblem says why, and the next line
// tries the file again, so a problem that goes away (space freed) loses only the lines before.
bool WriteLogFileLine(const QString& text, const QTime& time, QString* stamp);

// Why the last line could not be written to the file, after the file's full path
// ("/work/Talven.log: Permission denied"); empty when it was written.
QString LogFileProblem();
