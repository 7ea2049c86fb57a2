// String ids of the project plan view's editing commands and context menu.
#pragma once

// Context-menu item texts.
#define IDS_PV_MENU_EDIT_POINT               635
#define IDS_PV_MENU_ADD_POINT                653
#define IDS_PV_MENU_HIDE_SELECTED_LAYERS     767
#define IDS_PV_MENU_ISOLATE_SELECTED_LAYERS  806
#define IDS_PV_MENU_CHANGE_LAYER             875
#define IDS_PV_MENU_CHANGE_LAYER_COLOR       773
#define IDS_PV_MENU_CHANGE_ENTITY_COLOR      588
#define IDS_PV_MENU_REVERT_LAYER_COLOR       633
#define IDS_PV_MENU_SELECT_ALL_ON_LAYER      786
#define IDS_PV_MENU_POINT_LABELS             772
#define IDS_PV_MENU_NEW_POLYLINE             837
#define IDS_PV_MENU_OFFSET_POLYLINE          361
#define IDS_PV_MENU_EXPLODE_POLYLINE         340
#define IDS_PV_MENU_CLOSE_POLYLINE           1128
#define IDS_PV_MENU_UNCLOSE_POLYLINE         1130
// 1479 ("Create region from polygon...") is not here: the program already gives 1479 another text,
// and the item it names is not offered.
#define IDS_PV_MENU_JOIN_POLYLINES           346
#define IDS_PV_MENU_DELETE_TRIANGLES         828
#define IDS_PV_MENU_SELECT_TRIANGLES_REGION  212
#define IDS_PV_MENU_ACTIVE_TIN               216
#define IDS_PV_MENU_ACTIVE_ALIGNMENT         1131
#define IDS_PV_MENU_ACTIVE_PLANE             218
#define IDS_PV_MENU_ACTIVE_GRID              214
#define IDS_PV_MENU_START_SIMULATION         928
#define IDS_PV_MENU_PROPERTIES               784

// Undo and redo menu texts of the context menu's items.
#define IDS_PV_UNDO_EDIT_POINT               895
#define IDS_PV_REDO_EDIT_POINT               896
#define IDS_PV_UNDO_HIDE_LAYERS              768
#define IDS_PV_REDO_HIDE_LAYERS              769
#define IDS_PV_UNDO_CHANGE_COLOR             774
#define IDS_PV_REDO_CHANGE_COLOR             775
#define IDS_PV_UNDO_ISOLATE_LAYERS           807
#define IDS_PV_REDO_ISOLATE_LAYERS           808
#define IDS_PV_UNDO_CREATE_REGION            470
#define IDS_PV_REDO_CREATE_REGION            454

// Messages and progress texts of the context menu's items.
#define IDS_PV_UPDATING_COLORS               923
#define IDS_PV_REVERT_TO_LAYER_COLOR_ASK     906
#define IDS_PV_POLYLINES_NOT_SAME_LAYER      341
#define IDS_PV_POLYLINES_NOT_CONTIGUOUS      342
#define IDS_PV_NEW_REGION_NAME               33004

// The editing commands.
#define IDS_PV_CONFIRM_DELETE_CONTROL_POINTS 966
#define IDS_PV_COPYING_TO_CLIPBOARD          724
#define IDS_PV_ADDING_POINTS                 730
#define IDS_PV_UNDO_ADD_POINTS_LINEWORK      731
#define IDS_PV_REDO_ADD_POINTS_LINEWORK      732
#define IDS_PV_ADDING_LINEWORK               733
#define IDS_PV_ADDING_LABELS                 957
#define IDS_PV_BUILDING_SELECTION            687
#define IDS_PV_GENERATING_TIN_SURFACE        830
#define IDS_PV_UNDO_PLANE_BOUNDARY           867
#define IDS_PV_REDO_PLANE_BOUNDARY           868
#define IDS_PV_PRINTER_SETUP_PROBLEM         265

// The undo texts of deleting entities (765, 766) are the tools' string table's.
#include "PlanViewToolsResource.h"
