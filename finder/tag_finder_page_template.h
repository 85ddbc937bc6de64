#pragma once

#include "ui/dialog_template.h"

// Template 135: the "Find tags" page.
enum TagFinderPageControl {
    IDC_SELECT_ALL = 1000,
    IDC_USE_15693 = 1001,
    IDC_USE_14443A = 1002,
    IDC_USE_14443B = 1010,
    IDC_RUN_STOP = 1128,
    IDC_COUNT_15693 = 1129,
    IDC_UIDS_15693 = 1130,
    IDC_COUNT_14443B = 1186,
    IDC_PUPIS_14443B = 1187,
    IDC_PUPIS_LABEL_14443B = 1188,
    IDC_COUNT_LABEL_14443B = 1189,
    IDC_GROUP_14443B = 1190,
    IDC_COUNT_LABEL_14443A = 1199,
    IDC_UIDS_LABEL_14443A = 1200,
    IDC_COUNT_14443A = 1201,
    IDC_UIDS_14443A = 1202,
    IDC_GROUP_14443A = 1204,
    IDC_ACTIVITY = 1277,
};

extern const DialogTemplate kTagFinderPageTemplate;
