#include "iso15693_page_template.h"

namespace {

constexpr ControlKind kRadio = ControlKind::RadioButton;
constexpr ControlKind kLabel = ControlKind::Label;
constexpr ControlKind kEdit = ControlKind::Edit;
constexpr ControlKind kCheck = ControlKind::CheckBox;
constexpr ControlKind kGroup = ControlKind::GroupBox;
constexpr unsigned kEntry = kCentered | kStaticEdge | kDisabled;

constexpr ControlSpec kControls[] = {
    {kNoControlId, kGroup, "Commands", 5, 5, 105, 233},
    {IDC_INVENTORY, kRadio, "Inventory", 15, 15, 80, 10, kFirstOfGroup},
    {IDC_READ_SINGLE_BLOCK, kRadio, "Read Single Block", 15, 30, 85, 8},
    {IDC_WRITE_SINGLE_BLOCK, kRadio, "Write Single Block", 15, 45, 85, 8},
    {IDC_LOCK_BLOCK, kRadio, "Lock Block", 15, 60, 85, 8},
    {IDC_READ_MULTIPLE_BLOCKS, kRadio, "Read Multiple Blocks", 15, 75, 85, 8},
    {IDC_WRITE_MULTIPLE_BLOCKS, kRadio, "Write Multiple Blocks", 15, 90, 85, 8},
    {IDC_STAY_QUIET, kRadio, "Stay Quiet", 15, 105, 85, 8},
    {IDC_SELECT, kRadio, "Select", 15, 120, 85, 8},
    {IDC_RESET_TO_READY, kRadio, "Reset to Ready", 15, 135, 85, 8},
    {IDC_WRITE_AFI, kRadio, "Write AFI", 15, 150, 85, 8},
    {IDC_LOCK_AFI, kRadio, "Lock AFI", 15, 165, 85, 8},
    {IDC_WRITE_DSFID, kRadio, "Write DSFID", 15, 180, 85, 8},
    {IDC_LOCK_DSFID, kRadio, "Lock DSFID", 15, 195, 85, 8},
    {IDC_GET_SYSTEM_INFO, kRadio, "Get System Info", 15, 210, 85, 8},
    {IDC_GET_SECURITY_STATUS, kRadio, "Get Mult.Blk.Sel Status", 15, 225, 90, 8},
    {kNoControlId, kLabel, "(First) Block Number", 125, 139, 64, 8},
    {kNoControlId, kLabel, "Number of Blocks", 132, 155, 57, 8},
    {kNoControlId, kLabel, "AFI", 175, 203, 12, 8},
    {kNoControlId, kLabel, "Data", 172, 172, 16, 8},
    {kNoControlId, kLabel, "DSFID", 167, 187, 22, 8},
    {kNoControlId, kLabel, "UID", 175, 124, 14, 8},
    {kNoControlId, kLabel, "Data Coding Mode", 218, 15, 60, 12},
    {IDC_CODING_MODE, ControlKind::ComboBox, "", 220, 25, 55, 45, kVScroll | kNoTabStop,
     "Data Coding Mode", "1 out of 4\n1 out of 256"},
    {kNoControlId, kGroup, "Tag Flags", 115, 5, 95, 90},
    {IDC_DOUBLE_SUB_CARRIER, kCheck, "Double Sub-carrier", 130, 20, 75, 10},
    {IDC_HIGH_DATA_RATE, kCheck, "High Data Rate", 130, 35, 65, 10},
    {IDC_SELECT_FLAG, kCheck, "Select", 130, 50, 70, 8},
    {IDC_ADDRESSED_FLAG, kCheck, "Addresssed", 130, 63, 53, 10},
    {IDC_OPTION_FLAG, kCheck, "Option", 130, 78, 37, 10},
    {IDC_DSFID, kEdit, "", 195, 186, 24, 12, kEntry, "DSFID"},
    {IDC_AFI, kEdit, "", 195, 201, 24, 12, kEntry, "AFI"},
    {IDC_DATA, kEdit, "", 195, 170, 220, 12, kStaticEdge | kDisabled, "Data"},
    {IDC_BLOCK_COUNT, kEdit, "", 195, 153, 25, 12, kEntry, "Number of Blocks"},
    {IDC_FIRST_BLOCK, kEdit, "", 195, 138, 25, 12, kEntry, "(First) Block Number"},
    {IDC_UID, ControlKind::ComboBox, "", 195, 121, 89, 140, kVScroll | kDisabled, "UID"},
    {kNoControlId, kGroup, "Tag Data", 115, 109, 305, 110},
    {IDC_SET_PROTOCOL, ControlKind::PushButton, "Set Protocol", 222, 77, 50, 14},
    {IDC_EXECUTE, ControlKind::PushButton, "Execute", 370, 224, 50, 14},
    {IDC_UID_COUNT, kEdit, "", 290, 122, 15, 12, kEntry, "UID Count"},
    {kNoControlId, kLabel, "Number of Blocks", 326, 128, 57, 8},
    {kNoControlId, kLabel, "Block Size", 349, 142, 34, 8},
    {IDC_TAG_BLOCK_COUNT, kEdit, "", 386, 126, 21, 12, kEntry, "Tag Info Number of Blocks"},
    {IDC_BLOCK_SIZE, kEdit, "", 386, 141, 21, 12, kEntry, "Block Size"},
    {kNoControlId, kGroup, "Tag Info", 320, 114, 95, 45},
    {IDC_FULL_POWER, kRadio, "Full Power", 223, 47, 49, 10, kFirstOfGroup},
    {IDC_HALF_POWER, kRadio, "Half Power", 223, 61, 51, 10},
    {IDC_TAG_LIST, ControlKind::ListView, "", 285, 10, 135, 95, kBorder, "Inventory"},
};

} // namespace

const DialogTemplate kIso15693PageTemplate{129, "", 421, 276, kControls};
