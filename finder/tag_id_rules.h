#pragma once

#include "finder/protocol_rule.h"

#include <QString>

// The note the ISO 14443B rule gives for an answer that is not a whole ATQB.
inline constexpr char kShortReplyNote[] = "Short reply";

// ISO 15693: a UID of exactly 16 digits, received least significant byte first and listed most
// significant byte first.
FieldVerdict Iso15693IdRule(const QString& field);

// ISO 14443A: a single, double or triple size UID with its check bytes (10, 18 or 26 digits),
// listed exactly as received.
FieldVerdict Iso14443AIdRule(const QString& field);

// ISO 14443B: an ATQB of exactly 24 digits beginning with "50" gives its PUPI. Any other length
// notes kShortReplyNote; a wrong first byte is passed over silently.
FieldVerdict Iso14443BIdRule(const QString& field);

// Checks that a 24-digit ATQB begins with "50". Returns 1 when it does not, else 0 with pupi set
// to the PUPI (digits 3 to 10, as received).
int SplitAtqb(const QString& atqb, QString& pupi);
