#pragma once

#include <QStringList>

// A reply line whatever the board answered: what MaskReplies puts in place of "<-- " lines.
inline const QString kAnyReply = QStringLiteral("<-- *");

// The log texts with every reply line replaced by kAnyReply, so that a whole sequence of lines
// can be compared at once while the board's wording stays its own.
QStringList MaskReplies(const QStringList& texts);

// The log line of a host frame carrying the payload: "--> " and the frame.
QString FrameLine(const QString& payload);
