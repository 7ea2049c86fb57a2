// Dialog template and control ids of the shortcut configuration dialog.
#pragma once

#define IDD_SHORTCUTS 10018
#define IDC_SHORTCUTS_TOGGLE 10048
#define IDC_SHORTCUTS_OK 10050
#define IDC_SHORTCUTS_TITLE 10053
#define IDC_SHORTCUTS_LIST 10202
