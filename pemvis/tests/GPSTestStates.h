// States of a GNSS button for the decision tables, and the peeling check of a warning list.
#pragma once

#include "pemvis/GPSButtonState.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pemvistest {

using GPSChange = std::function<void(GPSButtonState&)>;

// A receiver that works: linked, fixed, accepted, inside the design with a cut.
inline GPSButtonState WorkingReceiver()
{
  GPSButtonState s;
  s.comms = true;
  s.positionAcceptable = true;
  s.positionFix = 0x1F;
  s.withinDesignArea = true;
  s.cut = 0.125;
  s.setCut = 0.0;
  return s;
}

// Peels a state with many faults at once: each step expects the text that now comes first and
// then mends that fault, so a list's order is checked entry by entry; at the end none is left.
struct WarningStep {
  UINT id;
  GPSChange mend;
};
inline void PeelWarnings(GPSButtonKind kind, GPSButtonState s, const std::vector<WarningStep>& steps)
{
  int row = 1;
  for (const WarningStep& step : steps) {
    EXPECT_EQ(GPSWarningTextID(kind, GPSRenderCopy(kind, s)), step.id) << "row " << row;
    step.mend(s);
    ++row;
  }
  EXPECT_EQ(GPSWarningTextID(kind, GPSRenderCopy(kind, s)), 0u) << "nothing left";
}

} // namespace pemvistest
