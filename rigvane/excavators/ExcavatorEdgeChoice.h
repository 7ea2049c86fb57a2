// The excavator's rules for its guidance point: which point-of-interest types an edge chosen for
// one type spreads to, which edge an elevation control offset names, the signed cut/fill along a
// line from an edge to the design, and the laser receiver's usable height.
#pragma once

#include "dovrel/implement/Implement.h"

#include <vector>

class CGeoLine;

namespace vendrak {
class CHobriskSensor;
}

namespace excavator {

// The other types an edge chosen for `type` is applied to, in the order it is applied, when the
// machine applies one edge choice to all types: none for the display type (2).
const std::vector<PointOfInterestType>& EdgeSpreadOrder(PointOfInterestType type);

// The edge an elevation control offset from the middle of an attachment `width` wide names: the
// middle (0) while the offset lies within a sixth of the width, else the right (+1) for a positive
// offset and the left (-1) otherwise.
int EdgeForControlOffset(double width, double offset);

// The slope distance of a line from an edge point to the design surface, negative when the
// surface end lies lower than the edge end; 2e-308 when the line has no length.
double EdgeCutFill(CGeoLine& toSurface);

// The laser receiver's strike height: false without a receiver, while it is offline, and when
// its reading has no beam or no known strike position.
bool UsableLaserHeight(vendrak::CHobriskSensor* receiver, double& height);

} // namespace excavator
