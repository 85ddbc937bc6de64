#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// One entry of a traced log: an exchange (a frame and what came back), or an event (any other
// line: discovery, ports, message boxes, the tool's own lines, late bytes, a line that is not a
// log line).
struct TraceEntry {
    qint64 line = 0;     // the entry's first line in the log
    QString stamp;       // empty for a line that is not a log line
    QString kind;        // "exchange" or "event"
    QString text;        // what the entry is, in one line
    QStringList details; // the reply's meaning, a line each
    QJsonObject json;
};
