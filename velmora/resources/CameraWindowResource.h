// The camera window: its template, its controls and its messages. The camera menu's commands
// start at 727 (one per listed camera), so the commands from 727 on are kept free here.
#pragma once

#define IDD_CAMERA_VIEW 129
#define IDC_CAMERA_VIDEO 659
#define IDS_CAMERA_WINDOW_FAILED 179
#define IDS_CAMERA_CONNECT_FAILED 350
