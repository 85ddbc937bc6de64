#include "iso15693/setup_commands.h"

#include "iso15693/hex_text.h"
#include "link/reader_commands.h"

QString Iso15693PowerCommand(int halfPower) {
    return QString::fromLatin1(halfPower != 0 ? kSetUp15693HalfPower : kSetUp15693FullPower);
}

int IsoControlValue(int codingMode, int highDataRate, int doubleSubCarrier) {
    return (codingMode != 0 ? 0x01 : 0) | (highDataRate != 0 ? 0x02 : 0) |
           (doubleSubCarrier != 0 ? 0x04 : 0);
}

QString Iso15693RegisterWrite(int halfPower, int isoControlValue) {
    return QString::fromLatin1(kRegisterWrite) +
           QString::fromLatin1(halfPower != 0 ? kChipStatusHalfPower : kChipStatusFullPower) +
           QString::fromLatin1(kIsoControlAddress) + UpperHexByte(isoControlValue);
}
