// Template, control and bitmap ids of the suite's file dialog (Pemrin's resource script includes
// this).
#pragma once

#define IDD_QELV_FILE_DIALOG 10013
#define IDC_FILEDLG_OK 10050
#define IDC_FILEDLG_CANCEL 10040
#define IDC_FILEDLG_NAME_LABEL 10143
#define IDC_FILEDLG_NAME 10144
#define IDC_FILEDLG_FILTER_LABEL 10142
#define IDC_FILEDLG_FILTER 10000
#define IDC_FILEDLG_PATH 10192
#define IDC_FILEDLG_UP 10145
#define IDC_FILEDLG_LIST 10146

// The list's folder and file icons (24 pixels wide, 48 on scaled displays) and the up button.
#define IDB_FILEDLG_ICONS 10006
#define IDB_FILEDLG_ICONS_LARGE 10292
#define IDB_FILEDLG_UP 10007
#define IDB_FILEDLG_UP_PRESSED 10008
