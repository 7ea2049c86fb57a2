// A template application: the cross-section template named `templateName` applies on a side of
// the road from a station on. Between two applications on one side the template changes linearly
// from the first to the second. The position of the named template in the road's template list
// is resolved on first use and cached until template positions change.
#pragma once

#include "tessam/GeoDefs.h"
#include "platform/base/String.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <vector>

class CGeoRoad;
class CGeoTemplate;

class CGeoTemplateApplication {
public:
  CGeoTemplateApplication() = default;
  CGeoTemplateApplication(double station, int side, const CString& name, int templateIndex, double tolerance)
      : station(station), side(side), templateName(name), cachedTemplateIndex(templateIndex),
        calcTolerance(tolerance)
  {
  }

  // Same name (exact), same side, and stations closer than this application's tolerance.
  bool operator==(const CGeoTemplateApplication& other) const;
  bool operator<(const CGeoTemplateApplication& other) const { return station < other.station; }

  void ResetTemplateIndex() { cachedTemplateIndex = -1; }
  void SetCalcTolerance(double tolerance) { calcTolerance = tolerance; }
  // The position of the named template in the road (resolved through the road's name map).
  int TemplateIndex(CGeoRoad* road);
  // The position of the first template named so (any case); with force the cache is ignored.
  // An unresolved name keeps the cached value.
  int TemplateIndex(std::vector<CGeoTemplate>& templates, bool force);

  double station = GEO_UNSET;
  std::int32_t side = geodef_BothSides;
  CString templateName;
  std::int32_t cachedTemplateIndex = -1;
  double calcTolerance = 0.0001;
};
