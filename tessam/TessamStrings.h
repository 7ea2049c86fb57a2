// The library's own string-table texts.
#pragma once

#include "platform/base/String.h"

enum TessamStringId : UINT {
  IDS_TESSAM_CENTERLINE = 20441,
  IDS_TESSAM_RIGHT = 20466,
  IDS_TESSAM_LEFT = 20467,
};

// The text of one of the library's strings ("" when it cannot be loaded).
CString TessamString(UINT id);
