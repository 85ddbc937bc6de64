#include "finder/iso14443_exchanges.h"

#include "finder/reply_scan.h"
#include "iso15693/iso15693_request.h"
#include "link/reader_link.h"
#include "log/traffic_log.h"

int SetUpIso14443(const Iso14443Exchanges& protocol) {
    // The first set-up frame gets no reply; closing the port drops whatever comes.
    if (SendCommand(QString::fromLatin1(protocol.setUp), 1) != 0)
        return 1;

    // A failure here shows again in the next exchange, which the caller checks.
    SendCommand(QString::fromLatin1(protocol.registers), 0);
    QString reply;
    ReadReply(reply, kReplyCapacity);

    g_protocolNotSet = 0;
    return RestoreSwitchDefaults();
}

int RequestIso14443(const Iso14443Exchanges& protocol, QString& reply) {
    if (SendCommand(QString::fromLatin1(protocol.request), 0) != 0)
        return 1;
    ReadReply(reply, kReplyCapacity);
    return 0;
}

int SearchIso14443(const Iso14443Exchanges& protocol, IdList& ids) {
    ids.Clear();
    if (SetUpIso14443(protocol) != 0)
        return 1;

    QString reply;
    if (RequestIso14443(protocol, reply) != 0)
        return 1;

    ScanReplyTokens(reply, protocol.rule, ids, Log);
    return 0;
}
