#include "iso15693/command_table.h"

#include "iso15693/iso15693_request.h"
#include "link/reader_commands.h"

namespace {

using F = RequestField;

constexpr F kUid = F::kUidIfAddressed;

// Write Multiple Blocks goes out as one Write Single Block ("21") per block, composed apart.
constexpr std::array<Iso15693CommandRow, kIso15693CommandCount> kCommands{{
    {kInventory15693, "01", 2, {F::kAfiIfFlagged, F::kNoMask}},       // Inventory
    {kRequest15693, "20", 2, {kUid, F::kFirstBlock}},                 // Read Single Block
    {kRequest15693, "21", 3, {kUid, F::kFirstBlock, F::kData}},       // Write Single Block
    {kRequest15693, "22", 2, {kUid, F::kFirstBlock}},                 // Lock Block
    {kRequest15693, "23", 3, {kUid, F::kFirstBlock, F::kBlockCount}}, // Read Multiple Blocks
    {kRequest15693, "21", 0, {}},                                     // Write Multiple Blocks
    {kRequest15693, "02", 1, {kUid}},                                 // Stay Quiet
    {kRequest15693, "25", 1, {kUid}},                                 // Select
    {kRequest15693, "26", 1, {kUid}},                                 // Reset to Ready
    {kRequest15693, "27", 2, {kUid, F::kAfi}},                        // Write AFI
    {kRequest15693, "28", 1, {kUid}},                                 // Lock AFI
    {kRequest15693, "29", 2, {kUid, F::kDsfid}},                      // Write DSFID
    {kRequest15693, "2A", 1, {kUid}},                                 // Lock DSFID
    {kRequest15693, "2B", 1, {kUid}},                                 // Get System Info
    {kRequest15693, "2C", 3, {kUid, F::kFirstBlock, F::kBlockCount}}, // Get Mult.Blk.Sel Status
}};

} // namespace

const Iso15693CommandRow* FindIso15693Command(int command) {
    if (command < 0 || command >= kIso15693CommandCount)
        return nullptr;
    return &kCommands[static_cast<std::size_t>(command)];
}

QString RequestFieldName(RequestField field) {
    switch (field) {
    case F::kUidIfAddressed:
        return QStringLiteral("UID");
    case F::kAfiIfFlagged:
    case F::kAfi:
        return QStringLiteral("AFI");
    case F::kFirstBlock:
        return QStringLiteral("First Block Number");
    case F::kBlockCount:
        return QStringLiteral("Number of Blocks");
    case F::kData:
        return QStringLiteral("Data");
    case F::kDsfid:
        return QStringLiteral("DSFID");
    case F::kNoMask:
        break;
    }
    return QString();
}

int RequestFieldLength(RequestField field) {
    switch (field) {
    case F::kUidIfAddressed:
    case F::kNoMask:
        return 0;
    case F::kData:
        return 8;
    case F::kAfiIfFlagged:
    case F::kFirstBlock:
    case F::kBlockCount:
    case F::kAfi:
    case F::kDsfid:
        return 2;
    }
    return 0;
}
