#include "tag_finder_page_template.h"

namespace {

constexpr ControlKind kLabel = ControlKind::Label;
constexpr ControlKind kEdit = ControlKind::Edit;
constexpr ControlKind kCheck = ControlKind::CheckBox;
constexpr ControlKind kGroup = ControlKind::GroupBox;
constexpr unsigned kIdList = kMultiLine | kVScroll | kStaticEdge;

constexpr ControlSpec kControls[] = {
    {IDC_GROUP_14443B, kGroup, "14443B", 110, 120, 65, 105},
    {IDC_RUN_STOP, ControlKind::PushButton, "Run", 373, 225, 50, 14},
    {kNoControlId, kGroup, "15693", 5, 5, 100, 220},
    {kNoControlId, kLabel, "Count", 10, 20, 20, 8},
    {kNoControlId, kLabel, "UIDs", 10, 35, 17, 8},
    {IDC_COUNT_15693, kEdit, "", 40, 19, 24, 12, kCentered | kStaticEdge, "15693 Count"},
    {IDC_UIDS_15693, kEdit, "", 10, 45, 90, 175, kIdList, "15693 UIDs"},
    {IDC_COUNT_LABEL_14443B, kLabel, "Count", 115, 135, 20, 8},
    {IDC_PUPIS_LABEL_14443B, kLabel, "PUPIs", 115, 150, 21, 8},
    {IDC_COUNT_14443B, kEdit, "", 145, 135, 20, 14, kStaticEdge, "14443B Count"},
    {IDC_PUPIS_14443B, kEdit, "", 115, 160, 55, 60, kIdList, "14443B PUPIs"},
    {IDC_COUNT_LABEL_14443A, kLabel, "Count", 115, 20, 20, 8},
    {IDC_UIDS_LABEL_14443A, kLabel, "UIDs", 115, 34, 17, 8},
    {IDC_COUNT_14443A, kEdit, "", 145, 20, 20, 14, kStaticEdge, "14443A Count"},
    {IDC_UIDS_14443A, kEdit, "", 115, 44, 110, 61, kIdList, "14443A UIDs"},
    {IDC_GROUP_14443A, kGroup, "14443A", 110, 5, 120, 105},
    {IDC_ACTIVITY, kLabel, "o", 10, 230, 47, 8, kHidden, "Activity"},
    {IDC_SELECT_ALL, kCheck, "Select All", 60, 230, 45, 10},
    {IDC_USE_15693, kCheck, "", 95, 10, 16, 8, 0, "15693"},
    {IDC_USE_14443A, kCheck, "", 220, 10, 8, 8, 0, "14443A"},
    {IDC_USE_14443B, kCheck, "", 165, 125, 8, 8, 0, "14443B"},
};

} // namespace

const DialogTemplate kTagFinderPageTemplate{135, "", 425, 246, kControls};
