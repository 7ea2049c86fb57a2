// Resource ids of the chat pane, the remote view, the in-box and the site login.
#pragma once

// The site login.
#define IDD_TARVELLO_SITE_LOGIN 136
#define IDC_SITE_LOGIN_NAME 682
#define IDC_SITE_LOGIN_PASSWORD 684

// The in-box.
#define IDD_TARVELLO_INBOX 123
#define IDC_INBOX_LIST 66
#define IDC_INBOX_PREVIEW 34
#define IDC_INBOX_PROGRESS 638
#define IDC_INBOX_OPEN 73
#define IDC_INBOX_SAVE_AS 78
#define IDC_INBOX_DELETE 166
#define IDC_INBOX_IMPORT_ALL 169
#define IDC_INBOX_POINTS_ONLY 174
#define IDC_INBOX_LINES_ONLY 177
#define IDC_INBOX_SURFACE_ONLY 180
#define IDC_INBOX_CONTROL_ONLY 182
#define IDS_UNDO_IMPORT_INBOX 1630
#define IDS_REDO_IMPORT_INBOX 1631
