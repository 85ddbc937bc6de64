#pragma once

#include <QByteArray>
#include <QString>

class QTime;

// "hh:mm:ss.mmm" of the local time of day, e.g. 14:03:07.045.
QString FormatTimeStamp(const QTime& time);

// A line of the log box: time stamp, tab, text, CR LF.
QString FormatBoxLine(const QString& stamp, const QString& text);

// A line of the log file as 8-bit text: time stamp, tab, text, CR LF. Every character up to 255
// is written as that byte, so reply bytes reach the file as they came; others become '?'.
QByteArray FormatFileLine(const QString& stamp, const QString& text);
