// The outlines of a two-drum roller, fixed shapes of a reference roller with a 2.1154 m drum and
// drum centres 3.4058 m apart, fitted to a machine's first drum (plan: its width and sensor
// offsets) and its body length (profile). Both the asphalt roller and the dual-drum roller are
// drawn from them.
#pragma once

#include "tessam/GeoPoint.h"

#include <array>
#include <vector>

class CImplement;

namespace roller_outlines {

enum Outline : int {
  kPlanFirstDrum,
  kPlanSecondDrum,
  kPlanFrame,
  kProfileFirstDrum,
  kProfileSecondDrum,
  kProfileFrontBody,
  kProfileRearBody,
  kCount
};

// The seven outlines in the machine frame for `drum` and `bodyLength`.
std::array<std::vector<CGeoPoint>, kCount> Build(CImplement& drum, double bodyLength);

} // namespace roller_outlines
