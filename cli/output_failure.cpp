#include "output_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool g_failed = false;
QString g_message;

} // namespace

bool WriteToStdout(QByteArrayView bytes) {
    errno = 0;
    const bool written =
        std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    if (std::fflush(stdout) == 0 && written)
        return true;
    NoteOutputFailure(QStringLiteral("stdout"), errno);
    // What is left in the buffer would only fail again at the next write, or at the end.
    std::clearerr(stdout);
    return false;
}

void NoteOutputFailure(const QString& what, const QString& why) {
    if (g_failed)
        return;
    g_failed = true;
    g_message = QStringLiteral("cannot write %1: %2").arg(what, why);
}

void NoteOutputFailure(const QString& what, int error) {
    NoteOutputFailure(what, error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                       : QStringLiteral("write failed"));
}

bool OutputFailed() {
    return g_failed;
}

QString OutputFailureMessage() {
    return g_message;
}

void FlushOutputAtEnd() {
    errno = 0;
    // Only what is still buffered counts here: a writer that failed earlier (a dump to stdout)
    // has said so itself.
    if (std::fflush(stdout) != 0)
        NoteOutputFailure(QStringLiteral("stdout"), errno);
}
