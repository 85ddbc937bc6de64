#include "finder/search_14443b.h"

#include "finder/reply_scan.h"
#include "finder/tag_id_rules.h"
#include "iso15693/iso15693_request.h"
#include "link/reader_commands.h"
#include "link/reader_link.h"
#include "log/traffic_log.h"

int SetUp14443B() {
    // The first set-up frame gets no reply; closing the port drops whatever comes.
    if (SendCommand(QString::fromLatin1(kSetUp14443B), 1) != 0)
        return 1;

    // A failure here shows again in the next exchange, which the caller checks.
    SendCommand(QString::fromLatin1(kRegisters14443B), 0);
    QString reply;
    ReadReply(reply, kReplyCapacity);

    g_protocolNotSet = 0;
    return RestoreSwitchDefaults();
}

int Request14443B(QString& reply) {
    if (SendCommand(QString::fromLatin1(kRequest14443B), 0) != 0)
        return 1;
    ReadReply(reply, kReplyCapacity);
    return 0;
}

int Search14443B(IdList& ids) {
    ids.Clear();
    if (SetUp14443B() != 0)
        return 1;

    QString reply;
    if (Request14443B(reply) != 0)
        return 1;

    ScanReplyTokens(reply, Iso14443BIdRule, ids, Log);
    return 0;
}
