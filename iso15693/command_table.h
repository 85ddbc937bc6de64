#pragma once

#include <QString>

#include <array>

// The entry fields a request can carry, and the fixed text that closes an inventory.
enum class RequestField {
    kUidIfAddressed, // uid, only when addressOrOneSlot is 1
    kAfiIfFlagged,   // afi, only when selectOrAfi is 1 (an inventory's AFI flag)
    kNoMask,         // "00": mask length 0, no mask
    kFirstBlock,
    kBlockCount,
    kData,
    kAfi,
    kDsfid,
};

struct Iso15693CommandRow {
    const char* hostCommand; // what the reader does with the rest: "14" inventory, "18" request
    const char* code;        // the ISO 15693 command code after the flags byte
    int fieldCount;
    std::array<RequestField, 3> fields; // in request order
};

// The row of a command index, or null for an index outside the table.
const Iso15693CommandRow* FindIso15693Command(int command);

// The name a field carries in check messages ("UID", "Data", ...); empty for kNoMask.
QString RequestFieldName(RequestField field);

// The length a field must have; 0 for any length.
int RequestFieldLength(RequestField field);
