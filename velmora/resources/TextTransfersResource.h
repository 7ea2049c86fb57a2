// Ids of the custom text format selection page and of the pages that import points and control
// points from, and export them to, text files through a custom format.
#pragma once

// Page templates.
#define IDD_CUSTOM_TEXT_FORMAT 34
#define IDD_EXPORT_PT3_POINTS 35
#define IDD_EXPORT_GC3_POINTS 41
#define IDD_IMPORT_PT3_POINTS 42
#define IDD_IMPORT_GC3_POINTS 43

// The format selection page.
#define IDC_TT_FORMATS_LABEL 247
#define IDC_TT_FORMATS 250
#define IDC_TT_NEW_FORMAT 164
#define IDC_TT_EDIT_FORMAT 33
#define IDC_TT_DELETE_FORMAT 166

// The transfer pages.
#define IDC_TT_FILE_LABEL 248
#define IDC_TT_FILE 253
#define IDC_TT_BROWSE 8
#define IDC_TT_APPEND 251
#define IDC_TT_VIEW_RESULTS 244
#define IDC_TT_VIEWER 729
#define IDC_TT_VIEWER_LABEL 245
#define IDC_TT_PROGRESS 720
#define IDC_TT_NEW_LAYER 291
#define IDC_TT_LAYER_NAME 266
#define IDC_TT_EXISTING_LAYER 293
#define IDC_TT_LAYERS 193
#define IDC_TT_LAYER_FROM_LINE 295

// Commands.
#define ID_POINTS_IMPORT_TEXT 32863
#define ID_POINTS_EXPORT_TEXT 32864

// Strings.
#define IDS_TT_FILE_FILTER 335
// "<none>": the string the control-point pages define under this id (ControlPoints.rc2).
#define IDS_TT_NO_VIEWER 681
#define IDS_TT_NO_TARGET 685
#define IDS_TT_NO_POINTS_IMPORTED 717
#define IDS_TT_LAYER_NAME_INVALID 813
#define IDS_TT_INVALID_FORMAT 877
#define IDS_TT_NAME_EXISTS 1124
#define IDS_TT_TARGET_PATH 1439
#define IDS_TT_VIEWER_EXTENSION 1440
#define IDS_TT_VIEWER_FILTER 1441
#define IDS_TT_SOURCE_PATTERN 1448
#define IDS_TT_NO_FORMATS 5400
#define IDS_TT_FORMAT_NOT_LOADED 5401
#define IDS_TT_CONFIRM_DELETE 5402
#define IDS_TT_DELETE_FAILED 5403
#define IDS_TT_FORMAT_NOT_WRITTEN 5404
#define IDS_TT_ELEVATION_ZERO 5405
#define IDS_TT_FORMAT_FILES 5406
