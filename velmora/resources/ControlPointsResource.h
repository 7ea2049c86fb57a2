// Ids of the "Control points" sheet: its coordinate-system, grid/ground, localization and
// control-point pages, the dialog of one control point, and their texts.
#pragma once

// Dialog templates (pages and the point dialog).
#define IDD_CP_COORD_SYSTEM              100
#define IDD_CP_GRID_GROUND               1759
#define IDD_CP_LOCALIZATION              28
#define IDD_CP_CONTROL_POINTS            27
#define IDD_CP_EDIT_CONTROL_POINT        29

// "Coord. System" page.
#define IDC_CP_MODE_GPS                  292
#define IDC_CP_MODE_LOCAL                293
#define IDC_CP_MODE_PROJECTION           294
#define IDC_CP_PROJECTION_TREE           362
#define IDC_CP_PROJECTION_LABEL          210
#define IDC_CP_PROJECTION_NAME           543
#define IDC_CP_DATUM_LABEL               212
#define IDC_CP_DATUM_LIST                520
#define IDC_CP_ELLIPSOID_LABEL           380
#define IDC_CP_ELLIPSOID_NAME            547
#define IDC_CP_CUSTOM                    383
#define IDC_CP_USE_GEOID                 256
#define IDC_CP_GEOID_PATH                540
#define IDC_CP_GEOID_BROWSE              379

// "Grid/Ground" page.
#define IDC_CP_CONVERSION_LABEL          227
#define IDC_CP_CONVERSION_LIST           760
#define IDC_CP_SCALE_LABEL               83
#define IDC_CP_SCALE                     208

// "Localization" page (the scale label and edit are those of the grid/ground page).
#define IDC_CP_HORIZONTAL_LABEL          227
#define IDC_CP_ORIGIN_LABEL              128
#define IDC_CP_ORIGIN_FIRST_LABEL        441
#define IDC_CP_ORIGIN_SECOND_LABEL       442
#define IDC_CP_ORIGIN_FIRST              217
#define IDC_CP_ORIGIN_SECOND             218
#define IDC_CP_ORIGIN_ENTRY              233
#define IDC_CP_SHIFT_LABEL               129
#define IDC_CP_SHIFT_FIRST_LABEL         77
#define IDC_CP_SHIFT_SECOND_LABEL        81
#define IDC_CP_SHIFT_FIRST               219
#define IDC_CP_SHIFT_SECOND              220
#define IDC_CP_SHIFT_ENTRY               235
#define IDC_CP_ROTATION_LABEL            86
#define IDC_CP_ROTATION                  214
#define IDC_CP_VERTICAL_LABEL            226
#define IDC_CP_INCLINE_EAST_LABEL        99
#define IDC_CP_INCLINE_EAST              230
#define IDC_CP_INCLINE_NORTH_LABEL       234
#define IDC_CP_INCLINE_NORTH             231
#define IDC_CP_VERTICAL_OFFSET_LABEL     103
#define IDC_CP_VERTICAL_OFFSET           232

// "Control points" page.
#define IDC_CP_POINT_LIST                206
#define IDC_CP_ADD                       164
#define IDC_CP_EDIT                      33
#define IDC_CP_DELETE                    166

// "Control point" dialog.
#define IDC_CP_NAME_LABEL                98
#define IDC_CP_NAME                      688
#define IDC_CP_DESCRIPTION_LABEL         108
#define IDC_CP_DESCRIPTION               116
#define IDC_CP_LOCAL_LABEL               109
#define IDC_CP_LOCAL_FIRST_LABEL         76
#define IDC_CP_LOCAL_SECOND_LABEL        80
#define IDC_CP_LOCAL_ELEVATION_LABEL     82
#define IDC_CP_LOCAL_FIRST               85
#define IDC_CP_LOCAL_SECOND              87
#define IDC_CP_LOCAL_ELEVATION           90
#define IDC_CP_LOCAL_ENTRY               726
#define IDC_CP_USE_HORIZONTAL            235
#define IDC_CP_USE_VERTICAL              236
#define IDC_CP_H_RESIDUAL_LABEL          101
#define IDC_CP_H_RESIDUAL                689
#define IDC_CP_V_RESIDUAL_LABEL          102
#define IDC_CP_V_RESIDUAL                690
#define IDC_CP_GPS_LABEL                 110
#define IDC_CP_LATITUDE_LABEL            124
#define IDC_CP_LATITUDE                  139
#define IDC_CP_LONGITUDE_LABEL           131
#define IDC_CP_LONGITUDE                 142
#define IDC_CP_HEIGHT_LABEL              134
#define IDC_CP_HEIGHT                    145
#define IDC_CP_GRID_LABEL                111
#define IDC_CP_GRID_FIRST_LABEL          100
#define IDC_CP_GRID_SECOND_LABEL         81
#define IDC_CP_GRID_ELEVATION_LABEL      83
#define IDC_CP_GRID_FIRST                366
#define IDC_CP_GRID_SECOND               88
#define IDC_CP_GRID_ELEVATION            91
#define IDC_CP_GRID_ENTRY                727

// Texts. "Null value not allowed" (385), "Name" (654) and the undo texts (498, 499) are
// defined with the dialogs and commands that had them first. "Known scale factor" takes 33018:
// the number beside its message is the help command's.
#define IDS_CP_SHEET_CAPTION             494
#define IDS_CP_INVALID_GEOID             377
#define IDS_CP_NONE                      681
#define IDS_CP_COLUMN_DESCRIPTION        486
#define IDS_CP_COLUMN_H_ERROR            487
#define IDS_CP_COLUMN_V_ERROR            488
#define IDS_CP_CONFIRM_DELETE            489
#define IDS_CP_SCALE_FORMAT              1596
#define IDS_CP_KNOWN_SCALE_FACTOR        33018
#define IDS_CP_SCALE_RANGE               33017
