#pragma once

#include <QString>

// Runs the reply scan with each protocol's rule over reply and aborts when a result breaks what
// the rules promise.
void FuzzReplyScan(const QString& reply);
