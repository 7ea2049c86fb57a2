// Dialog templates and control ids of the colour dialogs.
#pragma once

// VU21ColorDlg: the 256-colour palette picker.
#define IDD_V21_COLOR_DLG 10017
// CLargeColorDialog: the 48 large colour cells.
#define IDD_LARGE_COLOR_DLG 10003

#define IDC_COLOR_CANCEL 10040
#define IDC_COLOR_OK 10050
#define IDC_COLOR_SPECIAL 10051 // complementary or transparent
#define IDC_COLOR_TITLE 10053
#define IDC_COLOR_BYLAYER 10200
#define IDC_COLOR_COMPLEMENTARY 10201
// Palette cells: 10202 + palette index.
#define IDC_COLOR_CELL_FIRST 10202
#define IDC_COLOR_PALETTE_VIEW 10459
