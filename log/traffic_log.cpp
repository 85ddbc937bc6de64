#include "traffic_log.h"

#include "ui/message_box.h"

LogWindow* g_mainWindow = nullptr;

void Log(const QString& text) {
    if (g_mainWindow)
        g_mainWindow->LogLine(text);
}

void ReportError(const QString& text) {
    if (!g_mainWindow)
        return;
    ShowMessageBox(g_mainWindow->MessageOwner(), text);
    g_mainWindow->LogLine(text);
}
