// Ids of the planes dialog, the plane parameters page and the plane plan-view options page, and
// of the plane commands that open them.
#pragma once

// Menu commands.
#define ID_PLANE_SURFACES 32922
#define ID_PLANE_PARAMETERS 32923
#define ID_PLANE_OPTIONS 32924

// Texts. "Null value not allowed" (385) and the parameters sheet's caption "Plane" (860) are
// defined elsewhere with the same text.
#define IDS_PL_NULL_VALUE 385
#define IDS_PL_PLANE_SHEET 860
#define IDS_PL_UNDO_EDIT_PLANES 853
#define IDS_PL_REDO_EDIT_PLANES 854
#define IDS_PL_OPTIONS_SHEET 857
#define IDS_PL_UNDO_PLANE_PARAMETERS 858
#define IDS_PL_REDO_PLANE_PARAMETERS 859
#define IDS_PL_NAME_EMPTY 33680
#define IDS_PL_NAME_DUPLICATE 33681
#define IDS_PL_CONFIRM_DELETE 33682

// The planes dialog.
#define IDD_PLANES 54
#define IDC_PL_LIST 284
#define IDC_PL_NEW 279
#define IDC_PL_COPY 263
#define IDC_PL_DELETE 166
#define IDC_PL_NAME 688
#define IDC_PL_LAYER 193
#define IDC_PL_VISIBLE 195
#define IDC_PL_APPLY 339

// The point and slope edits the planes dialog and the parameters page share.
#define IDC_PL_POINT_LABEL 305
#define IDC_PL_POINT_ENTRY 306
#define IDC_PL_FIRST 307
#define IDC_PL_SECOND 308
#define IDC_PL_ELEVATION 309
#define IDC_PL_FIRST_LABEL 76
#define IDC_PL_SECOND_LABEL 80
#define IDC_PL_ELEVATION_LABEL 82
#define IDC_PL_ORIENTATION 211
#define IDC_PL_MAINFALL 312
#define IDC_PL_CROSSFALL 313

// The plane parameters page.
#define IDD_PLANE_PARAMETERS 56

// The plane plan-view options page.
#define IDD_PLANE_PLAN_VIEW 55
#define IDC_PL_SHOW_GRID_LINES 304
#define IDC_PL_GRID_INTERVAL 107
#define IDC_PL_GRID_INTERVAL_LABEL 733
#define IDC_PL_GRID_ORIENTATION 120
#define IDC_PL_GRID_ORIENTATION_LABEL 734
#define IDC_PL_SHOW_BOUNDARY 40
