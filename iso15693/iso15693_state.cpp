#include "iso15693/iso15693_request.h"

Iso15693Request g_iso15693Request;
int g_protocolNotSet = 1;
int g_iso15693CodingMode = -1;

bool Iso15693RequestAllowed() {
    return g_iso15693CodingMode != -1 && g_protocolNotSet == 0;
}
