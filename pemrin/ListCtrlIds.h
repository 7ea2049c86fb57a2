// Resource, command and message ids of the control set's report list (Pemrin's resource script
// includes this).
#pragma once

// Bitmaps: the header's sort arrows (9 x 5, olive 0x008080 see-through) and the combo cells'
// arrow (white background, drawn with AND).
#define IDB_V21LIST_SORT_DOWN 10004
#define IDB_V21LIST_SORT_UP 10005
#define IDB_V21LIST_COMBO_ARROW 10204

// Strings.
#define IDS_V21LIST_NO_MEMORY 10090
#define IDS_V21LIST_SELECTALL 10207
#define IDS_V21LIST_DESELECTALL 10208
#define IDS_V21LIST_CTRLSELECT 10209
#define IDS_V21LIST_SHFTSELECT 10210

// Commands of the context menu.
#define ID_V21LIST_SELECTALL 33770
#define ID_V21LIST_DESELECTALL 33771
#define ID_V21LIST_CTRLSELECT 33772
#define ID_V21LIST_SHFTSELECT 33773

// Messages to the list's parent.
#define V21LM_SELECTRANGE 0x8003
#define V21LM_SHIFTSELECT 0x8004
#define V21LM_CELLCLICKED 0x8005
#define V21LM_GETCOMBOLIST 0x83FC
#define V21LM_ENDEDIT 0x83FD
