#include "iso15693/request_choices.h"

#include "iso15693/hex_text.h"

void FillIso15693Request(const Iso15693Choices& choices, Iso15693Request& request) {
    request.doubleSubCarrier = choices.doubleSubCarrier;
    request.addressOrOneSlot = choices.addressed;
    request.inventory = choices.command == kInventory ? 1 : 0;
    request.option = choices.option;
    request.highDataRate = choices.highDataRate;
    request.selectOrAfi = choices.select;
    request.uid = ReverseHexBytes(choices.uid);
    request.firstBlock = choices.firstBlock;
    request.blockCount = choices.blockCount;
    request.data = ReverseHexBytes(choices.data);
    request.dsfid = choices.dsfid;
    request.afi = choices.afi;
}

void FillIso15693SetUp(const Iso15693ProtocolChoices& choices, Iso15693Request& request) {
    request.doubleSubCarrier = choices.doubleSubCarrier;
    request.highDataRate = choices.highDataRate;
    request.halfPower = choices.halfPower;
}
