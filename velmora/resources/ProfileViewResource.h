// Named string ids of the road profile window.
#pragma once

#define IDS_PROFILE_ELEV_LABEL 398
#define IDS_PROFILE_Z_LABEL 826
#define IDS_PROFILE_ROAD_NAME 879

// The road profile window's menu: the template's resource id (the tool bar of the same number
// is a resource of another type).
#define IDR_DOC_ROAD_PROFILE 8
