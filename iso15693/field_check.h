#pragma once

#include <QString>
#include <QStringList>

// AppendHexField without the message boxes: runs every check of value in order, adds the message
// of each failed one to messages and appends value to request only when none failed.
// Returns the number of failed checks.
int CheckAndAppendHexField(QString& request, int capacity, int expectedLength, const QString& value,
                           const QString& fieldName, QStringList& messages);
