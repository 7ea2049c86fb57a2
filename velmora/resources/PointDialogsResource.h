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
#define IDD_ADD_EDIT_POINT               45
#define IDD_EDIT_POINT_CODES             1760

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
// The point dialog's name, description, attribute button and layer list, with their labels.
#define IDC_PD_NAME_LABEL                104
#define IDC_PD_NAME                      112
#define IDC_PD_DESCRIPTION_LABEL         119
#define IDC_PD_DESCRIPTION               127
#define IDC_PD_ATTRIBUTES                3
#define IDC_PD_LAYER_LABEL               100
#define IDC_PD_POINT_LAYER               193
// The attribute dialog's labels and edits, attribute 1 to 4.
#define IDC_PD_ATTRIBUTE1_LABEL          761
#define IDC_PD_ATTRIBUTE1                194
#define IDC_PD_ATTRIBUTE2_LABEL          766
#define IDC_PD_ATTRIBUTE2                765
#define IDC_PD_ATTRIBUTE3_LABEL          763
#define IDC_PD_ATTRIBUTE3                195
#define IDC_PD_ATTRIBUTE4_LABEL          764
#define IDC_PD_ATTRIBUTE4                196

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
#define IDS_PD_ATTRIBUTE                 12
#define IDS_PD_UNDO_ADD_POINT            894
#define IDS_PD_REDO_ADD_POINT            897

// Commands.
#define ID_POINTS_NEW                    32836
#define ID_POINTS_EDIT                   32837
#define ID_POINTS_ADJUST_ELEVATIONS      32840
#define ID_POINTS_FEET_METERS            32841
#define ID_SELECTION_TRANSLATE_XYZ       32842
#define ID_LINEWORK_TRANSLATE_XYZ        33248
#define ID_TIN_DELETE_LONG_TRIANGLES     32869
#define ID_TIN_CONSOLIDATE               32935
#define ID_TIN_ADJUST_ELEVATIONS         32976
#define ID_TIN_FEET_METERS               32977
#define ID_TIN_TRANSLATE_XYZ             32978
