// Ids of the surface list dialogs (TIN surfaces, alignments) and of the dialog that chooses the
// elements and extent of an alignment copy. The grid and plane dialogs share the tick bitmap, the
// column header texts and the deletion question.
#pragma once

// Menu commands that open the lists.
#define ID_ALIGNMENT_ALIGNMENTS 32910
#define ID_TIN_SURFACES 32911

// The tick of the current surface: two 16 x 16 images side by side, the first empty.
#define IDB_SURFACE_TICKS 32

// Shared texts (defined elsewhere with the same text).
#define IDS_SL_NULL_VALUE 385
#define IDS_SL_TN3_FILTER 1671
#define IDS_SL_RD3_FILTER 1675

// Undo and redo texts of the list edits (the grid list shares the surfaces pair).
#define IDS_SL_UNDO_EDIT_ALIGNMENTS 793
#define IDS_SL_REDO_EDIT_ALIGNMENTS 794
#define IDS_SL_UNDO_EDIT_SURFACES 801
#define IDS_SL_REDO_EDIT_TIN_SURFACES 802

// Column headers, choices and the deletion question.
#define IDS_SL_NAME 33600
#define IDS_SL_DESCRIPTION 33601
#define IDS_SL_CREATED 33602
#define IDS_SL_LAYER 33603
#define IDS_SL_VISIBLE 33604
#define IDS_SL_START_STATION 33605
#define IDS_SL_END_STATION 33606
#define IDS_SL_VERTICES 33607
#define IDS_SL_TOTAL_AREA 33608
#define IDS_SL_NO_LAYER 33609
#define IDS_SL_YES 33610
#define IDS_SL_NO 33611
#define IDS_SL_AS_PER_LAYER 33612
#define IDS_SL_CONFIRM_DELETE 33613
// The refusal of a copy range whose end station comes before its start.
#define IDS_SL_END_BEFORE_START 33614

// The list dialogs.
#define IDD_ALIGNMENTS 46
#define IDD_TINS 1763
#define IDC_SL_LIST 284
#define IDC_SL_NEW 279
#define IDC_SL_COPY 263
#define IDC_SL_DELETE 166
#define IDC_SL_SET_CURRENT 650
#define IDC_SL_EXPORT 647
#define IDC_SL_TRIANGLES 173
#define IDC_SL_BOUNDARY 174
#define IDC_SL_CONTOURS 179

// The elements and extent of an alignment copy.
#define IDD_COPY_ROAD_ELEMENTS 1765
#define IDC_CR_HORIZONTAL 771
#define IDC_CR_VERTICAL 772
#define IDC_CR_TEMPLATES_LEFT 773
#define IDC_CR_TEMPLATES_RIGHT 774
#define IDC_CR_ENTIRE 160
#define IDC_CR_RANGE 165
#define IDC_CR_START_LABEL 709
#define IDC_CR_START 138
#define IDC_CR_END_LABEL 113
#define IDC_CR_END 155
