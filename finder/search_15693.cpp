#include "finder/search_15693.h"

#include "finder/reply_scan.h"
#include "finder/tag_id_rules.h"
#include "iso15693/iso15693_request.h"
#include "iso15693/iso15693_sending.h"
#include "log/traffic_log.h"

int Search15693(IdList& ids) {
    // One sub-carrier, high data rate, 16 slots, no AFI, no option: flags byte 0x06.
    // halfPower stays as the "15693" page left it.
    g_iso15693Request.doubleSubCarrier = 0;
    g_iso15693Request.highDataRate = 1;
    g_iso15693Request.inventory = 1;
    g_iso15693Request.selectOrAfi = 0;
    g_iso15693Request.addressOrOneSlot = 0;
    g_iso15693Request.option = 0;

    ids.Clear();
    if (SetIso15693Protocol(0) != 0)
        return 1;

    QString reply;
    if (SendIso15693Request(kInventory, reply) != 0)
        return 1;

    ScanReplyTokens(reply, Iso15693IdRule, ids, Log);
    return 0;
}
