#include "iso15693/request_flags.h"

namespace {

// ISO 15693 request flags; the protocol extension flag (0x08) and bit 0x80 are never set.
constexpr int kSubCarrierFlag = 0x01;
constexpr int kDataRateFlag = 0x02;
constexpr int kInventoryFlag = 0x04;
constexpr int kSelectOrAfiFlag = 0x10;
constexpr int kAddressOrSlotsFlag = 0x20;
constexpr int kOptionFlag = 0x40;

int FlagIf(int setting, int flag) {
    return setting != 0 ? flag : 0;
}

} // namespace

int RequestFlagsByte(const Iso15693Request& settings) {
    return FlagIf(settings.doubleSubCarrier, kSubCarrierFlag) |
           FlagIf(settings.highDataRate, kDataRateFlag) |
           FlagIf(settings.inventory, kInventoryFlag) |
           FlagIf(settings.selectOrAfi, kSelectOrAfiFlag) |
           FlagIf(settings.addressOrOneSlot, kAddressOrSlotsFlag) |
           FlagIf(settings.option, kOptionFlag);
}
