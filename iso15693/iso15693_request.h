#pragma once

#include <QString>

// The settings of the next ISO 15693 request, filled by the "15693" page and the tag finder.
struct Iso15693Request {
    int halfPower = 0;        // 1: half RF output power
    int option = 0;           // Option flag
    int addressOrOneSlot = 0; // Address flag; for Inventory the Nb_slots flag (one slot)
    int selectOrAfi = 0;      // Select flag; for Inventory the AFI flag
    int inventory = 0;        // Inventory flag, 1 exactly for Inventory
    int highDataRate = 0;     // Data rate flag
    int doubleSubCarrier = 0; // Sub-carrier flag
    QString uid;              // least significant byte first
    QString firstBlock;
    QString blockCount; // the number of blocks minus one
    QString data;       // byte-reversed as a whole
    QString dsfid;
    QString afi;

    bool operator==(const Iso15693Request&) const = default;
};

extern Iso15693Request g_iso15693Request;

// 1 until a protocol set-up has run; no set-up sets it again.
extern int g_protocolNotSet;
// -1 until the ISO 15693 set-up has run: 0 "1 out of 4", 1 "1 out of 256".
extern int g_iso15693CodingMode;

// A request text holds at most this many characters.
inline constexpr int kRequestCapacity = 2048;

// True once an ISO 15693 set-up has sent its power command: requests may go out from then on.
bool Iso15693RequestAllowed();

// Command indices, the same numbers as the page's command radio buttons.
enum Iso15693Command {
    kInventory = 0,
    kReadSingleBlock = 1,
    kWriteSingleBlock = 2,
    kLockBlock = 3,
    kReadMultipleBlocks = 4,
    kWriteMultipleBlocks = 5,
    kStayQuiet = 6,
    kSelect = 7,
    kResetToReady = 8,
    kWriteAfi = 9,
    kLockAfi = 10,
    kWriteDsfid = 11,
    kLockDsfid = 12,
    kGetSystemInfo = 13,
    kGetMultipleBlockSecurityStatus = 14,
};
inline constexpr int kIso15693CommandCount = 15;
