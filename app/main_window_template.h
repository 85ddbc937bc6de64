#pragma once

#include "ui/dialog_template.h"

// Template 102: the main window.
enum MainWindowControl {
    IDC_PAGE_TABS = 1000,
    IDC_PORT_EDIT = 1004,
    IDC_SELECT_PORT = 1005,
    IDC_EXIT = 1006,
    IDC_CLEAR_LOG = 1008,
    IDC_LOG = 1012,
    IDC_MAIN_CHANNEL_AM = 1208,
    IDC_AGC_ON = 1209,
    IDC_ENABLE_TRF = 1214,
};

extern const DialogTemplate kMainWindowTemplate;
