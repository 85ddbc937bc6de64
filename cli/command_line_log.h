#pragma once

#include "log/traffic_log.h"

#include <QStringList>

// The traffic log of the command-line program: the same time-stamped CR LF lines as the window's
// log file, written to the file named by --log (none by default) and, with -v, to stderr. Errors
// the core reports go to stderr, and are kept so the program can tell what ended a command.
class CommandLineLog : public LogWindow {
public:
    // Before the first line: where the lines go.
    void WriteTo(const QString& logFile, bool echo);
    // Opens the log file now, emptying it; false (with the reason) when it cannot be written.
    // Without a log file there is nothing to open.
    bool Open(QString* error);
    // Closes the log file, as the window's Exit does.
    void Close();

    void LogLine(const QString& text) override;
    // The program has no box to pause.
    void PauseLogBox() override {}
    void ResumeLogBox() override {}
    void ShowError(const QString& text) override;
    // From now on a port that cannot be opened is only noted: the command says what became of
    // the reader once, in its own words.
    void LeavePortFailuresToCommand() { m_portFailuresToCommand = true; }

    // The errors shown since the program started, oldest first.
    const QStringList& ShownErrors() const { return m_errors; }

private:
    bool m_toFile = false;
    bool m_echo = false;
    bool m_portFailuresToCommand = false;
    QStringList m_errors;
};
