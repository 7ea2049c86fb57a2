// The positioning supervision the paver controllers of the other makers share (two sides, each
// with a pzGPS check and a 3D-sensor check), on top of the prepared frames of CanFrameSet.
//
// pzGPS: a side that uses pzGPS and has lost it is held at neutral for the loss time-out after it
// was last on, then the stop frame is due on every cycle while the loss lasts; a time-out of 0
// switches the check off. 3D sensor: a side whose sensor is not good is held at neutral for two
// seconds after it was last good, then the stop frame is due as well. All times are differences
// on the 32-bit tick counter, so they survive its wrap.
//
// Not locked: the controller calls it under the lock that guards its own machine-model state.
#pragma once

#include "platform/base/WinTypes.h"

namespace other_makers {

// How long a side whose 3D sensor is not good is held before the stop frame goes out.
constexpr DWORD k3DSensorGraceMs = 2000;

// What one elevation cycle decided.
struct PositioningCheck {
  bool hold[2] = {false, false}; // side 0, side 1: the side's words go neutral
  bool stop = false;             // a check ran out: the stop frame goes before the frame
};

// The four time stamps of the two sides' checks.
class PositioningSupervision {
public:
  // Every check counts as run out until its first good report (the link was just opened).
  void Reset()
  {
    m_lastpzOn[0] = m_lastpzOn[1] = 0;
    m_last3DGood[0] = m_last3DGood[1] = 0;
  }

  // One elevation cycle at `now`: the pzGPS checks of side 0 then side 1, then their 3D-sensor
  // checks; the stamps of the good sides are refreshed.
  PositioningCheck Check(DWORD now, const bool usingpz[2], const bool pzOn[2], DWORD nopzTimeoutMs,
                         const bool good3D[2])
  {
    PositioningCheck check;
    for (int side = 0; side < 2; ++side) {
      if (usingpz[side] && !pzOn[side] && nopzTimeoutMs != 0) {
        if (now - m_lastpzOn[side] < nopzTimeoutMs)
          check.hold[side] = true;
        else
          check.stop = true;
      } else {
        m_lastpzOn[side] = now;
      }
    }
    for (int side = 0; side < 2; ++side) {
      if (good3D[side])
        m_last3DGood[side] = now;
      else if (now - m_last3DGood[side] < k3DSensorGraceMs)
        check.hold[side] = true;
      else
        check.stop = true;
    }
    return check;
  }

  // Whether both sides' 3D sensors were good within the grace at `now` (the steering hold).
  bool Both3DWithinGrace(DWORD now) const
  {
    return now - m_last3DGood[0] < k3DSensorGraceMs && now - m_last3DGood[1] < k3DSensorGraceMs;
  }

private:
  DWORD m_lastpzOn[2] = {0, 0};
  DWORD m_last3DGood[2] = {0, 0};
};

} // namespace other_makers
