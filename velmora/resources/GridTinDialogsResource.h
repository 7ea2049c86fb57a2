// Ids of the grid-from-TIN and pivot line dialogs, the comparison choice dialogs, the grid volume
// result and the commands that open them.
#pragma once

// Dialog templates.
#define IDD_GRID_LOAD_FROM_TIN            80
#define IDD_GRID_COMPARE                  81
#define IDD_APPLY_PIVOT_TO_GRID           94
#define IDD_GRID_SELECT_FOR_COMPARISON    99
#define IDD_SELECT_SURFACE_FOR_COMPARISON 50

// "Load grid from TIN surface".
#define IDC_GT_TIN_LABEL                  142
#define IDC_GT_TIN                        447
#define IDC_GT_COLORATION                 148
#define IDC_GT_MATCH_ORIGIN               449
#define IDC_GT_MATCH_INTERVAL             451
#define IDC_GT_ORIGIN_LABEL               144
#define IDC_GT_ORIGIN                     215
#define IDC_GT_INTERVAL_LABEL             146
#define IDC_GT_INTERVAL                   121

// "Apply Pivot To Grid".
#define IDC_GT_GRIDS                      531
#define IDC_GT_PIVOT_LINES                536

// "Grids" (the identical grids to compare with).
#define IDC_GT_IDENTICAL_GRIDS            452
#define IDC_GT_GRID_NAME                  537

// "Grid Volume Comparison".
#define IDC_GT_CURRENT_GRID               455
#define IDC_GT_COMPARED_GRID              456
#define IDC_GT_CUT_BEFORE                 457
#define IDC_GT_FILL_BEFORE                458
#define IDC_GT_CUT_AFTER                  459
#define IDC_GT_FILL_AFTER                 461

// "Surfaces" (the surface to compare with).
#define IDC_GT_SURFACE_TYPE               314
#define IDC_GT_SURFACES                   284
#define IDC_GT_SURFACE_NAME               98
#define IDC_GT_TRIANGLES                  286
#define IDC_GT_POINTS                     730

// Strings.
#define IDS_GT_NAME_FORMAT                104
#define IDS_GT_GRID_NAME_FORMAT           1446
#define IDS_GT_TIN_SURFACE                869
#define IDS_GT_ROAD_SURFACE               870
#define IDS_GT_PLANE_SURFACE              871
#define IDS_GT_NO_IDENTICAL_GRIDS         1699
#define IDS_GT_LOADING_GRID               1042

// Commands.
#define ID_GRID_LOAD_FROM_TIN             33062
#define ID_TIN_COMPARE_PROJECT            32916
#define ID_PLANE_COMPARE_PROJECT          32932
#define ID_GRID_COMPARE_PROJECT           33065
#define ID_APPLY_PIVOT_TO_GRID            33086
