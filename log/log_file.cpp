#include "log_file.h"

#include "log_line_format.h"
#include "log_state.h"

#include <QFileInfo>
#include <QTime>

#include <cerrno>
#include <cstring>

QString g_logFilePath = QString::fromLatin1(kLogFileName);
std::unique_ptr<std::ofstream> g_logFile;
int g_logFileOpen = 0;

namespace {

QString g_problem;

void NoteProblem() {
    const int error = errno;
    g_problem = QStringLiteral("%1: %2").arg(
        QFileInfo(g_logFilePath).absoluteFilePath(),
        error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("write failed"));
}

const LibraryGlobals kLogFileGlobals{
    StateOf(kLogLibrary, "g_logFilePath", g_logFilePath),
    StateOf(kLogLibrary, "g_logFile", g_logFile),
    StateOf(kLogLibrary, "g_logFileOpen", g_logFileOpen),
    StateOf(kLogLibrary, "g_problem", g_problem),
};
} // namespace

bool OpenLogFile() {
    // The run's first line starts the file afresh. A line after the close line, or after a
    // failure, belongs to the same run: it is added to the end, never a reason to empty what the
    // run has written.
    const bool firstOfRun = !g_logFile;
    if (firstOfRun)
        g_logFile = std::make_unique<std::ofstream>();
    if (g_logFileOpen == 0) {
        errno = 0;
        // Binary, so the CR LF line ends are written exactly as composed.
        g_logFile->open(g_logFilePath.toLocal8Bit().constData(),
                        std::ios::out | std::ios::binary |
                            (firstOfRun ? std::ios::trunc : std::ios::app));
        if (!g_logFile->is_open()) {
            NoteProblem();
            g_logFile->clear();
            // Nothing of the run is in the file yet: the next try still starts it afresh.
            if (firstOfRun)
                g_logFile.reset();
            return false;
        }
        g_logFileOpen = 1;
    }
    return true;
}

bool WriteLogFileLine(const QString& text, const QTime& time, QString* stamp) {
    g_problem.clear();
    const bool open = OpenLogFile();
    if (text == QLatin1String(kCloseLogLine)) {
        if (g_logFile) {
            g_logFile->close();
            g_logFile->clear();
        }
        g_logFileOpen = 0;
        return false;
    }
    const QString timeStamp = FormatTimeStamp(time);
    if (stamp)
        *stamp = timeStamp;
    if (!open)
        return true;
    const QByteArray line = FormatFileLine(timeStamp, text);
    errno = 0;
    g_logFile->write(line.constData(), line.size());
    g_logFile->flush();
    if (!g_logFile->good()) {
        NoteProblem();
        // Closed now, so the next line finds the file afresh rather than a stream stuck failing.
        g_logFile->close();
        g_logFile->clear();
        g_logFileOpen = 0;
    }
    return true;
}

QString LogFileProblem() {
    return g_problem;
}
