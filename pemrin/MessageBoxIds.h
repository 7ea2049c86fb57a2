// Template, control and bitmap ids of the message box (Pemrin's resource script includes this).
#pragma once

#define IDD_MESSAGE_BOX 10008
// Placeholders of the OK or Yes, the No and the Cancel buttons.
#define IDC_MESSAGE_YESOK 10054
#define IDC_MESSAGE_NO 10049
#define IDC_MESSAGE_CANCEL 10041
#define IDC_MESSAGE_TEXT 10073
#define IDC_MESSAGE_ICON 10065

#define IDB_ICON_EXCLAMATION 10000
#define IDB_ICON_INFORMATION 10001
#define IDB_ICON_QUESTION 10002
#define IDB_ICON_STOP 10003
