#include "log_file.h"

#include "log_line_format.h"
#include "log_state.h"

#include <QTime>

QString g_logFilePath = QString::fromLatin1(kLogFileName);
std::unique_ptr<std::ofstream> g_logFile;
int g_logFileOpen = 0;

namespace {
const LibraryGlobals kLogFileGlobals{
    StateOf(kLogLibrary, "g_logFilePath", g_logFilePath),
    StateOf(kLogLibrary, "g_logFile", g_logFile),
    StateOf(kLogLibrary, "g_logFileOpen", g_logFileOpen),
};
} // namespace

bool OpenLogFile() {
    // The run's first line starts the file afresh. A line after the close line belongs to the
    // same run: it is added to the end, never a reason to empty what the run has written.
    const bool firstOfRun = !g_logFile;
    if (firstOfRun)
        g_logFile = std::make_unique<std::ofstream>();
    if (g_logFileOpen == 0) {
        // Binary, so the CR LF line ends are written exactly as composed.
        g_logFile->open(g_logFilePath.toLocal8Bit().constData(),
                        std::ios::out | std::ios::binary |
                            (firstOfRun ? std::ios::trunc : std::ios::app));
        g_logFileOpen = 1;
    }
    return g_logFile->is_open();
}

bool WriteLogFileLine(const QString& text, const QTime& time, QString* stamp) {
    OpenLogFile();
    if (text == QLatin1String(kCloseLogLine)) {
        g_logFile->close();
        g_logFile->clear();
        g_logFileOpen = 0;
        return false;
    }
    const QString timeStamp = FormatTimeStamp(time);
    const QByteArray line = FormatFileLine(timeStamp, text);
    g_logFile->write(line.constData(), line.size());
    g_logFile->flush();
    if (stamp)
        *stamp = timeStamp;
    return true;
}
