#pragma once

#include <QString>

#include <optional>

// An ISO 15693 request read back from the payload that carried it ("14" inventory, "18" request
// to a tag), through the same command table that composes requests.
struct ReadRequest {
    int command = -1; // the command index (Iso15693Command), -1 for a code the table lacks
    QString code;     // the ISO 15693 command code, two digits
    int flags = 0;    // the request flags byte
    QString uid;      // most significant byte first; empty when not addressed
    QString afi;      // Inventory with the AFI flag, Write AFI
    QString dsfid;    // Write DSFID
    QString firstBlock;
    QString blockCount; // the number-of-blocks field: one less than the blocks asked
    QString data;       // Write Single Block: most significant byte first, as the page shows it
    QString problem;    // set when the fields do not fit the command; the rest holds what did
};

// Nothing for a payload that is no ISO 15693 request (not "14"/"18", or no flags byte and code).
std::optional<ReadRequest> ReadIso15693Request(const QString& payload);

// The command's name as the "15693" page shows it, e.g. "Read Single Block".
QString Iso15693CommandName(int command);

// The request flags of ISO/IEC 15693-3 that are set, highest bit first, e.g. "addressed, high
// data rate" for 22; with the inventory flag the upper bits mean AFI and one slot.
QString DescribeRequestFlags(int flags);
