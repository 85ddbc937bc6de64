#pragma once

#include "iso15693/iso15693_request.h"

// The ISO 15693 request flags byte of the settings. No combination is refused: the tag judges.
int RequestFlagsByte(const Iso15693Request& settings);
