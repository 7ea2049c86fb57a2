// String ids of the project plan view's tools, keys, status panes and tool commands.
#pragma once

#define IDS_PANE_OFFSET_FORMAT 232
#define IDS_PANE_STATION_FORMAT 662
#define IDS_UNDO_DELETE_ENTITIES 765
#define IDS_REDO_DELETE_ENTITIES 766
#define IDS_SELECT_POLYLINE 967
#define IDS_PRESS_ENTER_TO_ACCEPT 968
#define IDS_PRESS_ESC_REMOVE_PROFILE 975
#define IDS_PAN_CURSOR 1279
