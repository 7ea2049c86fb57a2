// Named string ids of the road profile window.
#pragma once

#define IDS_PROFILE_ELEV_LABEL 398
#define IDS_PROFILE_Z_LABEL 826
#define IDS_PROFILE_ROAD_NAME 879
