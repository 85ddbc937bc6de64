#include "command_line_log.h"

#include "link/port_open_error.h"
#include "link/serial_port.h"
#include "log/log_file.h"
#include "log/log_line_format.h"
#include "messages.h"
#include "output_failure.h"

#include <QTime>

#include <cerrno>
#include <cstdio>
#include <cstring>

void CommandLineLog::WriteTo(const QString& logFile, bool echo) {
    m_toFile = !logFile.isEmpty();
    if (m_toFile)
        g_logFilePath = logFile;
    m_echo = echo;
}

bool CommandLineLog::Open(QString* error) {
    if (!m_toFile)
        return true;
    errno = 0;
    if (OpenLogFile())
        return true;
    *error = QStringLiteral("cannot write the log file %1: %2")
                 .arg(g_logFilePath, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

void CommandLineLog::Close() {
    if (m_toFile)
        WriteLogFileLine(QString::fromLatin1(kCloseLogLine), QTime::currentTime(), nullptr);
}

void CommandLineLog::LogLine(const QString& text) {
    if (text == QLatin1String(kCloseLogLine)) {
        Close();
        return;
    }
    const QTime now = QTime::currentTime();
    QString stamp;
    if (!m_toFile || !WriteLogFileLine(text, now, &stamp))
        stamp = FormatTimeStamp(now);
    if (m_toFile && !LogFileProblem().isEmpty())
        NoteOutputFailure(QStringLiteral("the log file"), LogFileProblem());
    if (m_echo) {
        const QByteArray line = FormatFileLine(stamp, text);
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
}

void CommandLineLog::ShowError(const QString& text) {
    m_errors.append(text);
    const bool portFailed = text.startsWith(QLatin1String(kFailedToOpenPort));
    if (portFailed && m_portFailuresToCommand)
        return;
    // The window says only that the port failed to open; here the reason can follow, so another
    // program holding the port reads as "port in use".
    const SerialLine::OpenError reason = LastPortOpenError();
    if (portFailed && reason != SerialLine::OpenError::None) {
        PrintMessage(text + QStringLiteral(": ") + DescribeLastPortOpenError());
        return;
    }
    PrintMessage(text);
}
