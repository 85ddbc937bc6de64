#include "log_line_format.h"

#include <QTime>

QString FormatTimeStamp(const QTime& time) {
    return QString::asprintf("%2.2d:%2.2d:%2.2d.%3.3d", time.hour(), time.minute(), time.second(),
                             time.msec());
}

QString FormatBoxLine(const QString& stamp, const QString& text) {
    return stamp + QLatin1Char('\t') + text + QLatin1String("\r\n");
}

QByteArray FormatFileLine(const QString& stamp, const QString& text) {
    return (stamp + QLatin1Char('\t') + text).toLatin1() + "\r\n";
}
