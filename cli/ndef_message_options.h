#pragma once

#include "command_line.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The message that ndef write's options give: --uri URI, --text TEXT [--lang CODE],
// --mime TYPE --data FILE, or --message FILE (a whole NDEF message). Nothing, with the reason,
// for anything else, before the reader is looked for.
std::optional<QByteArray> MessageOfOptions(const Invocation& invocation, QString* error);
