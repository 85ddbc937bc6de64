#pragma once

#include "finder/id_list.h"

// The ISO 15693 step of the tag finder: sets the reader up for "1 out of 4" at high data rate
// with the power the "15693" page last chose, runs a 16-slot inventory without AFI and lists the
// UIDs of the reply, most significant byte first.
int Search15693(IdList& ids);
