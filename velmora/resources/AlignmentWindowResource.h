// Ids of the alignment table window (the element table above, the alignment drawing below): its
// menu, which shares its number with the window's tool bar, the window's commands and the
// alignment drawing's registry value name.
// The shared ids come from their first users: the zoom, pan, select and extents commands
// (VelmoraResource.h, PlanViewLifecycleResource.h), "Scale Bar" (32940) and "Background
// color..." (33217, PlanViewLifecycleResource.h), the settings key's two halves (463, 465,
// VelmoraResource.h) and "Road name" (879, ProfileViewResource.h).
#pragma once

// Commands of the window's menu.
#define ID_ALIGNWIN_SAVE_TEXT            32949
#define ID_ALIGNWIN_SCALE_BAR            32950
#define ID_ALIGNWIN_PRINT_TABLE          32968
#define ID_ALIGNWIN_PREVIEW_TABLE        32969
#define ID_ALIGNWIN_PRINT_GRAPH          32970
#define ID_ALIGNWIN_PREVIEW_GRAPH        32971
#define ID_ALIGNWIN_ELEMENT_INSERT       33029
#define ID_ALIGNWIN_ELEMENT_DELETE       33030
#define ID_ALIGNWIN_ELEMENT_ADD          33031

// Texts.
#define IDS_ALIGNVIEW_SCALE_BAR_VALUE    1178
