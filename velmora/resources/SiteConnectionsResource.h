// Ids of the site connections list and pane, the file-attachment menu and their texts.
#pragma once

// Menus: the list's context menu and the attachment menu (also shown by the chat pane).
#define IDR_CONNECTION_DETAILS_MENU 24
#define IDR_SELECT_ATTACHMENT_MENU 26

// Commands of the context menu and the attachment menu.
#define ID_CONNECTION_SHOW_DETAILS 33117
#define ID_CONNECTION_REMOTE 33118
#define ID_ATTACH_SELECT_FILE 33119
#define ID_ATTACH_RECENT_FILE1 33120
#define ID_ATTACH_RECENT_FILE5 33124
#define ID_CONNECTION_CENTER_PLAN 33147
#define ID_CONNECTION_MESSAGING 33155
#define ID_CONNECTION_CANCEL_TRANSFER 33205
#define ID_CONNECTION_MONITOR_3D 32772

// The pane's and the list's control ids.
#define IDC_CONNECTIONS_LIST 578

// Texts: the column captions (2400 + column), the captions of the other coordinate modes, the
// position-quality and transfer texts, the pane captions and the send question.
#define IDS_CONNECTIONS_COLUMN_FIRST 2400
#define IDS_CONNECTIONS_COLUMN_LAST 2422
#define IDS_CONNECTIONS_X 2423
#define IDS_CONNECTIONS_Y 2424
#define IDS_CONNECTIONS_Z 2425
#define IDS_QUALITY_RTK_PZGPS 2426
#define IDS_QUALITY_RTK_FIXED 2427
#define IDS_QUALITY_RTK_FLOAT 2428
#define IDS_QUALITY_DGPS 2429
#define IDS_QUALITY_AUTONOMOUS 2430
#define IDS_QUALITY_NO_POSITION 2431
#define IDS_QUALITY_TRACKING 2432
#define IDS_TRANSFER_COMPLETED 2433
#define IDS_TRANSFER_CANCELLED 2434
#define IDS_TRANSFER_PERCENT 2435
#define IDS_CONNECTIONS_PANE_CAPTION 2436
#define IDS_CONNECTIONS_PANE_SERVER 2437
#define IDS_CONNECTIONS_PANE_NO_CONNECTION 2438
#define IDS_SEND_FILE_QUESTION 2439
#define IDS_SEND_FILE_DESCRIPTION 2440
#define IDS_CONNECTION_SHOW_DETAILS 2441
#define IDS_CONNECTION_MONITOR_3D 2442
#define IDS_ATTACHMENT_FILTER 2443
#define IDS_CLIENT_WEB_PAGE 2444
