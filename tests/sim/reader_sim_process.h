#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// talven-reader-sim run as a process in a port directory, read line by line, driven through its
// control FIFO. Ended with SIGTERM when it goes, if still running.
class ReaderSimProcess {
public:
    explicit ReaderSimProcess(const QString& portDir);
    ~ReaderSimProcess();
    ReaderSimProcess(const ReaderSimProcess&) = delete;
    ReaderSimProcess& operator=(const ReaderSimProcess&) = delete;

    // Starts it with --port-dir and the arguments; the first line it prints, empty when none
    // came (it refused to start, for example).
    QString Start(const QStringList& arguments);
    // The next line on stdout or stderr, empty when none comes within the time.
    QString Line(int timeoutMs = 10000);
    QString ErrorLine(int timeoutMs = 10000);
    // Writes the text to the FIFO as one writer that then closes; false when nobody reads it.
    static bool Write(const QString& fifo, const QByteArray& text);

    // Its exit code once it has ended (waiting up to 10 s); -1 while it runs.
    int ExitCode();

    QProcess& Process() { return process_; }
    bool IsRunning() const { return process_.state() == QProcess::Running; }

private:
    QString NextLine(QProcess::ProcessChannel channel, int timeoutMs);

    const QString portDir_;
    QProcess process_;
};
