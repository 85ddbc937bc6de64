#include "main_window_template.h"

namespace {

constexpr ControlSpec kControls[] = {
    {IDC_PAGE_TABS, ControlKind::TabStrip, "", 5, 0, 430, 257, kNoTabStop, "Pages"},
    {IDC_EXIT, ControlKind::PushButton, "E&xit", 480, 315, 43, 13},
    {IDC_LOG, ControlKind::Edit, "", 5, 264, 465, 70, kMultiLine | kBorder | kVScroll | kHScroll,
     "Log"},
    {IDC_MAIN_CHANNEL_AM, ControlKind::CheckBox, "Main channel AM", 451, 44, 71, 10},
    {IDC_AGC_ON, ControlKind::CheckBox, "AGC on", 451, 29, 41, 10},
    {kNoControlId, ControlKind::GroupBox, "Special functions", 441, 14, 85, 64},
    {IDC_ENABLE_TRF, ControlKind::CheckBox, "Enable TRF7961", 451, 59, 70, 10},
    {IDC_PORT_EDIT, ControlKind::Edit, "", 469, 102, 32, 13, kCentered | kStaticEdge | kDisabled,
     "Com Port"},
    {IDC_SELECT_PORT, ControlKind::PushButton, "Select Port", 463, 119, 43, 13, kDisabled},
    {IDC_CLEAR_LOG, ControlKind::PushButton, "Clear Log", 480, 298, 43, 13},
    {kNoControlId, ControlKind::GroupBox, "Com Port", 441, 87, 85, 52},
};

} // namespace

const DialogTemplate kMainWindowTemplate{102, "Talven", 533, 341, kControls};
