// Alignment elements that count their own destruction, so that tests see exactly what an owner
// destroys.
#pragma once

#include "orbisk/ieObjects/IEAlignmentObjects.h"

namespace counted {

// Destructions since the last Reset.
inline int& Destroyed()
{
  static int destroyed = 0;
  return destroyed;
}
inline void Reset()
{
  Destroyed() = 0;
}

struct Line : CIELine2D {
  ~Line() override { ++Destroyed(); }
};
struct Curve : CIECurve {
  ~Curve() override { ++Destroyed(); }
};
struct Spiral : CIESpiral {
  ~Spiral() override { ++Destroyed(); }
};
struct LongSection : CIELongSection {
  LongSection() : CIELongSection(LS_OTHER) {}
  ~LongSection() override { ++Destroyed(); }
};
struct VerticalElement : CIEVerticalElement {
  VerticalElement() : CIEVerticalElement(VE_GRADE_POINT) {}
  ~VerticalElement() override { ++Destroyed(); }
};

} // namespace counted
