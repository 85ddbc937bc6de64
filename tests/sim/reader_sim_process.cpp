#include "reader_sim_process.h"

#include <QDeadlineTimer>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

ReaderSimProcess::ReaderSimProcess(const QString& portDir) : portDir_(portDir) {}

ReaderSimProcess::~ReaderSimProcess() {
    if (IsRunning()) {
        ::kill(pid_t(process_.processId()), SIGTERM);
        process_.waitForFinished(3000);
    }
}

QString ReaderSimProcess::Start(const QStringList& arguments) {
    process_.start(QStringLiteral(TALVEN_READER_SIM),
                   QStringList{QStringLiteral("--port-dir"), portDir_} + arguments);
    return Line();
}

int ReaderSimProcess::ExitCode() {
    if (IsRunning() && !process_.waitForFinished(10000)) {
        return -1;
    }
    return process_.exitCode();
}

QString ReaderSimProcess::Line(int timeoutMs) {
    return NextLine(QProcess::StandardOutput, timeoutMs);
}

QString ReaderSimProcess::ErrorLine(int timeoutMs) {
    return NextLine(QProcess::StandardError, timeoutMs);
}

QString ReaderSimProcess::NextLine(QProcess::ProcessChannel channel, int timeoutMs) {
    process_.setReadChannel(channel);
    const QDeadlineTimer deadline(timeoutMs);
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || !process_.waitForReadyRead(int(deadline.remainingTime()))) {
            return {};
        }
    }
    return QString::fromLocal8Bit(process_.readLine()).trimmed();
}

bool ReaderSimProcess::Write(const QString& fifo, const QByteArray& text) {
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.constData(), text.size()) == text.size();
    ::close(fd);
    return written;
}
