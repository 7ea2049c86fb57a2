// Named ids of the project profile window: its tool bar, its commands, its status panes and the
// texts of its tooltip and read-outs.
#pragma once

// The profile window's frame resource: its tool bar and the tool bar's strip.
#define IDR_PROJECT_PROFILE 22

// Commands of the profile window.
#define ID_PROFILE_EXAGGERATE 32942
#define ID_PROFILE_DECREASE 32943
#define ID_PROFILE_SNAP_TO_ROAD 33073
#define ID_PROFILE_STEP_BACKWARD 33075
#define ID_PROFILE_STEP_FORWARD 33077
#define ID_PROFILE_PLAY 33079
#define ID_PROFILE_PAUSE 33081
#define ID_PROFILE_STOP 33083
#define ID_PROFILE_EXIT 33102

// The status pane of the elevation and exaggeration (the station, X and Y panes are
// ID_INDICATOR_VIEW_1 to 3).
#define ID_INDICATOR_PROFILE_Z 977

// Texts.
#define IDS_PROFILE_SURFACE_LABEL 455
#define IDS_PROFILE_EXAGGERATION 978
#define IDS_PROFILE_GRADE 980
#define IDS_PROFILE_POINT 981
#define IDS_PROFILE_POINT_TIP 1728
#define IDS_PROFILE_SURFACE_TIP 1729
