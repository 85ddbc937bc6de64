#include "log_patterns.h"

QStringList MaskReplies(const QStringList& texts) {
    QStringList masked;
    for (const QString& text : texts)
        masked << (text.startsWith(QStringLiteral("<-- ")) ? kAnyReply : text);
    return masked;
}

QString FrameLine(const QString& payload) {
    // Start byte, length (low, high), two fixed bytes, the payload, two zero bytes.
    const int length = 7 + int(payload.size()) / 2;
    return QStringLiteral("--> 01") +
           QStringLiteral("%1").arg(length, 2, 16, QLatin1Char('0')).toUpper() +
           QStringLiteral("000304") + payload + QStringLiteral("0000");
}
