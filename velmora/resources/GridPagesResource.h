// Ids of the grid colouring page, the grid surface display properties and picture pages and the
// Grid Options command.
#pragma once

// Dialog templates.
#define IDD_GRID_COLORATION               89
#define IDD_GRID_DISPLAY_PROPERTIES       120
#define IDD_GRID_DISPLAY_PICTURE          121

// Controls of the colouring page.
#define IDC_GC_DISPLAY_MODE               541
#define IDC_GC_TOLERANCE                  511
#define IDC_GC_TOLERANCE_LABEL            513
#define IDC_GC_CUT_COLOR                  554
#define IDC_GC_ON_GRADE_COLOR             341
#define IDC_GC_FILL_COLOR                 342
#define IDC_GC_ORIGIN                     544
#define IDC_GC_INTERVAL                   546
#define IDC_GC_INTERVAL_LABEL             515
#define IDC_GC_BEST_FIT                   439
#define IDC_GC_PASS1_COLOR                349
#define IDC_GC_PASS2_COLOR                351
#define IDC_GC_PASS3_COLOR                353
#define IDC_GC_PASS4_COLOR                355
#define IDC_GC_BAND1_COLOR                358
#define IDC_GC_BAND2_COLOR                359
#define IDC_GC_BAND3_COLOR                361
#define IDC_GC_BAND4_COLOR                363
#define IDC_GC_STEP                       128
#define IDC_GC_STEP_LABEL                 517
#define IDC_GC_REAL_TIME                  604

// Controls of the display properties page: the four mode radios (one group), interval and
// origin with their labels, the real-time check box and the thirteen legend buttons.
#define IDC_GD_MODE_CUT_FILL              450
#define IDC_GD_MODE_ELEVATIONS            31
#define IDC_GD_MODE_PASSES                27
#define IDC_GD_MODE_PASS_VARIATION        28
#define IDC_GD_INTERVAL                   121
#define IDC_GD_INTERVAL_LABEL             515
#define IDC_GD_ORIGIN                     24
#define IDC_GD_ORIGIN_LABEL               32
#define IDC_GD_REAL_TIME                  604
#define IDC_GD_LEGEND_0                   9
#define IDC_GD_LEGEND_1                   10
#define IDC_GD_LEGEND_2                   11
#define IDC_GD_LEGEND_3                   12
#define IDC_GD_LEGEND_4                   15
#define IDC_GD_LEGEND_5                   18
#define IDC_GD_LEGEND_6                   17
#define IDC_GD_LEGEND_7                   16
#define IDC_GD_LEGEND_8                   19
#define IDC_GD_LEGEND_9                   20
#define IDC_GD_LEGEND_10                  21
#define IDC_GD_LEGEND_11                  22
#define IDC_GD_LEGEND_12                  23

// The picture page's frame, whose place the plan window takes.
#define IDC_GP_PICTURE                    34

// Strings.
#define IDS_GRID_OPTIONS                  1049
#define IDS_GC_CUT                        1050
#define IDS_GC_FILL                       1051
#define IDS_GC_ON_GRADE                   1052
#define IDS_GC_PASS1                      1053
#define IDS_GC_PASS2                      1054
#define IDS_GC_PASS3                      1055
#define IDS_GC_PASS4                      1056
#define IDS_GC_BELOW                      1444
#define IDS_GC_ABOVE                      1445
#define IDS_GC_BEST_FIT                   354
#define IDS_GC_MODE_TRI_COLOR             1118
#define IDS_GC_MODE_MULTI_COLOR           1119
#define IDS_GC_MODE_ELEVATIONS            371
#define IDS_GC_MODE_PASSES                372
#define IDS_GC_MODE_PASS_DIFFERENCE       373
#define IDS_GC_MODE_DOZER                 374
#define IDS_GD_TAB_NAME                   376
#define IDS_GD_RANGE                      234
#define IDS_GD_REAL_TIME_QUESTION         147
#define IDS_GP_TAB_NAME                   1084

// Commands.
#define ID_GRID_OPTIONS                   33059
