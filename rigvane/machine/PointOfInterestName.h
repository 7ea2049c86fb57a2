// PointOfInterestName: one selectable point of interest of a machine, named by the implement it
// belongs to (empty for a point on the machine body) and the point's own name.
#pragma once

#include "platform/base/String.h"

struct PointOfInterestName {
  CString implementName;
  CString poiName;
  bool operator==(const PointOfInterestName& other) const
  {
    return implementName == other.implementName && poiName == other.poiName;
  }
};
