#pragma once

#include <QString>

// What the traffic log needs of the window that shows it. The main window implements it;
// lower layers reach it through g_mainWindow without depending on the window itself.
class LogWindow {
public:
    // Writes one time-stamped line to the log file and, unless paused, the log box.
    // The text "-99" closes the log file instead.
    virtual void LogLine(const QString& text) = 0;
    // While paused, new lines go to the log file only.
    virtual void PauseLogBox() = 0;
    virtual void ResumeLogBox() = 0;
    // Shows an error the operator must see (a message box over the window) and returns once
    // the operator has dismissed it.
    virtual void ShowError(const QString& text) = 0;

protected:
    ~LogWindow() = default;
};

// The one main window; null until its start sequence sets it, and nothing logs before that.
extern LogWindow* g_mainWindow;

// One time-stamped line to the log box and the log file.
void Log(const QString& text);

// A message box over the main window (captioned with the application's name); once the
// operator has closed it, the same text as a log line. A repeat that is quieted (see
// repeated_errors.h) is only logged.
void ReportError(const QString& text);
