// The excavator's machine-text, simulator and log rules that need no machine: the cross-slope
// suffix at the bucket, the simulated receiver's antenna-pair bearing, and the five arm angles
// a position-log record carries.
#pragma once

#include "platform/base/String.h"
#include "zentha/GeoTypes.h"

class CQuantityUnits;
struct mblog_Position;

// The arrow before a design cross slope g: U+2199 above `threshold`, U+2198 below its negative,
// none (0) between them.
wchar_t ExcavatorCrossSlopeArrow(double g, double threshold);
// The text the machine appends to its cross-slope line, " (" arrow + grade without sign ")", with
// the grade in the user's units and decimals and the threshold of half a unit of the last shown
// decimal; empty for an unset slope or without units.
CString ExcavatorCrossSlopeSuffix(double g, const CQuantityUnits* units);

// The simulated dual-antenna receiver's antenna-pair bearing from the main and auxiliary antenna
// offsets (x right, y ahead, z above): pi/2 minus the direction of aux - main, in [0, 2 pi).
double ExcavatorSimulatorAntennaBearing(const geo_vector& mainOffset, const geo_vector& auxOffset);

// The five arm angles in the order the log and the site record keep them.
struct ExcavatorArmAngles {
  double boom = 0.0;
  double secondaryBoom = 0.0;
  double stick = 0.0;
  double attachment = 0.0;
  double attachmentRoll = 0.0;
};
void ExcavatorStoreLogAngles(const ExcavatorArmAngles& angles, mblog_Position& record);
ExcavatorArmAngles ExcavatorLoggedAngles(const mblog_Position& record);
