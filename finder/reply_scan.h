#pragma once

#include "finder/id_list.h"
#include "finder/protocol_rule.h"

#include <QString>

// The scan stops after this many brackets, whatever they held.
inline constexpr int kMaxScannedBrackets = 128;

// Walks the bracketed tokens of a search reply and hands each field to rule, appending the IDs
// it accepts to ids and each note it gives to notes. Tokens opening with ']', 'z' or 'Z' and
// fields that end at a character other than ',' or ']' are passed over unseen by the rule.
// Stops at the end of the reply, when ids is full, or after kMaxScannedBrackets brackets.
void ScanReplyTokens(const QString& reply, const ProtocolRule& rule, IdList& ids,
                     const NoteSink& notes);
