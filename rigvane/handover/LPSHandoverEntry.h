// LPSHandoverEntry: one completed hand-over of a machine side from one robotic total station to
// another, as the rule-based hand-over page records it and the long-range Bluetooth hand-over
// dialog keeps it in its log for the report: the local time of day ("%02d:%02d:%02d"), the side
// label ("Left", "Right", or empty on a one-sided machine), the instrument handed over from, the
// instrument that took over, and the take-over's northing, easting and elevation differences in
// metres.
#pragma once

#include "platform/base/String.h"

struct LPSHandoverEntry {
  CString time;
  CString side;
  CString from;
  CString to;
  double northing = 0.0;
  double easting = 0.0;
  double elevation = 0.0;
};
