// String ids of the project plan view's life cycle, as-built layers, grid, TIN and site commands.
#pragma once

// The as-built menu of the project templates (a menu resource).
#define IDR_ASBUILT_MENU 1751

// Render-mode names of the "Render Mode" pop-up, and the "None" of the "AsBuilt Layer" pop-up.
// (1752 holds a site registration message, so the render mode "None" has an id of its own.)
#define IDS_RENDER_MODE_NONE 1760
#define IDS_RENDER_MODE_CUT_FILL 1753
#define IDS_RENDER_MODE_PASSES 1754
#define IDS_RENDER_MODE_HEIGHT 1755
#define IDS_ASBUILT_LAYER_NONE 1756

#define IDS_UNDO_EDIT_GRID 1070
#define IDS_REDO_EDIT_GRID 1071
#define IDS_TRIMMING_GRID_DATA 1073
#define IDS_TIN_MERGE_FAILED 198
#define IDS_TINS_MERGED 200

// Commands.
#define ID_GRID_SAME_AS_CURRENT 33167
#define ID_GRID_SAME_AS_CURRENT_UPDATE 33168
#define ID_GRID_TRIM_OUTSIDE_POLYLINE 33172
#define ID_GRID_TRIM_OUTSIDE_POLYGON 33173
#define ID_TIN_MERGE_VISIBLE 33202
#define ID_BACKGROUND_COLOR 33217
#define ID_RENDER_MODE_FIRST 33225
#define ID_RENDER_MODE_LAST 33234
#define ID_CONFIGURE_RENDER_MODES 33236
#define ID_RENDER_CACHE_UPDATED 33237
#define ID_ASBUILT_LAYER_FIRST 33238
#define ID_ASBUILT_LAYER_LAST 33247
#define ID_RENDER_CONFIGURATION_CHANGED 33768

// The plan view's commands on the project menus (the handlers are the plan view's tool, selection,
// editing, draping and pivot-line families; these names serve the menus).
#define ID_MENU_ZOOM_IN 32777
#define ID_MENU_ZOOM_OUT 32778
#define ID_MENU_DELETE_POLYLINES 32833
#define ID_MENU_NEW_POLYLINE 32834
#define ID_MENU_SELECT_ALL 32865
#define ID_MENU_DELETE_POINTS 32914
#define ID_MENU_TIN_CLIPPED 32917
#define ID_MENU_DRAPE_POLYLINES 32921
#define ID_MENU_PLANE_BOUNDARY_POLYGON 32937
#define ID_MENU_PLANE_BOUNDARY_POLYLINE 32938
#define ID_MENU_PLANE_BOUNDARY_REMOVE 32939
#define ID_MENU_SCALE_BAR 32940
#define ID_MENU_SELECT_PIVOT_LINE 32979
#define ID_MENU_TIN_VIEW_PROFILE 32980
#define ID_MENU_MEASURE 32986
#define ID_MENU_GRID_FROM_RECTANGLE 33060
#define ID_MENU_GRID_FROM_ROTATED 33087
#define ID_MENU_ALIGNMENT_VIEW_PROFILE 33089
#define ID_MENU_SURFACE_TOOLTIPS 33148
