#pragma once

#include "finder/id_list.h"

#include <QString>

// Sets the reader up for ISO 14443B. Returns 0, or 1 when the first set-up frame was not sent.
int SetUp14443B();

// Sends the ISO 14443B request (REQB) and reads its reply into reply.
// Returns 0 when the request was sent, 1 when not.
int Request14443B(QString& reply);

// The ISO 14443B step of the tag finder: set-up, REQB, and the PUPIs of the ATQBs in the reply.
// Every answer that is not a whole ATQB adds the log line "Short reply".
int Search14443B(IdList& ids);
