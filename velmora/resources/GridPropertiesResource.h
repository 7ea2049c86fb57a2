// Ids of the grid properties dialog ("New Grid"), its grid definition page and its real-time
// updates page.
#pragma once

// Dialog templates.
#define IDD_GRID_PROPERTIES               79
#define IDD_GRID_SURFACES_TAB             96
#define IDD_REAL_TIME_UPDATES             113

// The grid properties dialog.
#define IDC_GPD_TABS                      723

// The grid definition page.
#define IDC_GS_NAME                       688
#define IDC_GS_LAYER                      193
#define IDC_GS_VISIBLE                    195
#define IDC_GS_ORIGIN_X                   217
#define IDC_GS_ORIGIN_Y                   218
#define IDC_GS_ORIENTATION                211
#define IDC_GS_INTERVAL                   221
#define IDC_GS_DIMENSION_X                225
#define IDC_GS_DIMENSION_Y                229
#define IDC_GS_EXTENT_X                   539
#define IDC_GS_EXTENT_Y                   542

// The real-time updates page.
#define IDC_RTU_SHOW                      604
#define IDC_RTU_ALL                       602
#define IDC_RTU_NONE                      603
#define IDC_RTU_MACHINES                  337

// Strings.
#define IDS_GPD_PARAMETERS                1067
#define IDS_GPD_DISPLAY                   1068
#define IDS_GS_NAME_EMPTY                 1076
#define IDS_GS_DIMENSION_NOT_POSITIVE     1077
#define IDS_GS_DIMENSION_TOO_LARGE 1078
#define IDS_GS_INTERVAL_TOO_SMALL         1079
#define IDS_GS_CONFIRM_DATA_REMOVAL       1080
