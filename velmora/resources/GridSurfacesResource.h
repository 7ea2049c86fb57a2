// Ids of the grid surfaces dialog (groups by location, the grids of a group, three pages) and of
// its comparison page. The lower list's Name, Created and Layer headers, the tick bitmap and the
// deletion question are the surface lists' (SurfaceListsResource.h).
#pragma once

// Tools > "Compare Surfaes..." of the single-file menus (the grid surfaces dialog, for looking).
#define ID_TOOLS_COMPARE_SURFACES 33174

// The grid surfaces dialog.
#define IDD_GRIDS 119
#define IDC_GS_GROUPS 287
#define IDC_GS_GRIDS 284
#define IDC_GS_TABS 723
#define IDC_GS_COPY 263
#define IDC_GS_DELETE 166
#define IDC_GS_SET_CURRENT 650
#define IDC_GS_COMPARE 651

// The comparison page.
#define IDD_GRID_COMPARISON 122
#define IDC_GCMP_LIST 646
#define IDC_GCMP_CALCULATE 649
#define IDC_GCMP_EXPORT 647
#define IDC_GCMP_MOVE_UP 656
#define IDC_GCMP_MOVE_DOWN 428
#define IDC_GCMP_SWAP 432
#define IDC_GCMP_CLEAR_ALL 328
#define IDC_GCMP_SWELL 645
#define IDC_GCMP_PROGRESS 648

// Texts of the comparison page.
#define IDS_GCMP_TAB_NAME 1074
#define IDS_GCMP_FILL_AREA 1085
#define IDS_GCMP_CUT_AREA 1086
#define IDS_GCMP_FROM 1090
#define IDS_GCMP_TO 1091
#define IDS_GCMP_CUT_VOLUME 1136
#define IDS_GCMP_FILL_VOLUME 1137
#define IDS_GCMP_XLS_FILTER 33640
#define IDS_GCMP_NO_TEMPLATE 33641
#define IDS_GCMP_TEMPLATE_COPY 33642
#define IDS_GCMP_NO_ATTRIBUTES 33643
#define IDS_GCMP_READ_ONLY 33644
#define IDS_GCMP_DATA_EXISTS 33645
#define IDS_GCMP_DATA_OPEN 33646
#define IDS_GCMP_SHELL_OPEN 33647

// Column headers of the grid surfaces dialog's lists.
#define IDS_GS_ORIGIN_X 33650
#define IDS_GS_ORIGIN_Y 33651
#define IDS_GS_ROTATION 33652
#define IDS_GS_INTERVAL 33653
#define IDS_GS_DIMENSION_X 33654
#define IDS_GS_DIMENSION_Y 33655
#define IDS_GS_LAST_UPDATED 33656
#define IDS_GS_ACTIVE_CELLS 33657
#define IDS_GS_ACTIVE_AREA 33658
