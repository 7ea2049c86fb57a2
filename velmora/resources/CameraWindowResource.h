// The camera window: its template, its controls and its messages; the camera menu's commands,
// one per listed camera from 727 on: no other command may take a number of that range.
#pragma once

#define IDD_CAMERA_VIEW 129
#define IDC_CAMERA_VIDEO 659
#define IDS_CAMERA_WINDOW_FAILED 179
#define IDS_CAMERA_CONNECT_FAILED 350
#define IDS_CAMERA_NONE_AVAILABLE 448
#define ID_CAMERA_COMMAND_FIRST 727
#define ID_CAMERA_COMMAND_LAST 826
// The PTZ panel beside the video.
#define IDD_CAMERA_PTZ 134
#define IDC_CAMERA_PTZ_LEFT 677
#define IDC_CAMERA_PTZ_RIGHT 678
#define IDC_CAMERA_PTZ_UP 679
#define IDC_CAMERA_PTZ_DOWN 680
#define IDC_CAMERA_PTZ_IN 681
#define IDC_CAMERA_PTZ_OUT 434
// The page selector and its Stream page: recordings and snapshots of the video.
#define IDC_CAMERA_PAGES 26
#define IDD_CAMERA_STREAM 127
#define IDC_CAMERA_RECORD_START 662
#define IDC_CAMERA_RECORD_STOP 421
#define IDC_CAMERA_SAVE_IMAGE 425
#define IDS_CAMERA_STREAM_PAGE 438
// The Control Panel page: automatic focus and iris, backlight compensation.
#define IDD_CAMERA_CONTROL_PANEL 125
#define IDC_CAMERA_FOCUS_ON 41
#define IDC_CAMERA_FOCUS_OFF 44
#define IDC_CAMERA_IRIS_ON 50
#define IDC_CAMERA_IRIS_OFF 53
#define IDC_CAMERA_BACKLIGHT_ON 57
#define IDC_CAMERA_BACKLIGHT_OFF 59
#define IDS_CAMERA_CONTROL_PANEL_PAGE 425
// The capture files' messages and time stamp.
#define IDS_CAMERA_NO_TARGET_FOLDER 441
#define IDS_CAMERA_NO_TARGET_FILE 443
#define IDS_CAMERA_CAPTURE_STAMP 444
// The Presets page and its preset dialog.
#define IDD_CAMERA_PRESETS 124
#define IDD_CAMERA_PRESET_NAME 126
#define IDC_CAMERA_PRESET_LIST 420
#define IDC_CAMERA_PRESET_ADD 437
#define IDC_CAMERA_PRESET_MODIFY 424
#define IDC_CAMERA_PRESET_DELETE 429
#define IDC_CAMERA_PRESET_HOME 433
#define IDC_CAMERA_PRESET_NAME 660
#define IDC_CAMERA_PRESET_SET_HOME 661
#define IDS_CAMERA_PRESETS_PAGE 424
#define IDS_CAMERA_ADD_PRESET 431
#define IDS_CAMERA_MODIFY_PRESET 432
#define IDS_CAMERA_PRESET_OVERWRITE 433
#define IDS_CAMERA_PRESET_DELETE 434
#define IDS_CAMERA_HOME_SUFFIX 435
#define IDS_CAMERA_PRESET_LENGTH 436
#define IDS_CAMERA_PRESET_CHARACTERS 437
