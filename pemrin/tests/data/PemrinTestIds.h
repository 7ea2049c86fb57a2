// Ids of the test dialogs of the control-set tests.
#define IDD_SAMPLE 3000
#define IDD_OTHER 3001
#define IDD_NOFONT 3002
#define IDB_KEYED 3100
#define IDC_NAME 1001
#define IDC_TITLE 1100
#define IDC_START 1200
#define IDC_ACTION 1300
#define IDC_WIDE 1400
// The edit test dialog and its edits, one per kind.
#define IDD_EDITS 3003
#define IDC_HDIST 2001
#define IDC_VDIST 2002
#define IDC_LENGTH 2003
#define IDC_LENGTHMM 2004
#define IDC_STATION 2005
#define IDC_AREA 2006
#define IDC_VOLUME 2007
#define IDC_REAL 2008
#define IDC_PERCENT 2009
#define IDC_INTEGER 2010
#define IDC_READONLY 2011
#define IDC_PLAIN 2012
#define IDC_BEARING 2013
#define IDC_HANGLE 2014
#define IDC_VANGLE 2015
#define IDC_COARSE 2016
#define IDC_SIGNED 2017
#define IDC_LATITUDE 2018
#define IDC_LONGITUDE 2019
#define IDC_GRADE 2020
#define IDC_PGRADE 2021
#define IDC_NAMEEDIT 2022
#define IDC_DESCRIPTION 2023
#define IDC_OTHER 2024
// The dialog of the combo boxes, check box, radio buttons and progress bar.
#define IDD_CONTROLS 3004
#define IDC_COMBO 2101
#define IDC_COMBO_OWNER 2102
#define IDC_CHECK 2103
#define IDC_RADIO1 2104
#define IDC_RADIO2 2105
#define IDC_PROGRESS 2106
#define IDC_WAIT_PLACE 2107
#define IDC_COMBO_EX 2108
#define IDC_UNITS_BEARING 2109
#define IDC_UNITS_AREA 2110
#define IDC_UNITS_ANGLE 2111
#define IDC_UNITS_PRECISION 2112
#define IDC_UNITS_HDIST 2113
#define IDC_COMBO_EDIT 2114
// A 32-pixel-high picture for owner-drawn combo items.
#define IDB_TALL 3101
// A page for the wizard tests.
#define IDD_PAGE 3005
// The tabbed-dialog host and its pages.
#define IDD_TABHOST 3020
#define IDD_TABPAGE_WIDE 3021
#define IDD_TABPAGE_TALL 3022
#define IDC_TABS 2320
#define IDC_PAGE_HEX 2321
#define IDC_PAGE_COUNT 2322
#define IDC_PAGE_EXTRA 2323
// The report list of the control set, with rows the owner supplies.
#define IDD_LIST 3006
#define IDC_LIST 2201

// The report viewer's template as an application gives it.
#define IDD_REPORT_VIEWER 10011
#define IDC_REPORT_EDIT 10056
#define IDC_REPORT_SAVE 10050
#define IDC_REPORT_CLOSE 10040

// The indicator buttons' dialog.
#define IDD_INDICATORS 3030
#define IDC_TALL_INDICATOR 2400
#define IDC_LONG_INDICATOR 2401
