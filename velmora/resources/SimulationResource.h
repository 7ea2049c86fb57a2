// Ids of the 3D simulation view: its frame's menu and tool bar (27), its commands and the texts
// of its context menu and file dialog. The camera commands and the "View 3D simulation" commands
// are the program's (VelmoraResource.h); Zoom In and Zoom Out are the views' shared zoom
// commands (PlanViewLifecycleResource.h); the file filter's form is the text transfers' (335).
#pragma once

// Context-menu commands of the view (acted on before the command routing).
#define ID_SIM_MOVE_MACHINE_HERE         32770
#define ID_SIM_FOCUS_CAMERA_HERE         32771

// The view's display commands.
#define ID_SIM_VIEW_SKY                  33183
#define ID_SIM_VIEW_WIREFRAME            33182
#define ID_SIM_VIEW_CONTOURS             32987
#define ID_SIM_VIEW_TEXTURED             33181

// Terrain themes 0 to 8 (not a contiguous range: each id stands alone).
#define ID_SIM_THEME_GRASS               32988
#define ID_SIM_THEME_GRAVEL              32991
#define ID_SIM_THEME_SAND                32990
#define ID_SIM_THEME_BITUMEN             33001
#define ID_SIM_THEME_ROCK1               33004
#define ID_SIM_THEME_ROCK2               33009
#define ID_SIM_THEME_DIRT1               33011
#define ID_SIM_THEME_DIRT2               33013
#define ID_SIM_THEME_SNOW                33196

// The nine machine kinds of the local machine.
#define ID_SIM_MACHINE_BULLDOZER         32999
#define ID_SIM_MACHINE_MOTOR_GRADER      32998
#define ID_SIM_MACHINE_EXCAVATOR         33000
#define ID_SIM_MACHINE_LIGHT_TRUCK       33191
#define ID_SIM_MACHINE_WHEEL_LOADER      33192
#define ID_SIM_MACHINE_RANGE_POLE        33193
#define ID_SIM_MACHINE_SNOW_GROOMER      33195
#define ID_SIM_MACHINE_ASPHALT_PAVER     33204
#define ID_SIM_MACHINE_COMPACTOR         33206

// Motion: playback of a machine log and the site machines.
#define ID_SIM_PLAYBACK                  33003
#define ID_SIM_STOP_PLAYBACK             33002
#define ID_SIM_MONITOR_SITE              33005
#define ID_SIM_STOP_MONITORING           33006

// Texts of the context menu.
#define IDS_SIM_FIXED_CAMERA             101
#define IDS_SIM_FOCUS_CAMERA             102
#define IDS_SIM_FREE_CAMERA              156
#define IDS_SIM_FOCUS_CAMERA_HERE        157
#define IDS_SIM_CONTOURS                 158
#define IDS_SIM_WIREFRAME                159
#define IDS_SIM_TEXTURED                 160
#define IDS_SIM_THEME                    161
#define IDS_SIM_GRASS                    162
#define IDS_SIM_SAND                     163
#define IDS_SIM_GRAVEL                   164
#define IDS_SIM_BITUMEN                  165
#define IDS_SIM_DIRT1                    166
#define IDS_SIM_DIRT2                    167
#define IDS_SIM_ROCK1                    168
#define IDS_SIM_ROCK2                    169
#define IDS_SIM_VIEW_SKY                 171
#define IDS_SIM_TERRAIN_HEADER           172
#define IDS_SIM_SKY_HEADER               173
#define IDS_SIM_OBJECT_HEADER            174
#define IDS_SIM_SNOW                     253
#define IDS_SIM_MOVE_MACHINE_HERE        1021
// "Machine logs", the file dialog's filter name.
#define IDS_SIM_MACHINE_LOGS             1022
// The texts the 3D simulation template gives the site-mode items it appends to "Motion".
#define IDS_SIM_MONITOR_SITE             203
#define IDS_SIM_STOP_MONITORING          204
