// A line of a road design picked by name: the centre line, or a named template element on one
// side. Machine guidance and the configuration dialogs pass it by value and evaluate it through
// the road iterator.
#pragma once

#include <cstdint>

struct geotemp_RoadFeature {
  // The feature name, at most 32 characters, terminated; "CL###" for the centre line.
  wchar_t name[34] = {};
  // Position of the element in its template; -1 for the centre line.
  std::int32_t elementIndex = -1;
  // geodef_RoadSide: 1 left, 2 right, 3 the centre line.
  std::int32_t side = 3;
  // geotemp_ElementType: 25 for a feature found by name, 29 (none) for the centre line.
  std::int32_t type = 29;
};

// The name that stands for the centre line.
inline constexpr const wchar_t* kCentreLineFeatureName = L"CL###";
