// C2Track: placing a leg ahead or behind from the machine's own dimensions.
#include "dovrel/propulsion/2Track.h"

bool C2Track::SetLegAhead(const CString& leg, double ahead)
{
  for (const legs::NamedLeg& named : Legs()) {
    if (leg == named.name) {
      named.leg->ahead = ahead;
      return true;
    }
  }
  return false;
}
