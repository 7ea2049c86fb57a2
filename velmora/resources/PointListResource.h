// Ids of the point list window: its pictures, its own commands and the printed title's text.
// The shared texts come from their first users: "Attribute" (12, PointDialogsResource.h),
// "Invalid entry" (963, CustomProjectionResource.h), the edit, copy, paste and selection texts
// (895, 896, 724, 730, 687, PlanViewEditResource.h), the delete texts (765, 766,
// PlanViewToolsResource.h) and the add-points texts (753, 754, ProjectLinkResource.h).
#pragma once

// Pictures: the check boxes of the selection column, its row images, the header's sort arrows.
#define IDB_PL_CHECK_IMAGES              31
// The rows' small images are the program's one bitmap 32 (an empty box and a tick), which the
// surface lists show as well (SurfaceLists.rc2).
#define IDB_PL_ROW_IMAGES                32
#define IDB_PL_SORT_ASCENDING            40
#define IDB_PL_SORT_DESCENDING           41

// Commands (select all and delete points share the plan's ids).
#define ID_PL_SELECT_ALL                 32865
#define ID_PL_DELETE_POINTS              32914
#define ID_PL_CLEAR_SELECTION            32920

// Texts.
#define IDS_PL_REF_ALIGNMENT             1225
