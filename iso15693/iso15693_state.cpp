#include "iso15693/iso15693_state.h"

#include "iso15693/iso15693_request.h"

Iso15693Request g_iso15693Request;
int g_protocolNotSet = 1;
int g_iso15693CodingMode = -1;

namespace {
const LibraryGlobals kRequestGlobals{
    StateOf(kIso15693Library, "g_iso15693Request", g_iso15693Request,
            [](Iso15693Request& request) { request.uid += QLatin1Char('#'); }),
    StateOf(kIso15693Library, "g_protocolNotSet", g_protocolNotSet),
    StateOf(kIso15693Library, "g_iso15693CodingMode", g_iso15693CodingMode),
};
} // namespace

void ResetIso15693State() {
    RestoreLibraryGlobals(kIso15693Library);
}

bool Iso15693RequestAllowed() {
    return g_iso15693CodingMode != -1 && g_protocolNotSet == 0;
}
