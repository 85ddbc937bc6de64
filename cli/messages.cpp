#include "messages.h"

#include "output_failure.h"

#include <cstdio>

namespace {

bool g_progressShown = false;

// Back to the start of the line, and the line emptied (ECMA-48 Erase in Line).
constexpr char kClearLine[] = "\r\x1b[K";

} // namespace

void ShowProgress(const QString& text) {
    const QByteArray line = kClearLine + QStringLiteral("talven-cli: %1").arg(text).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    g_progressShown = true;
}

void EndProgress() {
    if (!g_progressShown)
        return;
    std::fputs(kClearLine, stderr);
    std::fflush(stderr);
    g_progressShown = false;
}

void PrintMessage(const QString& text) {
    EndProgress();
    const QByteArray line = QStringLiteral("talven-cli: %1\n").arg(text).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void PrintText(const QString& text) {
    WriteToStdout(text.toLocal8Bit());
}

QString QuotedReply(const QString& reply) {
    constexpr qsizetype kShown = 60;
    QString text;
    for (const QChar character : reply.left(kShown)) {
        const ushort code = character.unicode();
        if (code >= 0x20 && code < 0x7F)
            text += character;
        else
            text += QStringLiteral("\\x") +
                    QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    }
    if (reply.size() > kShown)
        text += QStringLiteral("...");
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}
