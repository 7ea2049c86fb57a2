// Ids of the polyline dialogs: the points along a polyline, the new polyline from digitised or
// selected points, and the parameters of the polyline conversions and offsets.
#pragma once

// Shared texts.
// Defined with its text by the point dialogs resources (the same message).
#define IDS_NULL_VALUE_NOT_ALLOWED 385
#define IDS_UNDO_POLYLINE 838
#define IDS_REDO_POLYLINE 839

// Points along the selected polyline.
#define IDD_POLYLINE_POINTS 1761
#define IDC_PP_AT_VERTICES 763
#define IDC_PP_AT_INTERVAL 766
#define IDC_PP_INTERVAL 769
#define IDC_PP_NUMBER 765
#define IDC_PP_START_LABEL 143
#define IDC_PP_START_NAME 140
#define IDS_PP_AT_INTERVAL 33257
#define IDS_PP_AT_VERTICES 33258
#define IDS_PP_NUMBER 33259
#define IDS_PP_STARTING_FROM 33260

// The new polyline from digitised or selected points.
#define IDD_FEATURE_LINE 18
#define IDC_FL_LAYER_LABEL 123
#define IDC_FL_LAYER 193
#define IDC_FL_ELEVATION_LABEL 130
#define IDC_FL_ELEVATION 133

// The parameters of the polyline conversions and offsets.
#define IDD_POLYLINE_TO_ALIGNMENT 49
#define IDC_PA_NAME_LABEL 138
#define IDC_PA_NAME 688
#define IDC_PA_TOLERANCE_LABEL 140
#define IDC_PA_TOLERANCE 114
#define IDD_LINE_OFFSETS 130
#define IDC_LO_HORIZONTAL 671
#define IDC_LO_VERTICAL 672
#define IDD_POLY_FROM_ROAD 131
#define IDC_PR_SEPARATION_LABEL 162
#define IDC_PR_SEPARATION 154
#define IDC_PR_LAYER 193
#define IDS_CONVERTING_ALIGNMENT_TO_POLYLINES 196
#define IDS_UNDO_OFFSET_POLYLINE 357
#define IDS_REDO_OFFSET_POLYLINE 358
#define IDS_UNDO_PASTE_ALIGNMENT 736
#define IDS_REDO_PASTE_ALIGNMENT 737
#define IDS_ALIGNMENT_NOT_CONTIGUOUS 3671
