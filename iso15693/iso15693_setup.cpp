#include "iso15693/iso15693_request.h"
#include "iso15693/iso15693_sending.h"
#include "iso15693/setup_commands.h"
#include "link/reader_link.h"

int SetIso15693Protocol(int codingMode) {
    const Iso15693Request& settings = g_iso15693Request;

    // The reader takes the power command without answering; closing the port drops whatever
    // it might send.
    if (SendCommand(Iso15693PowerCommand(settings.halfPower), 1) != 0)
        return 1;
    g_iso15693CodingMode = codingMode;
    g_protocolNotSet = 0;

    const int isoControl =
        IsoControlValue(codingMode, settings.highDataRate, settings.doubleSubCarrier);
    // The register write's outcome shows in the log only; the set-up goes on regardless.
    SendCommand(Iso15693RegisterWrite(settings.halfPower, isoControl), 0);
    QString reply;
    ReadReply(reply, kReplyCapacity);

    return RestoreSwitchDefaults() != 0 ? 1 : 0;
}
