// Ids of the coordinate transform, point and small TIN edit dialogs and of the commands that open
// them.
#pragma once

// Dialog templates.
#define IDD_TRANSLATION_XYZ              58
#define IDD_FEET_METERS_CONVERSION       19
#define IDD_ADJUST_ELEVATIONS            20
#define IDD_CONSOLIDATE_TIN_POINTS       57
#define IDD_DELETE_LONG_TRIANGLES        44
#define IDD_CONTINUOUS_TIN_REGION        138
#define IDD_CHANGE_LAYERS                59

// Controls. The coordinate rows: labels, the two horizontal edits in the coordinate order, the
// elevation edit and the hidden entry control that binds them to a point.
#define IDC_PD_FIRST_LABEL               76
#define IDC_PD_SECOND_LABEL              80
#define IDC_PD_ELEVATION_LABEL           82
#define IDC_PD_FIRST                     85
#define IDC_PD_SECOND                    87
#define IDC_PD_ELEVATION                 90
#define IDC_PD_COORDINATE_ENTRY          726
#define IDC_PD_CURRENT_UNITS             196
#define IDC_PD_TARGET_UNITS              199
#define IDC_PD_SCALE_FACTOR              200
#define IDC_PD_ADJUST_LABEL              122
#define IDC_PD_ADJUST_ELEVATION          133
#define IDC_PD_DUPLICATE_TOLERANCE       114
#define IDC_PD_MAXIMUM_EDGE              697
#define IDC_PD_GRADE_LABEL               161
#define IDC_PD_MAXIMUM_GRADE             686
#define IDC_PD_LAYER_LIST                191

// Strings.
#define IDS_PD_NULL_VALUE                385
#define IDS_PD_TRANSFORMING              604
#define IDS_PD_CUSTOM_SCALE_FACTOR       607
#define IDS_PD_UNDO_TRANSFORMATION       821
#define IDS_PD_REDO_TRANSFORMATION       822
#define IDS_PD_UNDO_CONSOLIDATION        861
#define IDS_PD_REDO_CONSOLIDATION        862
#define IDS_PD_CONSOLIDATING             863
#define IDS_PD_UNDO_CHANGE_LAYER         873
#define IDS_PD_REDO_CHANGE_LAYER         874
#define IDS_PD_CHANGING_LAYERS           876

// Commands.
#define ID_POINTS_ADJUST_ELEVATIONS      32840
#define ID_POINTS_FEET_METERS            32841
#define ID_SELECTION_TRANSLATE_XYZ       32842
#define ID_LINEWORK_TRANSLATE_XYZ        33248
#define ID_TIN_DELETE_LONG_TRIANGLES     32869
#define ID_TIN_CONSOLIDATE               32935
#define ID_TIN_ADJUST_ELEVATIONS         32976
#define ID_TIN_FEET_METERS               32977
#define ID_TIN_TRANSLATE_XYZ             32978
