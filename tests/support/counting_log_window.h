#pragma once

#include "log/traffic_log.h"

// Stands between the tool and the main window's log and counts the lines logged, so a test can
// hold the log file against them.
class CountingLogWindow : public LogWindow {
public:
    explicit CountingLogWindow(LogWindow& window) : m_window(window) {}

    void LogLine(const QString& text) override {
        if (text != QLatin1String("-99"))
            ++m_lines;
        m_window.LogLine(text);
    }
    void PauseLogBox() override { m_window.PauseLogBox(); }
    void ResumeLogBox() override { m_window.ResumeLogBox(); }
    void ShowError(const QString& text) override { m_window.ShowError(text); }

    int Lines() const { return m_lines; }

private:
    LogWindow& m_window;
    int m_lines = 0;
};
