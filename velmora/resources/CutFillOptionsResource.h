// Named ids of the cut/fill properties dialog and of the cut/fill and TIN plan view option pages.
#pragma once

// The cut/fill properties dialog: its six figures and its buttons.
#define IDD_CUTFILL_PROPERTIES 53
#define IDC_CFP_AREA 300
#define IDC_CFP_CUT 302
#define IDC_CFP_FILL 70
#define IDC_CFP_BALANCED 301
#define IDC_CFP_EXTREMES 65
#define IDC_CFP_RATIO 74
#define IDC_CFP_SAVE 360
#define IDC_CFP_PRINT 357

// The cut/fill view options page.
#define IDD_CUTFILL_VIEW_OPTIONS 21
#define IDC_CFV_BOUNDARIES 40
#define IDC_CFV_BREAKLINES 51
#define IDC_CFV_CONTOURS 36
#define IDC_CFV_SOLID 47
#define IDC_CFV_GRID 202
#define IDC_CFV_COLOUR_LABEL 731
#define IDC_CFV_COLOUR_INTERVAL 101
#define IDC_CFV_GRID_LABEL 733
#define IDC_CFV_GRID_INTERVAL 107
#define IDC_CFV_LEGEND 222

// The TIN plan view options page.
#define IDD_PLAN_VIEW_OPTIONS 4
#define IDC_PVO_EDGES 38
#define IDC_PVO_BOUNDARIES 40
#define IDC_PVO_CONTOURS 36
#define IDC_PVO_ELEVATIONS 46
#define IDC_PVO_COLOURS 54
#define IDC_PVO_CONTOUR_LABEL 731
#define IDC_PVO_CONTOUR_INTERVAL 101
#define IDC_PVO_LEGEND 222

// Texts.
#define IDS_CFV_CONTOUR_NOT_POSITIVE 4710
#define IDS_CFV_GRID_NOT_POSITIVE 4711
#define IDS_CFV_VIEW_OPTIONS 4712
#define IDS_CFP_TEXT_FILTER 4713
#define IDS_CFP_SAVE_FAILED 4714

// The road plan and road profile view option pages of the road options sheet.
#define IDD_ROAD_PLAN_VIEW_OPTIONS 10
#define IDC_RPO_FEATURE_LINES 137
#define IDC_RPO_TRANSITIONS 144
#define IDC_RPO_STATION_LINES 141
#define IDC_RPO_STATION_INTERVAL 147
#define IDC_RPO_VERTICAL_TRANSITIONS 146
#define IDD_ROAD_PROFILE_VIEW_OPTIONS 30
#define IDC_RFO_TRANSITIONS 146
#define IDC_RFO_TRANSITION_LABELS 237
#define IDC_RFO_TANGENTS 239
#define IDC_RFO_EXAGGERATION 238

#define ID_ALIGNMENT_OPTIONS 32878
// The TIN file's display options: the plan view page alone.
#define ID_TIN_DISPLAY_OPTIONS 33026
#define IDS_ROAD_OPTIONS 743
#define IDS_PIVOT_OPTIONS 974
#define IDS_RFO_EXAGGERATION_RANGE 4715
