// Ids of the regions dialog: the list of the project's regions edited in place, its buttons, and
// the plan view's item that makes a region from a closed polyline.
#pragma once

#define IDD_REGIONS 1758
#define IDC_REGIONS_LIST 759
#define IDC_REGIONS_NEW 279
#define IDC_REGIONS_COPY 263
#define IDC_REGIONS_DELETE 166
#define IDC_REGIONS_ALL_VISIBLE 190
#define IDC_REGIONS_ALL_HIDDEN 194

// The plan view's "Create region from polygon..." item (its usual number names another text in
// this program).
#define IDS_PV_MENU_CREATE_REGION 33005
