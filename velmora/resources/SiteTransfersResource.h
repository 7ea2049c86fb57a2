// Resource ids of sending to machines: the file transfer and messaging pages, the machine
// selection page and the client sheet. "Unknown" (1138), "Activity: " (1111), "Operator: " (1113)
// and "Surface:" (254) are the program's texts of those ids, defined with their first users.
#pragma once

// Page templates.
#define IDD_TARVELLO_MESSAGING 114
#define IDD_TARVELLO_FILE_TRANSFER 115
#define IDD_TARVELLO_DATA_EXPORT 132
#define IDD_TARVELLO_CLIENT_SELECTION 133

// File transfer page.
#define IDC_XFER_COMPLETE_PROJECT 632
#define IDC_XFER_SELECTED_DATA 620
#define IDC_XFER_SELECT_DATA 657
#define IDC_XFER_SUMMARY 658
#define IDC_XFER_OTHER_FILE 608
#define IDC_XFER_FILE_COMBO 419
#define IDC_XFER_BROWSE 612
#define IDC_XFER_SET_ACTIVE 621
#define IDC_XFER_OVERWRITE_PROJECT 625
#define IDC_XFER_OVERWRITE_SURFACES 631
#define IDC_XFER_REMOVE_POINTS 623
#define IDC_XFER_REMOVE_LINEWORK 628
#define IDC_XFER_STATUS 334
#define IDC_XFER_PROGRESS 611

// Shared by the file transfer and messaging pages.
#define IDC_SITE_MESSAGE 268
#define IDC_SITE_SEND 325

// Messaging page.
#define IDC_MESSAGING_HISTORY_PLACE 324
#define IDC_MESSAGING_HISTORY 574

// Machine selection page.
#define IDC_SELECT_LIST 558
#define IDC_SELECT_FILTER_GROUP 150
#define IDC_SELECT_ACTIVE_SINCE 674
#define IDC_SELECT_CONNECTED 675
#define IDC_SELECT_ALL 673
#define IDC_SELECT_DATE 676

// Texts.
#define IDS_XFER_COMPLETED 152
#define IDS_XFER_TRANSFERRING 154
#define IDS_XFER_FAILED 155
#define IDS_XFER_SEND 202
#define IDS_XFER_OPEN_FILTER 417
#define IDS_XFER_CANCELLED 450
#define IDS_XFER_CANCEL 1132
#define IDS_SELECT_LAST_ON 359
#define IDS_SELECT_TYPE 360
#define IDS_SELECT_NAME 654
#define IDS_CHAT_FONT_FACE 2061
