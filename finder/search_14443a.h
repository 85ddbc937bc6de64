#pragma once

#include "finder/id_list.h"

#include <QString>

// Sets the reader up for ISO 14443A. Returns 0, or 1 when the first set-up frame was not sent.
int SetUp14443A();

// Sends the ISO 14443A anticollision request and reads its reply into reply.
// Returns 0 when the request was sent, 1 when not.
int Anticollision14443A(QString& reply);

// The ISO 14443A step of the tag finder: set-up, anticollision, and the UIDs of the reply as
// received (check bytes included).
int Search14443A(IdList& ids);
