// Named ids of the vertical-elements table window: its element type names, messages, undo texts,
// commands and menu.
#pragma once

// The window's menu: the template's resource id (the tool bar of the same number is a resource
// of another type).
#define IDR_DOC_PROFILE_TABLE 19

#define IDS_PT_VERTICAL_POINT 618
#define IDS_PT_SYM_PARABOLA 619
#define IDS_PT_CIRCULAR_CURVE 500
#define IDS_PT_APPLY_TO_FURTHER 355
#define IDS_PT_CHANGE_REJECTED 1027
#define IDS_PT_UNDO_DELETE 949
#define IDS_PT_REDO_DELETE 950
#define IDS_PT_UNDO_INSERT 951
#define IDS_PT_REDO_INSERT 952
#define IDS_PT_UNDO_ADD 953
#define IDS_PT_REDO_ADD 954
#define IDS_PT_UNDO_EDIT 955
#define IDS_PT_REDO_EDIT 956

// Commands of the table pane.
#define ID_PT_INSERT_ELEMENT 33027
#define ID_PT_DELETE_RECORD 33028
#define ID_PT_ADD_ELEMENT 33032
#define ID_PT_SAVE_TEXT 32951
// Printing and previewing either pane.
#define ID_PT_PRINT_TABLE 32972
#define ID_PT_PREVIEW_TABLE 32973
#define ID_PT_PRINT_PROFILE 32974
#define ID_PT_PREVIEW_PROFILE 32975
