// Ids of the alignment table: its commands, the undo texts of its edits, its column headings and
// element names, and the texts of its export and printout. Shared texts come from their first
// users: "Invalid entry" (963, CustomProjectionResource.h), "Runtime" and "File name"
// (CoordCalculatorResource.h), "Road name" (ProfileViewResource.h) and the printer set-up
// problem (265, PlanViewEditResource.h).
#pragma once

// Commands of the table (the window's menu reaches them too).
#define ID_AT_SAVE_AS_TEXT               32949
#define ID_AT_INSERT_ELEMENT             33029
#define ID_AT_DELETE_ELEMENT             33030
#define ID_AT_ADD_ELEMENT                33031

// Undo and redo texts of the element operations.
#define IDS_AT_UNDO_DELETE_ELEMENT       941
#define IDS_AT_UNDO_ADD_ELEMENT          942
#define IDS_AT_UNDO_INSERT_ELEMENT       943
#define IDS_AT_REDO_DELETE_ELEMENT       944
#define IDS_AT_REDO_INSERT_ELEMENT       945
#define IDS_AT_REDO_ADD_ELEMENT          946
#define IDS_AT_UNDO_EDIT_ELEMENT         947
#define IDS_AT_REDO_EDIT_ELEMENT         948
// "Force all subsequent elements to be tangential ?"
#define IDS_AT_FORCE_TANGENTIAL          964

// Column headings.
#define IDS_AT_START_STATION             9400
#define IDS_AT_ELEMENT                   9401
#define IDS_AT_CURVE_DIR                 9402
#define IDS_AT_LENGTH                    9403
#define IDS_AT_RADIUS_IN                 9404
#define IDS_AT_RADIUS_OUT                9405
#define IDS_AT_START_N                   9406
#define IDS_AT_START_E                   9407
#define IDS_AT_START_X                   9408
#define IDS_AT_START_Y                   9409
#define IDS_AT_START_AZI                 9410
#define IDS_AT_END_STATION               9411
// Element types and directions.
#define IDS_AT_STRAIGHT                  9412
#define IDS_AT_CURVE                     9413
#define IDS_AT_ENTRY_SPIRAL              9414
#define IDS_AT_EXIT_SPIRAL               9415
#define IDS_AT_COMPOUND_SPIRAL           9416
#define IDS_AT_RIGHT                     9417
#define IDS_AT_LEFT                      9418
// The export's file filter and what it says when the file cannot be written.
#define IDS_AT_TABLE_FILTER              9419
#define IDS_AT_EXPORT_FAILED             9420
