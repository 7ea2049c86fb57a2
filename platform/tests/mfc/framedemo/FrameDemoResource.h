// Resource ids of the frame demonstration program.
#pragma once

#define IDR_MAINFRAME 128
#define IDR_SITETYPE 129
#define IDR_NOTESTYPE 130
#define IDD_DEMO 200
#define IDC_NAME 201
#define IDC_APPLY 202
#define ID_DEMO_RECORD 32771
#define ID_DEMO_DIALOG 32772
#define ID_DEMO_PROGRESS 32773
#define IDD_PANE 210
#define IDC_PING 211
#define IDC_PANE_TEXT 212
